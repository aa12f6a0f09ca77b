#pragma once
// GL-style immediate-mode quads for stamping brushes, measuring masks and other one-off draws.
//
//     Immediate& gl = device.immediate();
//     gl.push_matrix();
//     material.set_pass(0);
//     gl.load_ortho();                 // (0, 0)-(1, 1) covers the whole active render target
//     gl.begin_quads();
//     gl.color(Color::white());
//     gl.tex_coord(0, 0); gl.vertex(0, 0, 0);  ... four vertices a quad ...
//     gl.end();                        // one draw call for everything since begin_quads
//     gl.pop_matrix();
//
// Each vertex takes the colour and texture coordinate last set. end() draws with whatever
// material pass is active (its shader receives u_mvp = projection × model-view; see shader.h);
// with no valid pass active it draws nothing. A trailing partial quad is dropped (logged).
// Owned by the GraphicsDevice; lives as long as the GL context.

#include <vector>

#include "engine/core/math.h"
#include "engine/render/quad_stream.h"

namespace lacq {

class Immediate {
public:
    explicit Immediate(QuadStream& stream) : m_stream(stream) {}

    // Saves and restores both the projection and the model-view matrix.
    void push_matrix();
    void pop_matrix();
    // Projection (0, 0)-(1, 1) onto the whole target, z in [-100, 100]; model-view identity.
    void load_ortho();
    void load_identity() { m_model_view = Mat4::identity(); }
    void load_projection(const Mat4& projection) { m_projection = projection; }
    void mult_matrix(const Mat4& m) { m_model_view = m_model_view * m; }
    const Mat4& projection() const { return m_projection; }
    const Mat4& model_view() const { return m_model_view; }

    void begin_quads();
    void color(Color c);
    void tex_coord(float x, float y) { tex_coord(x, y, 0.0f); }
    void tex_coord(float x, float y, float z) { m_texcoord = {x, y, z}; }
    void vertex(float x, float y, float z);
    void vertex(Vec3 p) { vertex(p.x, p.y, p.z); }
    void end();
    // One list of its own holding the unit square (0, 0)-(1, 1) in `c`, each corner's texture
    // coordinate equal to its position: under load_ortho, the whole active target, texture and
    // all. Drawn as end() draws.
    void draw_unit_quad(Color c);

    // Draw calls issued since start or the last reset.
    int draw_calls() const { return m_draw_calls; }
    void reset_stats() { m_draw_calls = 0; }

private:
    struct Saved {
        Mat4 projection;
        Mat4 model_view;
    };

    QuadStream& m_stream;
    Mat4 m_projection;
    Mat4 m_model_view;
    std::vector<Saved> m_saved;
    std::vector<Vertex> m_vertices;
    Vec3 m_texcoord;
    uint8_t m_color[4] = {255, 255, 255, 255};
    bool m_open = false;
    int m_draw_calls = 0;
};

}  // namespace lacq
