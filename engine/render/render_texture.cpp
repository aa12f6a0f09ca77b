/*
 * Drawing goes to the top entry of a stack, and bind_active() turns that entry into GL state: the
 * framebuffer, the viewport and the scissor box. Changes to the active target end there, and so do
 * the functions that bind other framebuffers or turn the scissor off for a blit or a window clear,
 * so callers find the active target bound again. Screen entries carry no texture; their rectangle
 * is worked out from m_picture and m_canvas, and both must be up to date before the entries are
 * refreshed. Reading pixels takes whatever framebuffer is bound, so it relies on that same state.
 */
#include "engine/render/render_texture.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/render/gl.h"

namespace lacq {

RenderTexture::RenderTexture(int width, int height, bool with_depth)
    : Texture(width, height), m_framebuffer(GlFramebuffer::make()) {
    // The caller's binding is put back at the end, so a texture made in the middle of a frame
    // doesn't redirect the drawing under way.
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer.id());
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, id(), 0);
    if (with_depth) {
        m_depth = GlRenderbuffer::make();
        glBindRenderbuffer(GL_RENDERBUFFER, m_depth.id());
        // Storage without width or height would make the framebuffer incomplete, so a 0x0 request
        // gets 1x1.
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, std::max(width, 1), std::max(height, 1));
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_depth.id());
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
    }
    // The check looks at the bound framebuffer, so it has to come before the old binding returns.
    GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    m_complete = status == GL_FRAMEBUFFER_COMPLETE;
    if (!m_complete)
        log_error("Render texture {}x{}: framebuffer incomplete (0x{:04x})", width, height, static_cast<unsigned>(status));
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
}

RenderTargetStack::RenderTargetStack() { m_stack.push_back(RenderTarget{}); }

void RenderTargetStack::set_screen(const PictureFrame& picture) {
    m_picture = picture;
    // A canvas is the picture's size: a new size makes a new one, which holds nothing.
    if (m_canvas && (m_canvas->width() != std::max(picture.width, 1) || m_canvas->height() != std::max(picture.height, 1)))
        m_canvas = RenderTexture::create(std::max(picture.width, 1), std::max(picture.height, 1));
    refresh_screen_entries();
}

// The texture stays null even with a canvas, so is_screen() holds and bind_active() picks the
// framebuffer. A picture 160 pixels into the window gives x = 160 without a canvas and x = 0 with
// one.
RenderTarget RenderTargetStack::screen_entry() const {
    RenderTarget screen;
    // In a canvas the picture starts at its corner; in the window, where the frame puts it.
    screen.x = m_canvas ? 0 : m_picture.x;
    screen.y = m_canvas ? 0 : m_picture.y;
    screen.width = m_picture.width;
    screen.height = m_picture.height;
    return screen;
}

// push(nullptr) can put more screen entries on the stack, each with its own copy of the rectangle,
// so all of them are renewed. With a texture active the GL state is left alone; the pop() that
// uncovers a screen entry binds it.
void RenderTargetStack::refresh_screen_entries() {
    for (RenderTarget& t : m_stack)
        if (t.is_screen()) t = screen_entry();
    if (active().is_screen()) bind_active();
}

void RenderTargetStack::set_screen_canvas(bool on) {
    // Turning the canvas on when there is one already replaces it, and what was drawn there is
    // lost.
    m_canvas = on ? RenderTexture::create(std::max(m_picture.width, 1), std::max(m_picture.height, 1)) : nullptr;
    refresh_screen_entries();
    bind_active();
}

void RenderTargetStack::copy_canvas_to_window() {
    if (m_canvas) copy_canvas_to_window(PixelBox{0, 0, m_canvas->width(), m_canvas->height()});
}

void RenderTargetStack::copy_canvas_to_window(PixelBox box) {
    if (!m_canvas || box.empty()) return;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_canvas->framebuffer());
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // A blit is clipped by the scissor; the bars beside the picture are clear_window()'s.
    glDisable(GL_SCISSOR_TEST);
    // Both rectangles have the same size, so texels are copied one to one. With the picture at x =
    // 160, columns 10 to 50 of the canvas land on 170 to 210 of the window.
    glBlitFramebuffer(box.x0, box.y0, box.x1, box.y1, m_picture.x + box.x0, m_picture.y + box.y0,
                      m_picture.x + box.x1, m_picture.y + box.y1, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    bind_active();
}

// The clip is kept while a texture is active and takes hold when a screen entry is bound again.
void RenderTargetStack::set_screen_clip(PixelBox box) {
    m_screen_clip = box;
    if (active().is_screen()) bind_active();
}

void RenderTargetStack::clear_screen_clip() {
    m_screen_clip.reset();
    if (active().is_screen()) bind_active();
}

void RenderTargetStack::push(std::shared_ptr<RenderTexture> target) {
    // The blank entry comes first because set_active() overwrites the top; the target below is
    // then intact for pop().
    m_stack.push_back(RenderTarget{});
    set_active(std::move(target));
}

void RenderTargetStack::pop() {
    // active() and the screen size read the ends of m_stack, so it must not become empty.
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
        // The size is read before the move below, which leaves `target` null.
        top.x = top.y = 0;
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
    glViewport(top.x, top.y, top.width, top.height);
    if (!top.is_screen()) {
        glDisable(GL_SCISSOR_TEST);
        return;
    }
    // On the screen nothing may reach the bars beside the picture, clears included, nor leave
    // the clip while one is set.
    PixelBox box{top.x, top.y, top.x + top.width, top.y + top.height};
    // The clip is relative to the picture, so its corner is added. For a picture from x = 160 to
    // 1120 and a clip from -10 to 100, the left edge is max(160, 150) = 160 and the right edge
    // min(1120, 260) = 260.
    if (m_screen_clip) {
        box.x0 = std::max(box.x0, top.x + m_screen_clip->x0);
        box.y0 = std::max(box.y0, top.y + m_screen_clip->y0);
        box.x1 = std::min(box.x1, top.x + m_screen_clip->x1);
        box.y1 = std::min(box.y1, top.y + m_screen_clip->y1);
    }
    glEnable(GL_SCISSOR_TEST);
    // A clip wholly outside the picture gives a negative size, which GL rejects, keeping the old
    // box. Zero lets nothing through.
    glScissor(box.x0, box.y0, std::max(box.x1 - box.x0, 0), std::max(box.y1 - box.y0, 0));
}

void RenderTargetStack::clear_window(Color color) {
    // Framebuffer 0 is named directly because the active screen may be the canvas. This clear
    // isn't reported to note_drawn(), so screen_draws() doesn't count it.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(color.r, color.g, color.b, color.a);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT);
    bind_active();
}

// Drawing into the canvas counts as a screen draw, since its entry has no texture.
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
        // glClear obeys the depth mask, so a mask left off would keep the old depth. It stays on
        // afterwards.
        glDepthMask(GL_TRUE);
        mask |= GL_DEPTH_BUFFER_BIT;
    }
    // A colour mask left off by earlier drawing would make the clear silently do nothing.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClear(mask);
    note_drawn();
}

Image RenderTargetStack::read_pixels(int x, int y, int width, int height) const {
    return read_bound_framebuffer(active().x + x, active().y + y, width, height);
}

void RenderTargetStack::copy(const RenderTexture& from, RenderTexture& to) const {
    if (from.width() != to.width() || from.height() != to.height()) {
        log_error("Render texture copy: {}x{} into {}x{} (the sizes must match)", from.width(), from.height(),
                  to.width(), to.height());
        return;
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, from.framebuffer());
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, to.framebuffer());
    // A blit is clipped by the scissor, which the screen keeps on its picture.
    glDisable(GL_SCISSOR_TEST);
    glBlitFramebuffer(0, 0, from.width(), from.height(), 0, 0, to.width(), to.height(), GL_COLOR_BUFFER_BIT,
                      GL_NEAREST);
    bind_active();
}

Image read_bound_framebuffer(int x, int y, int width, int height) {
    Image image(width, height);
    if (image.empty()) return image;
    // Rows of four-byte texels need no padding at this alignment. With 8, a row of 3 texels would
    // take 16 bytes instead of 12 and the read would run past the image.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    // GL_RGBA/GL_UNSIGNED_BYTE is the one read format every GL ES implementation must accept.
    glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, image.pixels().data());
    return image;
}

ReadableTexture::ReadableTexture(int width, int height) : Texture(width, height), m_image(width, height) {}

// The origin comes from GL and not from the stack, so a viewport changed by other code shifts what
// is read. Positions go to set_pixel() without a check here.
void ReadableTexture::read_pixels(int x, int y, int width, int height, int dst_x, int dst_y) {
    // The active target's viewport is where its (0, 0) lies: the picture's corner on the screen.
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    Image part = read_bound_framebuffer(viewport[0] + x, viewport[1] + y, width, height);
    for (int row = 0; row < part.height(); ++row)
        for (int col = 0; col < part.width(); ++col) m_image.set_pixel(dst_x + col, dst_y + row, part.pixel(col, row));
}

void ReadableTexture::apply() { upload(m_image); }

bool ReadableTexture::load_image(std::span<const uint8_t> png_bytes) {
    std::string error;
    std::optional<Image> decoded = Image::decode(png_bytes, &error);
    if (!decoded) {
        log_error("Couldn't decode the picture into '{}' ({}); using the placeholder", name().empty() ? "texture" : name(), error);
        // The placeholder goes into the copy as well as the device, so the two agree after a
        // failure and the earlier picture is gone.
        m_image = placeholder_image();
        upload(m_image);
        return false;
    }
    m_image = std::move(*decoded);
    upload(m_image);
    return true;
}

}  // namespace lacq
