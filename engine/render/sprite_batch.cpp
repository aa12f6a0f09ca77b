/*
 * Collects quads as vertices and sends them out in runs. draw() turns a sized, pivoted quad into
 * four corners for draw_corners(), which appends them to the pending run. flush() ends a run by
 * adding it to the frame signature, drawing it through the device's quad stream, or both. The
 * projection is applied at flush, not per vertex, so it has to stay the same for a whole run.
 */
#include "engine/render/sprite_batch.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/render/frame_signature.h"
#include "engine/render/gl.h"
#include "engine/render/graphics_device.h"
#include "engine/render/image.h"
#include "engine/render/material.h"
#include "engine/render/shader.h"

namespace lacq {

SpriteBatch::SpriteBatch(GraphicsDevice& device, std::shared_ptr<Material> default_material)
    : m_device(device), m_default_material(std::move(default_material)) {}

void SpriteBatch::begin(const Mat4& view_projection) {
    // Pending quads belong to the old projection, so they go out before it is replaced.
    if (m_open) flush();
    m_view_projection = view_projection;
    m_open = true;
}

void SpriteBatch::draw(const Texture* texture, const Mat4& world, Vec2 size, Vec2 pivot, Rect uv, Color color,
                       const Material* material) {
    // Places the pivot at the local origin: size 100 x 50 with pivot (0.5, 0) spans x -50 to 50
    // and y 0 to 50.
    float left = -pivot.x * size.x, bottom = -pivot.y * size.y;
    float right = left + size.x, top = bottom + size.y;
    draw_corners(texture,
                 {world.transform_point({left, bottom, 0}), world.transform_point({right, bottom, 0}),
                  world.transform_point({right, top, 0}), world.transform_point({left, top, 0})},
                 uv, color, material);
}

void SpriteBatch::draw_corners(const Texture* texture, const std::array<Vec3, 4>& corners, Rect uv, Color color,
                               const Material* material) {
    if (!m_open) {
        log_warning("SpriteBatch: draw outside begin/end is ignored");
        return;
    }
    if (!texture) texture = m_device.white_texture().get();
    if (!material) material = m_default_material.get();
    // Defaults are filled in above, so a null and an explicit default share a run. The flush comes
    // before the run fields change because it draws with them.
    if (!m_vertices.empty() && (texture != m_run_texture || material != m_run_material)) flush();
    m_run_texture = texture;
    m_run_material = material;

    Color32 c = Color32::from(color);
    const float u[4] = {uv.x, uv.x + uv.width, uv.x + uv.width, uv.x};
    const float v[4] = {uv.y, uv.y, uv.y + uv.height, uv.y + uv.height};
    for (size_t i = 0; i < 4; ++i)
        m_vertices.push_back(Vertex{{corners[i].x, corners[i].y, corners[i].z}, {u[i], v[i], 0.0f}, {c.r, c.g, c.b, c.a}});
}

void SpriteBatch::flush() {
    if (m_vertices.empty()) return;
    if (m_signature) {
        Fingerprint run;
        run.add(m_view_projection);
        if (m_run_material) m_run_material->sign(run, m_run_texture);
        run.add(std::span<const Vertex>(m_vertices));
        m_signature->add(run.value(), covered_pixels());
        // Returning here leaves the material unbound and m_draw_calls unchanged.
        if (!m_also_draw) {
            m_vertices.clear();
            return;
        }
    }
    // A run whose material has no valid shader draws nothing, but the batch carries on.
    if (m_run_material && m_run_material->set_pass(0, m_run_texture)) {
        const Shader* shader = Shader::bound();
        // The matrix goes in after set_pass() because glUniform writes to the program in use.
        if (shader && shader->mvp_location() >= 0)
            glUniformMatrix4fv(shader->mvp_location(), 1, GL_FALSE, m_view_projection.m.data());
        m_draw_calls += m_device.quad_stream().draw(m_vertices);
    }
    // Also reached when set_pass() fails; otherwise the skipped quads would join the next run.
    m_vertices.clear();
}

PixelBox SpriteBatch::covered_pixels() const {
    // The vertices through the projection, to the screen's pixels; a pixel more on each side
    // for what rasterising and filtering may touch.
    float lo_x = 1e30f, lo_y = 1e30f, hi_x = -1e30f, hi_y = -1e30f;
    for (const Vertex& v : m_vertices) {
        Vec3 p = m_view_projection.transform_point({v.position[0], v.position[1], v.position[2]});
        lo_x = std::min(lo_x, p.x), hi_x = std::max(hi_x, p.x);
        lo_y = std::min(lo_y, p.y), hi_y = std::max(hi_y, p.y);
    }
    auto w = static_cast<float>(m_signature->screen_width()), h = static_cast<float>(m_signature->screen_height());
    auto pixel = [](float ndc, float size) { return (ndc + 1) * 0.5f * size; };
    // With a width of 540, x from -0.5 to 0.5 maps to 135 to 405, and the box spans 134 to 406.
    PixelBox box{static_cast<int>(std::floor(pixel(lo_x, w))) - 1, static_cast<int>(std::floor(pixel(lo_y, h))) - 1,
                 static_cast<int>(std::ceil(pixel(hi_x, w))) + 1, static_cast<int>(std::ceil(pixel(hi_y, h))) + 1};
    PixelBox whole = m_signature->whole();
    // A run well outside the screen comes out inverted, with a low edge above its high one.
    box = {std::max(box.x0, whole.x0), std::max(box.y0, whole.y0), std::min(box.x1, whole.x1), std::min(box.y1, whole.y1)};
    return box;
}

void SpriteBatch::end() {
    flush();
    // The run pointers keep their old values, but with no vertices pending draw_corners()
    // overwrites them before reading them.
    m_open = false;
}

}  // namespace lacq
