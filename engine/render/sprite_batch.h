#pragma once
// Textured, coloured quads drawn in submission order with as few draw calls as possible: one per
// run of consecutive quads that share texture and material.
//
//     batch.begin(camera_view_projection);
//     batch.draw(texture, world, size, pivot, uv, color, material);   // any number
//     batch.end();                                                     // flushes the last run
//
// Alpha is straight (SDL2_image's output): the default sprite shader blends SRC_ALPHA,
// ONE_MINUS_SRC_ALPHA. A quad's texture is bound in place of its material's "_MainTex", so one
// material serves many textures; a null texture draws with the device's white texture and a null
// material with the batch's default one.
//
// Lifetime: textures and materials passed to draw() are borrowed until end(); the caller keeps
// them alive that long. The batch itself borrows the GraphicsDevice.

#include <array>
#include <memory>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/frame_signature.h"
#include "engine/render/quad_stream.h"

namespace lacq {

class GraphicsDevice;
class Material;
class Texture;

class SpriteBatch {
public:
    SpriteBatch(GraphicsDevice& device, std::shared_ptr<Material> default_material);

    const std::shared_ptr<Material>& default_material() const { return m_default_material; }

    void begin(const Mat4& view_projection);
    // A quad of `size` in the local space of `world`, with `pivot` (0..1 of size) at the local
    // origin; `uv` is the texture rectangle, x, y its lower-left corner.
    void draw(const Texture* texture, const Mat4& world, Vec2 size, Vec2 pivot, Rect uv = {0, 0, 1, 1},
              Color color = Color::white(), const Material* material = nullptr);
    // A quad from four corners already in the projection's space: lower-left, lower-right,
    // upper-right, upper-left.
    void draw_corners(const Texture* texture, const std::array<Vec3, 4>& corners, Rect uv = {0, 0, 1, 1},
                      Color color = Color::white(), const Material* material = nullptr);
    // Draws what is pending; begin() must come again before more draws.
    void end();
    // Draws what is pending and stays open.
    void flush();

    // While a signature is given, each run is added to it (frame_signature.h) and, unless
    // `also_draw`, not drawn: the frame is walked exactly as for drawing and nothing reaches
    // the device. Null: runs are drawn, as without.
    void set_signature(FrameSignature* signature, bool also_draw = false) {
        m_signature = signature;
        m_also_draw = also_draw;
    }
    FrameSignature* signature() const { return m_signature; }
    bool also_draws() const { return m_also_draw; }

    // Draw calls issued since construction or the last reset.
    int draw_calls() const { return m_draw_calls; }
    void reset_stats() { m_draw_calls = 0; }

private:
    PixelBox covered_pixels() const;

    GraphicsDevice& m_device;
    std::shared_ptr<Material> m_default_material;
    Mat4 m_view_projection;
    std::vector<Vertex> m_vertices;
    const Texture* m_run_texture = nullptr;
    const Material* m_run_material = nullptr;
    bool m_open = false;
    int m_draw_calls = 0;
    FrameSignature* m_signature = nullptr;
    bool m_also_draw = false;
};

}  // namespace lacq
