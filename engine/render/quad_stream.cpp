/*
 * Streams quads to the GPU as indexed triangles. The constructor records the vertex layout and the
 * index buffer in a vertex array, so a draw only refills the vertex buffer and binds that array.
 * The index pattern doesn't depend on the vertices, so indices are rewritten only when a draw
 * needs more quads than they cover. Every draw made is reported to the render target stack.
 */
#include "engine/render/quad_stream.h"

#include <cstddef>

#include "engine/render/gl.h"
#include "engine/render/render_texture.h"
#include "engine/render/shader.h"

namespace lacq {

namespace {
const void* offset_ptr(size_t bytes) { return reinterpret_cast<const void*>(bytes); }
}  // namespace

QuadStream::QuadStream(RenderTargetStack& targets)
    : m_targets(targets), m_vao(GlVertexArray::make()), m_vertices(GlBuffer::make()), m_indices(GlBuffer::make()) {
    glBindVertexArray(m_vao.id());
    // glVertexAttribPointer captures the buffer bound here, so draw can rebind GL_ARRAY_BUFFER
    // without touching the layout.
    glBindBuffer(GL_ARRAY_BUFFER, m_vertices.id());
    glEnableVertexAttribArray(kAttribPosition);
    glVertexAttribPointer(kAttribPosition, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), offset_ptr(offsetof(Vertex, position)));
    glEnableVertexAttribArray(kAttribTexCoord);
    glVertexAttribPointer(kAttribTexCoord, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), offset_ptr(offsetof(Vertex, texcoord)));
    glEnableVertexAttribArray(kAttribColor);
    glVertexAttribPointer(kAttribColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex), offset_ptr(offsetof(Vertex, color)));
    // The element buffer binding is part of the vertex array's state.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_indices.id());
    // The vertex array is released first; unbinding the element buffer while it is bound would
    // drop the indices from it.
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    ensure_indices(256);
}

void QuadStream::ensure_indices(size_t quads) {
    if (quads <= m_index_quads) return;
    // At least doubles, so slowly growing batches rarely rebuild: going from 256 to 257 quads
    // makes room for 512.
    size_t capacity = std::max(quads, m_index_quads * 2);
    std::vector<uint32_t> indices(capacity * 6);
    for (size_t q = 0; q < capacity; ++q) {
        // Quad 1 has base 4 and gets indices 4, 5, 6 and 4, 6, 7.
        auto base = static_cast<uint32_t>(q * 4);
        uint32_t* i = indices.data() + q * 6;
        i[0] = base;
        i[1] = base + 1;
        i[2] = base + 2;
        i[3] = base;
        i[4] = base + 2;
        i[5] = base + 3;
    }
    // Binding the vertex array brings m_indices back as the element buffer, which the upload below
    // fills.
    glBindVertexArray(m_vao.id());
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)), indices.data(),
                 GL_STATIC_DRAW);
    glBindVertexArray(0);
    m_index_quads = capacity;
}

int QuadStream::draw(std::span<const Vertex> vertices) {
    // Rounds down: 10 vertices draw 2 quads and the last two are ignored.
    size_t quads = vertices.size() / 4;
    if (quads == 0) return 0;
    ensure_indices(quads);
    glBindBuffer(GL_ARRAY_BUFFER, m_vertices.id());
    size_t bytes = quads * 4 * sizeof(Vertex);
    if (bytes > m_vertex_capacity) m_vertex_capacity = std::max(bytes, m_vertex_capacity * 2);
    // Orphan the storage before each upload, so the driver never waits for an earlier draw
    // that still reads the old contents (several flushes a frame go through this buffer).
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_vertex_capacity), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), vertices.data());
    glBindVertexArray(m_vao.id());
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(quads * 6), GL_UNSIGNED_INT, nullptr);
    m_targets.note_drawn();
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    return 1;
}

}  // namespace lacq
