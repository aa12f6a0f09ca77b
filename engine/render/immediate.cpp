/*
 * Gathers coloured, textured quad vertices in memory and hands them together to a quad stream.
 * Colour and texture coordinate are sticky state that vertex copies into each vertex, so they must
 * be set before the vertex they belong to. The matrices are read when end runs, so changing one
 * mid-list moves the whole list. A shader must be bound by then.
 */
#include "engine/render/immediate.h"

#include <utility>

#include "engine/core/log.h"
#include "engine/render/gl.h"
#include "engine/render/image.h"
#include "engine/render/shader.h"

namespace lacq {

void Immediate::push_matrix() { m_saved.push_back({m_projection, m_model_view}); }

void Immediate::pop_matrix() {
    if (m_saved.empty()) {
        log_error("Immediate: pop_matrix without a matching push_matrix");
        return;
    }
    m_projection = m_saved.back().projection;
    m_model_view = m_saved.back().model_view;
    m_saved.pop_back();
}

void Immediate::load_ortho() {
    m_projection = Mat4::ortho(0.0f, 1.0f, 0.0f, 1.0f, -100.0f, 100.0f);
    m_model_view = Mat4::identity();
}

void Immediate::begin_quads() {
    if (m_open) log_warning("Immediate: begin_quads while a list is open; the open list is dropped");
    // Also discards what an earlier end left behind when it returned with no shader bound.
    m_vertices.clear();
    m_open = true;
}

void Immediate::color(Color c) {
    Color32 b = Color32::from(c);
    m_color[0] = b.r;
    m_color[1] = b.g;
    m_color[2] = b.b;
    m_color[3] = b.a;
}

void Immediate::vertex(float x, float y, float z) {
    if (!m_open) {
        log_warning("Immediate: vertex outside begin_quads/end is ignored");
        return;
    }
    m_vertices.push_back(Vertex{{x, y, z}, {m_texcoord.x, m_texcoord.y, m_texcoord.z},
                                {m_color[0], m_color[1], m_color[2], m_color[3]}});
}

void Immediate::end() {
    if (!m_open) {
        log_warning("Immediate: end without begin_quads");
        return;
    }
    m_open = false;
    if (m_vertices.size() % 4 != 0) {
        log_warning("Immediate: {} vertices do not make whole quads; the last {} are dropped", m_vertices.size(),
                    m_vertices.size() % 4);
        // Ten vertices give 10 % 4 = 2, so the list shrinks to 8, two whole quads.
        m_vertices.resize(m_vertices.size() - m_vertices.size() % 4);
    }
    const Shader* shader = Shader::bound();
    if (m_vertices.empty() || !shader) return;
    Mat4 mvp = m_projection * m_model_view;
    if (shader->mvp_location() >= 0) glUniformMatrix4fv(shader->mvp_location(), 1, GL_FALSE, mvp.m.data());
    m_draw_calls += m_stream.draw(m_vertices);
    m_vertices.clear();
}

void Immediate::draw_unit_quad(Color c) {
    begin_quads();
    color(c);
    // The corners run round the edge; a crossed order would fold the quad over itself.
    for (auto [x, y] : {std::pair{0.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, 0.0f}}) {
        tex_coord(x, y);
        vertex(x, y, 0);
    }
    end();
}

}  // namespace lacq
