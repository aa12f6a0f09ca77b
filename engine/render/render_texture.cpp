#include "engine/render/render_texture.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/render/gl.h"

namespace lacq {

RenderTexture::RenderTexture(int width, int height, bool with_depth)
    : Texture(width, height), m_framebuffer(GlFramebuffer::make()) {
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer.id());
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, id(), 0);
    if (with_depth) {
        m_depth = GlRenderbuffer::make();
        glBindRenderbuffer(GL_RENDERBUFFER, m_depth.id());
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, std::max(width, 1), std::max(height, 1));
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_depth.id());
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
    }
    GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    m_complete = status == GL_FRAMEBUFFER_COMPLETE;
    if (!m_complete)
        log_error("Render texture {}x{}: framebuffer incomplete (0x{:04x})", width, height, static_cast<unsigned>(status));
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
}

RenderTargetStack::RenderTargetStack() { m_stack.push_back(RenderTarget{}); }

void RenderTargetStack::set_screen_size(int width, int height) {
    m_stack.front().width = width;
    m_stack.front().height = height;
    if (m_canvas && (m_canvas->width() != width || m_canvas->height() != height)) set_screen_canvas(true);
    if (active().is_screen()) bind_active();
}

void RenderTargetStack::set_screen_canvas(bool on) {
    m_canvas = on ? RenderTexture::create(std::max(screen_width(), 1), std::max(screen_height(), 1)) : nullptr;
    bind_active();
}

void RenderTargetStack::copy_canvas_to_window() {
    if (!m_canvas) return;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_canvas->framebuffer());
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, m_canvas->width(), m_canvas->height(), 0, 0, m_canvas->width(), m_canvas->height(),
                      GL_COLOR_BUFFER_BIT, GL_NEAREST);
    bind_active();
}

void RenderTargetStack::push(std::shared_ptr<RenderTexture> target) {
    m_stack.push_back(RenderTarget{});
    set_active(std::move(target));
}

void RenderTargetStack::pop() {
    if (m_stack.size() <= 1) {
        log_error("Render target stack: pop with only the screen left");
        return;
    }
    m_stack.pop_back();
    bind_active();
}

void RenderTargetStack::set_active(std::shared_ptr<RenderTexture> target) {
    RenderTarget& top = m_stack.back();
    if (target) {
        top.width = target->width();
        top.height = target->height();
        top.texture = std::move(target);
    } else {
        top = m_stack.front();
    }
    bind_active();
}

void RenderTargetStack::bind_active() const {
    const RenderTarget& top = active();
    GlId screen = m_canvas ? m_canvas->framebuffer() : 0;
    glBindFramebuffer(GL_FRAMEBUFFER, top.texture ? top.texture->framebuffer() : screen);
    glViewport(0, 0, top.width, top.height);
}

void RenderTargetStack::note_drawn() {
    const RenderTarget& top = active();
    if (top.texture) top.texture->mark_changed();
    else ++m_screen_draws;
}

void RenderTargetStack::clear(Color color, bool clear_depth) {
    glClearColor(color.r, color.g, color.b, color.a);
    GLbitfield mask = GL_COLOR_BUFFER_BIT;
    const RenderTarget& top = active();
    // The screen is made without a depth buffer unless asked, and clearing a missing one is harmless.
    if (clear_depth && (top.is_screen() || top.texture->has_depth())) {
        glDepthMask(GL_TRUE);
        mask |= GL_DEPTH_BUFFER_BIT;
    }
    // A colour mask left off by earlier drawing would make the clear silently do nothing.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClear(mask);
    note_drawn();
}

Image RenderTargetStack::read_pixels(int x, int y, int width, int height) const {
    return read_bound_framebuffer(x, y, width, height);
}

Image read_bound_framebuffer(int x, int y, int width, int height) {
    Image image(width, height);
    if (image.empty()) return image;
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    // GL_RGBA/GL_UNSIGNED_BYTE is the one read format every GL ES implementation must accept.
    glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, image.pixels().data());
    return image;
}

ReadableTexture::ReadableTexture(int width, int height) : Texture(width, height), m_image(width, height) {}

void ReadableTexture::read_pixels(int x, int y, int width, int height, int dst_x, int dst_y) {
    Image part = read_bound_framebuffer(x, y, width, height);
    for (int row = 0; row < part.height(); ++row)
        for (int col = 0; col < part.width(); ++col) m_image.set_pixel(dst_x + col, dst_y + row, part.pixel(col, row));
}

void ReadableTexture::apply() { upload(m_image); }

bool ReadableTexture::load_image(std::span<const uint8_t> png_bytes) {
    std::string error;
    std::optional<Image> decoded = Image::decode(png_bytes, &error);
    if (!decoded) {
        log_error("Couldn't decode the picture into '{}' ({}); using the placeholder", name().empty() ? "texture" : name(), error);
        m_image = placeholder_image();
        upload(m_image);
        return false;
    }
    m_image = std::move(*decoded);
    upload(m_image);
    return true;
}

}  // namespace lacq
