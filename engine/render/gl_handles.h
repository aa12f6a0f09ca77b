#pragma once
// Move-only owners of GL object names. Each wrapper deletes its object when it goes out of scope,
// and a per-kind live count lets tests prove that nothing leaks. The header names GL ids as plain
// unsigned ints so that code outside engine/render never includes a GL header; gl_handles.cpp
// checks that this matches GLuint.
//
// Lifetime: every handle must die while the GL context that made it is current. The Display
// destroys its GraphicsDevice before the context; textures and materials the game keeps must be
// released before the Display goes.

#include <array>
#include <cstddef>
#include <utility>

namespace lacq {

using GlId = unsigned int;

enum class GlKind { Texture, Framebuffer, Renderbuffer, Buffer, VertexArray, Shader, Program };
constexpr size_t kGlKindCount = 7;

namespace gl_detail {
// Create and delete the GL object of a kind; counted. Shaders need a stage, passed as `param`.
GlId create(GlKind kind, unsigned int param);
void destroy(GlKind kind, GlId id);
}  // namespace gl_detail

// Drains GL's error flags and returns the first one (0, GL_NO_ERROR, when clean).
unsigned int gl_take_error();

// Number of GL objects of `kind` that a wrapper currently owns.
int gl_live_count(GlKind kind);

template <GlKind K>
class GlHandle {
public:
    GlHandle() = default;
    ~GlHandle() { reset(); }
    GlHandle(const GlHandle&) = delete;
    GlHandle& operator=(const GlHandle&) = delete;
    GlHandle(GlHandle&& other) noexcept : m_id(std::exchange(other.m_id, 0)) {}
    GlHandle& operator=(GlHandle&& other) noexcept {
        if (this != &other) {
            reset();
            m_id = std::exchange(other.m_id, 0);
        }
        return *this;
    }

    // A new GL object. For shaders, `stage` is GL_VERTEX_SHADER or GL_FRAGMENT_SHADER.
    [[nodiscard]] static GlHandle make(unsigned int stage = 0) {
        GlHandle h;
        h.m_id = gl_detail::create(K, stage);
        return h;
    }

    GlId id() const { return m_id; }
    explicit operator bool() const { return m_id != 0; }
    void reset() {
        if (m_id != 0) gl_detail::destroy(K, std::exchange(m_id, 0));
    }

private:
    GlId m_id = 0;
};

using GlTexture = GlHandle<GlKind::Texture>;
using GlFramebuffer = GlHandle<GlKind::Framebuffer>;
using GlRenderbuffer = GlHandle<GlKind::Renderbuffer>;
using GlBuffer = GlHandle<GlKind::Buffer>;
using GlVertexArray = GlHandle<GlKind::VertexArray>;
using GlShader = GlHandle<GlKind::Shader>;
using GlProgram = GlHandle<GlKind::Program>;

}  // namespace lacq
