/*
 * Makes and deletes the GL objects behind GlHandle, keeping one tally per kind. GlHandle::make
 * goes through create and GlHandle::reset through destroy, so the tally follows the wrappers as
 * long as neither is bypassed.
 */
#include "engine/render/gl_handles.h"

#include <type_traits>

#include "engine/core/log.h"
#include "engine/render/gl.h"

namespace lacq {

// destroy passes the address of a GlId where GL expects a pointer to GLuint, so the types must be
// identical.
static_assert(std::is_same_v<GlId, GLuint>, "GlId must be GLuint");

namespace {
// Only the main thread touches GL, so the counts need no atomics.
std::array<int, kGlKindCount> s_live{};
}  // namespace

// The enumerator's value is the index, so a new GlKind must also raise kGlKindCount.
int gl_live_count(GlKind kind) { return s_live[static_cast<size_t>(kind)]; }

namespace gl_detail {

GlId create(GlKind kind, unsigned int param) {
    GLuint id = 0;
    switch (kind) {
        case GlKind::Texture: glGenTextures(1, &id); break;
        case GlKind::Framebuffer: glGenFramebuffers(1, &id); break;
        case GlKind::Renderbuffer: glGenRenderbuffers(1, &id); break;
        case GlKind::Buffer: glGenBuffers(1, &id); break;
        case GlKind::VertexArray: glGenVertexArrays(1, &id); break;
        case GlKind::Shader: id = glCreateShader(param); break;
        case GlKind::Program: id = glCreateProgram(); break;
    }
    // A failed creation leaves id 0 and is not counted; GlHandle::reset skips 0, so the tally
    // stays balanced.
    if (id != 0) ++s_live[static_cast<size_t>(kind)];
    return id;
}

void destroy(GlKind kind, GlId id) {
    switch (kind) {
        case GlKind::Texture: glDeleteTextures(1, &id); break;
        case GlKind::Framebuffer: glDeleteFramebuffers(1, &id); break;
        case GlKind::Renderbuffer: glDeleteRenderbuffers(1, &id); break;
        case GlKind::Buffer: glDeleteBuffers(1, &id); break;
        case GlKind::VertexArray: glDeleteVertexArrays(1, &id); break;
        case GlKind::Shader: glDeleteShader(id); break;
        case GlKind::Program: glDeleteProgram(id); break;
    }
    --s_live[static_cast<size_t>(kind)];
}

}  // namespace gl_detail

// With two flags set, the first is returned, the loop clears the second and stops at GL_NO_ERROR;
// the bound of 16 ends it even if errors keep coming.
GLenum gl_take_error() {
    GLenum first = glGetError();
    if (first == GL_NO_ERROR) return first;
    // A context may hold several flags; clear them all so the next check starts clean.
    for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
    }
    return first;
}

}  // namespace lacq
