#pragma once
// A shader plus the values it draws with: named texture slots, a colour and optional floats.
//
// Ownership: a material holds shared_ptrs to its shader and textures, so whatever it draws with
// stays alive as long as the material does. Materials themselves are shared_ptr-owned by their
// creator (a set-up controller, a renderer) and referenced by others.
//
// set_pass(0) makes the material current: it binds the program, applies the blend mode, binds
// the textures to units 0, 1, ... in the order their slots were first set, points the sampler
// uniform of the same name at each unit, and sets "_Color". A slot whose texture is null binds
// no texture (GL then samples opaque black). With an invalid shader set_pass returns false and
// draws that follow draw nothing.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/shader.h"

namespace lacq {

class Fingerprint;
class Texture;

class Material {
public:
    explicit Material(std::shared_ptr<Shader> shader);

    const std::shared_ptr<Shader>& shader() const { return m_shader; }
    void set_shader(std::shared_ptr<Shader> shader) { m_shader = std::move(shader); }

    void set_texture(const std::string& slot, std::shared_ptr<Texture> texture);
    // The texture in a slot, or null when the slot is empty or unknown.
    std::shared_ptr<Texture> texture(const std::string& slot) const;
    std::shared_ptr<Texture> main_texture() const { return texture(kMainTex); }
    void set_main_texture(std::shared_ptr<Texture> texture) { set_texture(kMainTex, std::move(texture)); }

    Color color() const { return m_color; }
    void set_color(Color color) { m_color = color; }
    void set_float(const std::string& name, float value);

    // The blend mode comes from the shader unless a material overrides it.
    BlendMode blend() const;
    void set_blend(BlendMode mode) { m_blend_override = mode; m_has_blend_override = true; }

    // Activates the pass (only pass 0 exists). `main_override`, when given, is bound in place
    // of the "_MainTex" slot: renderers pass their sprite's texture this way.
    bool set_pass(int pass, const Texture* main_override = nullptr) const;
    int pass_count() const { return 1; }
    // Adds what set_pass would apply, textures by their content version, to a frame's
    // fingerprint (frame_signature.h).
    void sign(Fingerprint& signature, const Texture* main_override = nullptr) const;

private:
    struct Slot {
        std::string name;
        std::shared_ptr<Texture> texture;
    };
    struct FloatValue {
        std::string name;
        float value;
    };

    std::shared_ptr<Shader> m_shader;
    std::vector<Slot> m_slots;
    std::vector<FloatValue> m_floats;
    Color m_color = Color::white();
    BlendMode m_blend_override = BlendMode::Straight;
    bool m_has_blend_override = false;
};

}  // namespace lacq
