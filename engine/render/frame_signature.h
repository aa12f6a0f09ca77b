#pragma once
// A fingerprint of everything a frame draws to the screen: each run of quads the sprite batch
// would send (projection, material, textures as they are now, vertices) and each clear. Two
// frames with the same fingerprint show the same picture, so a window whose picture would not
// change is not drawn again (RenderSystem). Textures take part by their content version
// (Texture::version), which changes with every upload and every draw into a render texture.

#include <cstddef>
#include <cstdint>
#include <span>
#include <type_traits>

namespace lacq {

class FrameSignature {
public:
    void add_bytes(const void* data, size_t size) {
        // FNV-1a, 64 bits: a frame's few kilobytes cost microseconds.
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
    void reset() { m_value = kStart; }

private:
    static constexpr uint64_t kStart = 0xcbf29ce484222325ull;
    uint64_t m_value = kStart;
};

}  // namespace lacq
