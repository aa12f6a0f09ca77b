#pragma once
// The vertex format every draw of the engine uses and the one dynamic buffer quads are streamed
// through. Four vertices make a quad (two triangles, 0-1-2 and 0-2-3, through a shared index
// buffer), so any winding of the four corners works. Owned by the GraphicsDevice; used by
// Immediate and SpriteBatch. Internal to engine/render.

#include <cstdint>
#include <span>
#include <vector>

#include "engine/render/gl_handles.h"

namespace lacq {

struct Vertex {
    float position[3];
    float texcoord[3];
    uint8_t color[4];  // straight alpha, normalised to 0..1 for the shader
};

class RenderTargetStack;

class QuadStream {
public:
    // Draws go into the active target of `targets`, which learns of each one.
    explicit QuadStream(RenderTargetStack& targets);

    // Uploads whole quads (vertices.size() a multiple of four) and draws them in one call with
    // whatever program is current. Returns the number of draw calls made (0 or 1).
    int draw(std::span<const Vertex> vertices);

private:
    void ensure_indices(size_t quads);
    RenderTargetStack& m_targets;

    GlVertexArray m_vao;
    GlBuffer m_vertices;
    GlBuffer m_indices;
    size_t m_vertex_capacity = 0;
    size_t m_index_quads = 0;
};

}  // namespace lacq
