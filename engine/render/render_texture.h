#pragma once
// Off-screen render targets and the stack that says where drawing goes.
//
// A RenderTexture is a Texture (so a material can sample it, e.g. as "_MaskTex") with a
// framebuffer around it: an RGBA8 colour attachment and an optional 16-bit depth buffer. It is
// transparent black when created. Like every texture it is shared_ptr-owned; the target stack
// holds a reference while it is active, so it cannot vanish while drawn into.
//
// RenderTargetStack: the screen (default framebuffer) is always at the bottom; push/pop change
// the active target and keep the GL framebuffer binding and viewport in step with it, so
// "the active render target" is always the top of the stack. Owned by the GraphicsDevice.
// The screen is the game's picture in the window (engine/core/picture.h): while it is active the
// viewport and the scissor box are the picture, so drawing, clearing and reading never reach
// the bars beside it; only clear_window() paints those. When the screen is drawn into a canvas
// (a render texture of the picture's size), the canvas is the picture and
// copy_canvas_to_window() puts it between the bars.

#include <memory>
#include <optional>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/picture.h"
#include "engine/render/frame_signature.h"
#include "engine/render/gl_handles.h"
#include "engine/render/texture.h"

namespace lacq {

class RenderTexture : public Texture {
public:
    RenderTexture(int width, int height, bool with_depth = false);

    [[nodiscard]] static std::shared_ptr<RenderTexture> create(int width, int height, bool with_depth = false) {
        return std::make_shared<RenderTexture>(width, height, with_depth);
    }

    bool has_depth() const { return static_cast<bool>(m_depth); }
    GlId framebuffer() const { return m_framebuffer.id(); }
    // False if the driver rejected the attachment (logged when made).
    bool is_complete() const { return m_complete; }

private:
    GlFramebuffer m_framebuffer;
    GlRenderbuffer m_depth;
    bool m_complete = false;
};

// One entry of the target stack: a render texture, or the screen when `texture` is null.
struct RenderTarget {
    std::shared_ptr<RenderTexture> texture;
    // The viewport in the framebuffer: the whole texture, or the picture in the window (all of
    // the canvas, when the screen is drawn into one).
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool is_screen() const { return texture == nullptr; }
};

class RenderTargetStack {
public:
    RenderTargetStack();

    // The picture in the window; the Display keeps it current.
    void set_screen(const PictureFrame& picture);
    // A picture that fills a window of that size.
    void set_screen_size(int width, int height) { set_screen(PictureFrame::fit(width, height)); }
    // The picture's size in pixels.
    int screen_width() const { return m_stack.front().width; }
    int screen_height() const { return m_stack.front().height; }

    // Makes `target` active on top of the current one; null means the screen.
    void push(std::shared_ptr<RenderTexture> target);
    // Returns to the target below. The screen at the bottom is never popped (logged).
    void pop();
    // Replaces the active target without growing the stack; null means the screen.
    void set_active(std::shared_ptr<RenderTexture> target);

    const RenderTarget& active() const { return m_stack.back(); }
    size_t depth() const { return m_stack.size(); }

    // Clears the active target's colour (and its depth, when asked and present); on the screen,
    // the picture only.
    void clear(Color color, bool clear_depth = false);
    // Clears the whole window, the bars beside the picture included, whatever is active (the
    // window itself, even when the screen is drawn into a canvas); the active target stays bound.
    void clear_window(Color color);
    // Every draw and clear says so here: a render texture's contents then have a new version
    // (Texture::version), and draws into the screen are counted.
    void note_drawn();
    // Draws and clears that went into the screen since the stack was made.
    uint64_t screen_draws() const { return m_screen_draws; }
    // Reads a rectangle of the active target, (x, y) its lower-left texel (of the picture, on
    // the screen).
    Image read_pixels(int x, int y, int width, int height) const;
    // Copies every texel of `from` into `to` on the device (the two the same size, else logged
    // and nothing is copied); the active target stays bound.
    void copy(const RenderTexture& from, RenderTexture& to) const;

    // With a canvas the screen is drawn into a texture of the picture's size instead of the
    // window, so that a frame drawn again only in part keeps the rest of the last one;
    // copy_canvas_to_window() puts it on the window at the picture's place, between the bars
    // (paint those first with clear_window()). Without (the default), the window itself. A
    // canvas made anew (on, or at a new picture size) holds nothing.
    void set_screen_canvas(bool on);
    bool has_screen_canvas() const { return m_canvas != nullptr; }
    void copy_canvas_to_window();
    // Only `box` of the canvas (its pixels, GL's origin), to the same place in the window.
    void copy_canvas_to_window(PixelBox box);
    // Keeps drawing into the screen inside `box` (screen pixels of the picture) until
    // clear_screen_clip(); the picture's edge holds as well.
    void set_screen_clip(PixelBox box);
    void clear_screen_clip();
    // Re-applies the active target's framebuffer and viewport (after foreign GL code ran).
    void bind_active() const;

private:
    // The screen entry as the picture and the canvas make it.
    RenderTarget screen_entry() const;
    void refresh_screen_entries();

    std::vector<RenderTarget> m_stack;
    PictureFrame m_picture;
    uint64_t m_screen_draws = 0;
    std::shared_ptr<RenderTexture> m_canvas;
    std::optional<PixelBox> m_screen_clip;
};

// Reads a rectangle of whatever framebuffer is bound for reading into an image, bottom row first.
Image read_bound_framebuffer(int x, int y, int width, int height);

// A texture with a CPU-side copy that can be read and written texel by texel.
// Edits go to the copy; apply() uploads them. Reads (pixel) see the copy, never the device.
class ReadableTexture : public Texture {
public:
    ReadableTexture(int width, int height);

    const Image& image() const { return m_image; }
    Image& image() { return m_image; }
    Color32 pixel(int x, int y) const { return m_image.pixel(x, y); }
    Color pixel_color(int x, int y) const { return m_image.pixel(x, y).to_color(); }
    void set_pixel(int x, int y, Color32 c) { m_image.set_pixel(x, y, c); }

    // Copies the rectangle (x, y, width, height) of the active render target (of the picture,
    // on the screen) into the copy at
    // (dst_x, dst_y); texels that fall outside the copy are dropped. Call apply() to upload.
    void read_pixels(int x, int y, int width, int height, int dst_x = 0, int dst_y = 0);
    // Uploads the copy to the device.
    void apply();
    // Decodes PNG bytes into the copy and the device, taking the picture's size. On failure it
    // logs, shows the placeholder and returns false.
    bool load_image(std::span<const uint8_t> png_bytes);
    std::vector<uint8_t> encode_png() const { return m_image.encode_png(); }

private:
    Image m_image;
};

}  // namespace lacq
