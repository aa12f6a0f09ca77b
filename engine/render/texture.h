#pragma once
// RGBA8 2D textures on the graphics device.
//
// Ownership: textures are shared_ptr-owned. Materials, sprites and render-target stacks hold a
// shared_ptr, so a texture lives as long as anything that may still draw it. A texture must be
// released while the GL context exists (before the Display goes).
//
// Orientation: texel row 0 is the bottom row (GL's convention); see image.h. Alpha is straight.
//
// Failure: a file or byte buffer that cannot be decoded logs one line naming it and yields a
// magenta/white checker placeholder, so a broken asset shows up on screen instead of crashing.
//
// Pending: a texture may be made before its pixels exist (a picture still being decoded). Its
// size is known at once and it holds no storage; its contents come by upload(), or the first
// time anything binds it (id()) they are fetched on the spot, so nothing ever draws a texture
// without them.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "engine/render/gl_handles.h"
#include "engine/render/image.h"

namespace lacq {

enum class FilterMode { Point, Bilinear };
enum class WrapMode { Clamp, Repeat };

class Texture {
public:
    // A width × height texture of transparent black.
    Texture(int width, int height);
    explicit Texture(const Image& image);
    virtual ~Texture() = default;
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    // A PNG or SVG file; an SVG is rasterised at its own size unless width and height are given.
    static std::shared_ptr<Texture> load(const std::string& path, int width = 0, int height = 0);
    // Encoded (PNG) bytes; `what` names the source in the log line if they do not decode.
    static std::shared_ptr<Texture> from_encoded(std::span<const uint8_t> bytes, const std::string& what = "image bytes");
    // Raw RGBA8 texels, bottom row first; a size mismatch gives the placeholder.
    static std::shared_ptr<Texture> from_pixels(int width, int height, std::span<const uint8_t> rgba);
    // The 8 × 8 magenta/white checker used for anything that failed to load.
    static Image placeholder_image();
    // A new placeholder texture standing in for `name`.
    static std::shared_ptr<Texture> placeholder(const std::string& name);
    // A width x height texture whose pixels come later: by upload(), or from `fetch`, which
    // must upload() them, when it is first bound. Main thread, as every GL call.
    static std::shared_ptr<Texture> pending(int width, int height, std::function<void(Texture&)> fetch);

    int width() const { return m_width; }
    int height() const { return m_height; }
    // The GL texture, with its pixels: a pending one fetches them first.
    GlId id() const {
        finish_pending();
        return m_texture.id();
    }
    // Still waiting for its pixels.
    bool is_pending() const { return static_cast<bool>(m_fetch); }
    // Fetches the pixels of a pending texture now.
    void finish_pending() const {
        if (m_fetch) fetch_now();
    }
    // Changes whenever the contents may have: an upload, a filter or wrap change, a draw into
    // it as a render target. Versions are never reused, even by another texture, so one names
    // one texture's contents at one time (a frame's fingerprint uses them: frame_signature.h).
    uint64_t version() const { return m_version; }
    // The contents changed outside upload(): the target stack calls it for a draw into a
    // render texture.
    void mark_changed();

    // True when this texture stands in for something that failed to load.
    bool is_placeholder() const { return m_placeholder; }
    // Where the texture came from (file path), for log lines; may be empty.
    const std::string& name() const { return m_name; }
    void set_name(std::string name) { m_name = std::move(name); }

    FilterMode filter() const { return m_filter; }
    void set_filter(FilterMode mode);
    WrapMode wrap() const { return m_wrap; }
    void set_wrap(WrapMode mode);

    // Replaces the contents with `image`, taking its size (a pending texture is pending no more).
    void upload(const Image& image);
    // Replaces the contents with the checker, marked as the placeholder, keeping the size (a
    // sprite may measure it already): the 8 x 8 cells scaled up to it.
    void upload_placeholder();

    struct Key;  // pending() makes pending textures
    Texture(const Key&, int width, int height);

protected:
    // Allocates storage of the given size; `data` may be null (contents then undefined).
    void allocate(int width, int height, const void* data);

private:
    void fetch_now() const;

    GlTexture m_texture;
    int m_width = 0;
    int m_height = 0;
    bool m_allocated = false;
    // Set while pending; fetching is a first use's work, so a const texture may do it.
    mutable std::function<void(Texture&)> m_fetch;
    FilterMode m_filter = FilterMode::Bilinear;
    WrapMode m_wrap = WrapMode::Clamp;
    bool m_placeholder = false;
    uint64_t m_version = 0;
    std::string m_name;
};

struct Texture::Key {
private:
    friend class Texture;
    Key() = default;
};

}  // namespace lacq
