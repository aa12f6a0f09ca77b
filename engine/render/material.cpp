/*
 * Applies a shader with its textures, colour and floats to the GL state, and folds the same values
 * into a frame signature. The setters store values in lists searched by name; set_pass walks those
 * lists to bind and upload, and sign walks them in the same order. The two must stay in step: a
 * value that set_pass applies but sign leaves out could change the picture without changing the
 * signature.
 */
#include "engine/render/material.h"

#include "engine/core/log.h"
#include "engine/render/frame_signature.h"
#include "engine/render/gl.h"
#include "engine/render/texture.h"

namespace lacq {

Material::Material(std::shared_ptr<Shader> shader) : m_shader(std::move(shader)) {}

void Material::set_texture(const std::string& slot, std::shared_ptr<Texture> texture) {
    // Replacing in place keeps a slot's position, and with it the texture unit set_pass gives it.
    for (Slot& s : m_slots)
        if (s.name == slot) {
            s.texture = std::move(texture);
            return;
        }
    m_slots.push_back({slot, std::move(texture)});
}

std::shared_ptr<Texture> Material::texture(const std::string& slot) const {
    for (const Slot& s : m_slots)
        if (s.name == slot) return s.texture;
    return nullptr;
}

void Material::set_float(const std::string& name, float value) {
    for (FloatValue& f : m_floats)
        if (f.name == name) {
            f.value = value;
            return;
        }
    m_floats.push_back({name, value});
}

BlendMode Material::blend() const {
    if (m_has_blend_override) return m_blend_override;
    return m_shader ? m_shader->blend() : BlendMode::Straight;
}

bool Material::set_pass(int pass, const Texture* main_override) const {
    if (pass != 0) log_warning("Material: pass {} requested, only pass 0 exists", pass);
    if (!m_shader || !m_shader->bind()) return false;
    // Comes after bind, so that the material's own mode is the one left in force.
    if (m_has_blend_override) Shader::apply_blend(m_blend_override);

    int unit = 0;
    bool main_bound = false;
    auto bind_unit = [&](const std::string& name, const Texture* texture) {
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
        glBindTexture(GL_TEXTURE_2D, texture ? texture->id() : 0);
        int location = m_shader->uniform_location(name);
        if (location >= 0) glUniform1i(location, unit);
        // Counts up even when the shader lacks the sampler, so a slot's unit depends on its
        // position alone.
        ++unit;
    };
    for (const Slot& slot : m_slots) {
        bool is_main = slot.name == kMainTex;
        const Texture* texture = is_main && main_override ? main_override : slot.texture.get();
        main_bound = main_bound || is_main;
        bind_unit(slot.name, texture);
    }
    // A material without a main slot still takes the override, on the next free unit: after two
    // slots on units 0 and 1 it goes to unit 2.
    if (main_override && !main_bound) bind_unit(kMainTex, main_override);
    // Later texture binds that do not choose a unit then land on unit 0, not on the last one used
    // here.
    glActiveTexture(GL_TEXTURE0);

    int color_location = m_shader->uniform_location(kUniformColor);
    if (color_location >= 0) glUniform4f(color_location, m_color.r, m_color.g, m_color.b, m_color.a);
    for (const FloatValue& f : m_floats) {
        int location = m_shader->uniform_location(f.name);
        if (location >= 0) glUniform1f(location, f.value);
    }
    return true;
}

void Material::sign(Fingerprint& signature, const Texture* main_override) const {
    // The program as well as the object: a shader made anew at a freed one's address has
    // another program unless it is the same source and then draws the same.
    signature.add(m_shader.get());
    signature.add(m_shader ? m_shader->program() : GlId{0});
    signature.add(blend());
    auto texture_version = [](const Texture* t) { return t ? t->version() : uint64_t{0}; };
    bool main_signed = false;
    for (const Slot& slot : m_slots) {
        bool is_main = slot.name == kMainTex;
        main_signed = main_signed || is_main;
        signature.add_bytes(slot.name.data(), slot.name.size());
        signature.add(texture_version(is_main && main_override ? main_override : slot.texture.get()));
    }
    // Mirrors set_pass, which binds the override even without a main slot.
    if (main_override && !main_signed) signature.add(texture_version(main_override));
    signature.add(m_color);
    for (const FloatValue& f : m_floats) {
        signature.add_bytes(f.name.data(), f.name.size());
        signature.add(f.value);
    }
}

}  // namespace lacq
