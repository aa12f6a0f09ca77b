#include "engine/render/image.h"

#include <SDL.h>
#include <SDL_image.h>
#include <png.h>

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cmath>
#include <cstring>
#include <memory>
#include <sstream>
#include <string_view>

#include "engine/core/file_read.h"
#include "engine/core/file_write.h"
#include "engine/core/log.h"

namespace lacq {

namespace {

struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

uint8_t to_byte(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

// Copies an SDL surface (top row first) into a bottom-up RGBA8 image.
std::optional<Image> from_surface(SurfacePtr surface, std::string* error) {
    if (!surface) {
        if (error) *error = SDL_GetError();
        return std::nullopt;
    }
    if (surface->w <= 0 || surface->h <= 0) {
        if (error) *error = "the picture is empty";
        return std::nullopt;
    }
    SurfacePtr rgba(SDL_ConvertSurfaceFormat(surface.get(), SDL_PIXELFORMAT_RGBA32, 0));
    if (!rgba) {
        if (error) *error = SDL_GetError();
        return std::nullopt;
    }
    Image image(rgba->w, rgba->h);
    if (SDL_MUSTLOCK(rgba.get())) SDL_LockSurface(rgba.get());
    const auto* src = static_cast<const uint8_t*>(rgba->pixels);
    size_t row_bytes = static_cast<size_t>(rgba->w) * 4;
    for (int y = 0; y < rgba->h; ++y) {
        const uint8_t* row = src + static_cast<ptrdiff_t>(y) * rgba->pitch;
        size_t dst_row = static_cast<size_t>(rgba->h - 1 - y);
        std::memcpy(image.pixels().data() + dst_row * row_bytes, row, row_bytes);
    }
    if (SDL_MUSTLOCK(rgba.get())) SDL_UnlockSurface(rgba.get());
    return image;
}

// Pictures larger than this on a side, or with more pixels than this in all, are refused
// rather than allocated.
constexpr int kMaxSide = 16384;
constexpr uint64_t kMaxPixels = uint64_t{8192} * 8192;

// Deflate packs at most about 1032 bytes into one; a PNG whose rows could not fit in its own
// length at that ratio claims pixels it does not have.
constexpr uint64_t kMaxDeflateRatio = 1032;

// A PNG of the largest picture we accept, stored uncompressed, is about this big.
constexpr size_t kMaxFileBytes = size_t{1} << 30;

// An SVG document: its root tag within the first few kilobytes (after any prolog).
bool is_svg(std::span<const uint8_t> bytes) {
    std::string_view text(reinterpret_cast<const char*>(bytes.data()), std::min<size_t>(bytes.size(), 4096));
    return text.find("<svg") != std::string_view::npos;
}

bool is_png(std::span<const uint8_t> bytes) {
    static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    return bytes.size() >= 8 && std::memcmp(bytes.data(), signature, 8) == 0;
}

bool ends_with_svg(const std::string& path) {
    if (path.size() < 4) return false;
    std::string ext = path.substr(path.size() - 4);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext == ".svg";
}

}  // namespace

Color32 Color32::from(Color c) { return {to_byte(c.r), to_byte(c.g), to_byte(c.b), to_byte(c.a)}; }

Color Color32::to_color() const { return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f}; }

Image::Image(int width, int height, Color32 fill) { resize(width, height, fill); }

void Image::resize(int width, int height, Color32 fill_color) {
    m_width = std::max(width, 0);
    m_height = std::max(height, 0);
    m_pixels.assign(static_cast<size_t>(m_width) * static_cast<size_t>(m_height) * 4, 0);
    // Zeroed already: transparent black needs no second pass over every pixel.
    if (fill_color != Color32{}) fill(fill_color);
}

void Image::fill(Color32 c) {
    for (size_t i = 0; i + 3 < m_pixels.size(); i += 4) {
        m_pixels[i] = c.r;
        m_pixels[i + 1] = c.g;
        m_pixels[i + 2] = c.b;
        m_pixels[i + 3] = c.a;
    }
}

void Image::make_opaque() {
    for (size_t i = 3; i < m_pixels.size(); i += 4) m_pixels[i] = 255;
}

Color32 Image::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return {};
    const uint8_t* p = m_pixels.data() + (static_cast<size_t>(y) * static_cast<size_t>(m_width) + static_cast<size_t>(x)) * 4;
    return {p[0], p[1], p[2], p[3]};
}

void Image::set_pixel(int x, int y, Color32 c) {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return;
    uint8_t* p = m_pixels.data() + (static_cast<size_t>(y) * static_cast<size_t>(m_width) + static_cast<size_t>(x)) * 4;
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
    p[3] = c.a;
}

std::optional<Image> Image::decode(std::span<const uint8_t> bytes, std::string* error) {
    if (bytes.empty()) {
        if (error) *error = "no data";
        return std::nullopt;
    }
    // The game's pictures are PNGs and SVG drawings, each through a decoder that knows the size
    // before it allocates; no other format is tried.
    if (is_png(bytes)) return decode_png(bytes, error);
    if (is_svg(bytes)) return decode_svg(bytes, 0, 0, error);
    if (error) *error = "it is neither a PNG nor an SVG picture";
    return std::nullopt;
}

namespace {

// A picture file's bytes, within the size any picture may have; why not in `error`.
std::optional<std::string> read_picture_file(const std::string& path, std::string* error) {
    std::string fault;
    std::optional<std::string> text = read_data_file(path, &fault, kMaxFileBytes);
    if (!text && error) *error = fault;
    return text;
}

std::span<const uint8_t> bytes_of(const std::string& text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

}  // namespace

std::optional<Image> Image::load_file(const std::string& path, int width, int height, std::string* error) {
    std::optional<std::string> text = read_picture_file(path, error);
    if (!text) return std::nullopt;
    std::span<const uint8_t> bytes = bytes_of(*text);
    if (is_png(bytes)) return decode_png(bytes, error);
    if (ends_with_svg(path) || is_svg(bytes)) return decode_svg(bytes, width, height, error);
    if (error) *error = "it is neither a PNG nor an SVG picture";
    return std::nullopt;
}

std::optional<Image> Image::load_png_file(const std::string& path, std::string* error) {
    std::optional<std::string> text = read_picture_file(path, error);
    if (!text) return std::nullopt;
    std::span<const uint8_t> bytes = bytes_of(*text);
    if (!is_png(bytes)) {
        if (error) *error = "it is not a PNG file";
        return std::nullopt;
    }
    return decode_png(bytes, error);
}

std::optional<Image> Image::decode_png(std::span<const uint8_t> bytes, std::string* error) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (bytes.empty() || !png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) {
        if (error) *error = bytes.empty() ? "no data" : png.message;
        png_image_free(&png);
        return std::nullopt;
    }
    // The smallest rows the header allows (one bit a pixel, one filter byte a row).
    const uint64_t least_bytes = uint64_t{png.height} * (1 + (uint64_t{png.width} + 7) / 8);
    if (png.width == 0 || png.height == 0 || png.width > kMaxSide || png.height > kMaxSide ||
        uint64_t{png.width} * png.height > kMaxPixels || least_bytes > bytes.size() * kMaxDeflateRatio) {
        if (error) *error = "a " + std::to_string(png.width) + "x" + std::to_string(png.height) + " picture is out of range";
        png_image_free(&png);
        return std::nullopt;
    }
    png.format = PNG_FORMAT_RGBA;
    Image image(static_cast<int>(png.width), static_cast<int>(png.height));
    // A negative stride: PNG rows come top first, ours run bottom-up.
    auto stride = -static_cast<png_int_32>(png.width * 4);
    if (!png_image_finish_read(&png, nullptr, image.pixels().data(), stride, nullptr)) {
        if (error) *error = png.message;
        png_image_free(&png);
        return std::nullopt;
    }
    return image;
}

std::optional<Image> Image::decode_svg(std::span<const uint8_t> bytes, int width, int height, std::string* error) {
    if (bytes.empty()) {
        if (error) *error = "no data";
        return std::nullopt;
    }
    // Drawn at a size known beforehand, never at whatever size the document claims: a size
    // not asked for is the document's own (width and height, or its viewBox), scaled as the
    // rasteriser would, and a document that gives none is refused.
    if (width <= 0 || height <= 0) {
        std::optional<Vec2> own = svg_size(bytes);
        if (!own || !(own->x > 0) || !(own->y > 0)) {
            if (error) *error = "the drawing gives no size (width and height, or a viewBox)";
            return std::nullopt;
        }
        double w = width > 0 ? width : height > 0 ? height * own->x / own->y : own->x;
        double h = height > 0 ? height : width > 0 ? width * own->y / own->x : own->y;
        if (!(w <= kMaxSide && h <= kMaxSide && w * h <= static_cast<double>(kMaxPixels))) {
            if (error) *error = fmt::format("a {:.0f}x{:.0f} picture is out of range", w, h);
            return std::nullopt;
        }
        width = std::max(1, static_cast<int>(std::lround(w)));
        height = std::max(1, static_cast<int>(std::lround(h)));
    }
    if (width > kMaxSide || height > kMaxSide || static_cast<uint64_t>(width) * static_cast<uint64_t>(height) > kMaxPixels) {
        if (error) *error = "a " + std::to_string(width) + "x" + std::to_string(height) + " picture is out of range";
        return std::nullopt;
    }
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!rw) {
        if (error) *error = SDL_GetError();
        return std::nullopt;
    }
    SurfacePtr surface(IMG_LoadSizedSVG_RW(rw, width, height));
    SDL_RWclose(rw);
    if (surface && (surface->w <= 0 || surface->h <= 0)) {
        if (error) *error = "the drawing is empty";
        return std::nullopt;
    }
    return from_surface(std::move(surface), error);
}

namespace {

// The value of attribute `name` inside one tag's text, or nothing.
std::optional<std::string> attribute(std::string_view tag, std::string_view name) {
    size_t i = 0;
    while (i < tag.size()) {
        // An attribute name starts after white space.
        while (i < tag.size() && !std::isspace(static_cast<unsigned char>(tag[i]))) {
            if (tag[i] == '"' || tag[i] == '\'') {
                size_t close = tag.find(tag[i], i + 1);
                if (close == std::string_view::npos) return std::nullopt;
                i = close;
            }
            ++i;
        }
        while (i < tag.size() && std::isspace(static_cast<unsigned char>(tag[i]))) ++i;
        size_t start = i;
        while (i < tag.size() && tag[i] != '=' && !std::isspace(static_cast<unsigned char>(tag[i]))) ++i;
        std::string_view key = tag.substr(start, i - start);
        while (i < tag.size() && std::isspace(static_cast<unsigned char>(tag[i]))) ++i;
        if (i >= tag.size() || tag[i] != '=') continue;
        ++i;
        while (i < tag.size() && std::isspace(static_cast<unsigned char>(tag[i]))) ++i;
        if (i >= tag.size() || (tag[i] != '"' && tag[i] != '\'')) continue;
        size_t close = tag.find(tag[i], i + 1);
        if (close == std::string_view::npos) return std::nullopt;
        if (key == name) return std::string(tag.substr(i + 1, close - i - 1));
        i = close + 1;
    }
    return std::nullopt;
}

// "320", "320px" or "320.5" as pixels; other units are not pixels.
std::optional<float> svg_pixels(const std::string& text) {
    char* end = nullptr;
    float v = std::strtof(text.c_str(), &end);
    if (end == text.c_str() || !(v > 0) || !std::isfinite(v)) return std::nullopt;
    std::string unit(end);
    unit.erase(std::remove_if(unit.begin(), unit.end(), [](unsigned char c) { return std::isspace(c); }), unit.end());
    if (!unit.empty() && unit != "px") return std::nullopt;
    return v;
}

}  // namespace

std::optional<Vec2> Image::svg_size(std::span<const uint8_t> bytes) {
    std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    size_t at = 0;
    while ((at = text.find("<svg", at)) != std::string_view::npos) {
        char next = at + 4 < text.size() ? text[at + 4] : '\0';
        if (std::isspace(static_cast<unsigned char>(next)) || next == '>') break;
        at += 4;
    }
    if (at == std::string_view::npos) return std::nullopt;
    size_t end = text.find('>', at);
    if (end == std::string_view::npos) return std::nullopt;
    std::string_view tag = text.substr(at + 4, end - at - 4);
    auto w = attribute(tag, "width"), h = attribute(tag, "height");
    if (w && h) {
        auto pw = svg_pixels(*w), ph = svg_pixels(*h);
        if (pw && ph) return Vec2{*pw, *ph};
    }
    if (auto box = attribute(tag, "viewBox")) {
        std::string numbers = *box;
        std::replace(numbers.begin(), numbers.end(), ',', ' ');
        std::istringstream in(numbers);
        float x = 0, y = 0, bw = 0, bh = 0;
        if (in >> x >> y >> bw >> bh && bw > 0 && bh > 0 && std::isfinite(bw) && std::isfinite(bh)) return Vec2{bw, bh};
    }
    return std::nullopt;
}

std::vector<uint8_t> Image::encode_png() const {
    if (empty()) return {};
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(m_width);
    png.height = static_cast<png_uint_32>(m_height);
    png.format = PNG_FORMAT_RGBA;
    // A negative stride tells libpng our rows run bottom-up, which is the flip PNG needs.
    auto stride = -static_cast<png_int_32>(m_width * 4);
    png_alloc_size_t size = 0;
    if (!png_image_write_get_memory_size(png, size, 0, m_pixels.data(), stride, nullptr)) {
        log_error("PNG encoding failed: {}", png.message);
        png_image_free(&png);
        return {};
    }
    std::vector<uint8_t> out(size);
    if (!png_image_write_to_memory(&png, out.data(), &size, 0, m_pixels.data(), stride, nullptr)) {
        log_error("PNG encoding failed: {}", png.message);
        png_image_free(&png);
        return {};
    }
    out.resize(size);
    return out;
}

bool Image::write_png(const std::string& path) const {
    std::vector<uint8_t> bytes = encode_png();
    if (bytes.empty()) {
        log_error("{}: nothing to write (empty or unencodable picture)", path);
        return false;
    }
    // Through a temporary and a rename, so a reader never meets half a picture.
    std::string error;
    if (!write_file_atomically(path, bytes, &error)) {
        log_error("{}: could not write the picture ({})", path, error);
        return false;
    }
    return true;
}

}  // namespace lacq
