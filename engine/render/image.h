#pragma once
// A picture in main memory: width × height RGBA8 texels with straight (not premultiplied)
// alpha, the way SDL2_image decodes them.
//
// Row order: row 0 is the BOTTOM row, as in GL (texture and framebuffer origin at the lower
// left). Image files store the top row first, so decode_png/load_file and encode_png/write_png
// flip rows at the file boundary and nowhere else. pixel(0, 0) is the lower-left texel.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace lacq {

struct Color32 {
    uint8_t r = 0, g = 0, b = 0, a = 0;
    constexpr bool operator==(const Color32&) const = default;
    static Color32 from(Color c);
    Color to_color() const;
};

class Image {
public:
    Image() = default;
    Image(int width, int height, Color32 fill = {});

    int width() const { return m_width; }
    int height() const { return m_height; }
    bool empty() const { return m_width == 0 || m_height == 0; }
    // Tightly packed rows, bottom row first, 4 bytes a texel.
    const std::vector<uint8_t>& pixels() const { return m_pixels; }
    std::vector<uint8_t>& pixels() { return m_pixels; }

    // Out-of-range reads give transparent black; out-of-range writes are ignored.
    Color32 pixel(int x, int y) const;
    void set_pixel(int x, int y, Color32 c);
    void fill(Color32 c);
    // Sets every alpha to 255: a screen picture is opaque whatever alpha the drawing left behind.
    void make_opaque();
    // Changes the size; the contents become `fill`.
    void resize(int width, int height, Color32 fill = {});

    // Decodes PNG (or any format SDL2_image reads) bytes. On failure returns nothing and puts
    // the decoder's reason in `error`.
    static std::optional<Image> decode(std::span<const uint8_t> bytes, std::string* error = nullptr);
    // Loads a PNG or SVG file. An SVG is rasterised at its own size, or at width × height when
    // both are positive.
    static std::optional<Image> load_file(const std::string& path, int width = 0, int height = 0,
                                          std::string* error = nullptr);
    // The decoders below touch no global state, so worker threads may call them side by side.
    // PNG bytes through libpng.
    // A PNG file and nothing else (the capture's read-back): read without blocking or following a
    // link, its size checked against the pixels it claims before anything is allocated.
    static std::optional<Image> load_png_file(const std::string& path, std::string* error = nullptr);
    static std::optional<Image> decode_png(std::span<const uint8_t> bytes, std::string* error = nullptr);
    // SVG bytes rasterised at width × height (both positive), the drawing scaled to fit.
    static std::optional<Image> decode_svg(std::span<const uint8_t> bytes, int width, int height,
                                           std::string* error = nullptr);
    // The size an SVG document declares for itself (its root's width and height in pixels,
    // else its viewBox); nothing when it declares none that can be read.
    static std::optional<Vec2> svg_size(std::span<const uint8_t> bytes);

    // PNG bytes (8-bit RGBA, top row first as PNG requires); empty on failure.
    std::vector<uint8_t> encode_png() const;
    // Writes encode_png() to `path`; logs and returns false when that fails.
    bool write_png(const std::string& path) const;

private:
    int m_width = 0;
    int m_height = 0;
    std::vector<uint8_t> m_pixels;
};

}  // namespace lacq
