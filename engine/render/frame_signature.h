#pragma once
// A fingerprint of what a frame draws to the screen, part by part: each run of quads the
// sprite batch would send (projection, material, textures as they are now, vertices) and each
// clear, with the pixels it covers. Two frames whose parts are the same show the same picture;
// where parts differ, only the pixels they cover (before and now) may differ, so a window
// draws again only that box of its picture (RenderSystem). Textures take part by their content
// version (Texture::version), which changes with every upload and every draw into a render
// texture.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <type_traits>
#include <vector>

namespace lacq {

// FNV-1a, 64 bits: a frame's few kilobytes cost microseconds.
class Fingerprint {
public:
    void add_bytes(const void* data, size_t size) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < size; ++i) {
            m_value ^= p[i];
            m_value *= 0x100000001b3ull;
        }
    }
    template <typename T>
    void add(const T& value) {
        static_assert(std::is_trivially_copyable_v<T>);
        add_bytes(&value, sizeof(T));
    }
    template <typename T>
    void add(std::span<const T> values) {
        static_assert(std::is_trivially_copyable_v<T>);
        add_bytes(values.data(), values.size_bytes());
    }
    uint64_t value() const { return m_value; }

private:
    uint64_t m_value = 0xcbf29ce484222325ull;
};

// Screen pixels x0 <= x < x1, y0 <= y < y1 (origin lower left).
struct PixelBox {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty() const { return x1 <= x0 || y1 <= y0; }
    long long area() const { return empty() ? 0 : static_cast<long long>(x1 - x0) * (y1 - y0); }
    void unite(const PixelBox& o) {
        if (o.empty()) return;
        if (empty()) {
            *this = o;
            return;
        }
        x0 = std::min(x0, o.x0), y0 = std::min(y0, o.y0), x1 = std::max(x1, o.x1), y1 = std::max(y1, o.y1);
    }
};

class FrameSignature {
public:
    struct Part {
        uint64_t fingerprint = 0;
        PixelBox box;
    };
    void clear(int screen_width, int screen_height) {
        m_parts.clear();
        m_width = screen_width;
        m_height = screen_height;
    }
    void add(uint64_t fingerprint, PixelBox box) { m_parts.push_back({fingerprint, box}); }
    // A part that covers the whole screen (a clear).
    void add_whole(uint64_t fingerprint) { add(fingerprint, whole()); }
    PixelBox whole() const { return {0, 0, m_width, m_height}; }
    int screen_width() const { return m_width; }
    int screen_height() const { return m_height; }

    // The pixels in which the pictures of `before` and `now` may differ: empty when they are
    // the same; the whole screen when the parts do not line up one to one.
    static PixelBox difference(const FrameSignature& before, const FrameSignature& now) {
        if (before.m_width != now.m_width || before.m_height != now.m_height ||
            before.m_parts.size() != now.m_parts.size())
            return now.whole();
        PixelBox box;
        for (size_t i = 0; i < now.m_parts.size(); ++i) {
            const Part &a = before.m_parts[i], &b = now.m_parts[i];
            if (a.fingerprint == b.fingerprint && a.box.x0 == b.box.x0 && a.box.y0 == b.box.y0 &&
                a.box.x1 == b.box.x1 && a.box.y1 == b.box.y1)
                continue;
            box.unite(a.box);
            box.unite(b.box);
        }
        return box;
    }

private:
    std::vector<Part> m_parts;
    int m_width = 0, m_height = 0;
};

}  // namespace lacq
