/*
 * Keeps decoded pictures as files and hands them back when the same drawing is wanted at the same
 * size. Both find and store build a text key from path, file bytes and size; its hash names the
 * file, while the full key is stored inside and compared on reading. An entry that does not match
 * is a miss, and a later store under that key replaces it.
 */
#include "engine/render/picture_cache.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "engine/core/file_write.h"
#include "engine/core/log.h"
#include "engine/render/frame_signature.h"

namespace lacq {
namespace {

constexpr char kMagic[8] = {'L', 'Q', 'P', 'I', 'C', 'T', '0', '1'};

// What names an entry: the file, its bytes' fingerprint, the size decoded at.
std::string key_of(const std::string& path, std::span<const uint8_t> file, int width, int height) {
    Fingerprint bytes;
    bytes.add_bytes(file.data(), file.size());
    // For a 10-byte file at 64 x 32 the key is three lines: the path, "10:" with the fingerprint,
    // and "64x32".
    return path + "\n" + std::to_string(file.size()) + ":" + std::to_string(bytes.value()) + "\n" +
           std::to_string(width) + "x" + std::to_string(height);
}

void put_u32(std::vector<uint8_t>& out, uint32_t v) {
    // Lowest byte first, whatever the machine: 0x01020304 is written as 04 03 02 01.
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
uint32_t get_u32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

}  // namespace

std::string PictureCache::entry_path(const std::string& key) const {
    Fingerprint name;
    name.add_bytes(key.data(), key.size());
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(name.value()));
    return m_folder + "/" + hex + ".picture";
}

// An entry: the magic, the key's length and the key, width, height, then the texels.
std::optional<Image> PictureCache::find(const std::string& path, std::span<const uint8_t> file, int width,
                                        int height) const {
    if (!enabled() || width <= 0 || height <= 0) return std::nullopt;
    std::string key = key_of(path, file, width, height);
    std::ifstream in(entry_path(key), std::ios::binary);
    if (!in) return std::nullopt;
    // Four bytes a texel: 64 x 32 needs 8192.
    size_t texels = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    size_t header = sizeof kMagic + 4 + key.size() + 8;
    std::vector<uint8_t> bytes(header + texels);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // The file must end just where the texels do; a shorter or longer one is a miss.
    if (in.gcount() != static_cast<std::streamsize>(bytes.size()) || in.peek() != std::char_traits<char>::eof())
        return std::nullopt;
    const uint8_t* p = bytes.data();
    if (std::memcmp(p, kMagic, sizeof kMagic) != 0) return std::nullopt;
    p += sizeof kMagic;
    // Two keys can hash to one file name; comparing the whole key stops one drawing being returned
    // for another.
    if (get_u32(p) != key.size() || std::memcmp(p + 4, key.data(), key.size()) != 0) return std::nullopt;
    p += 4 + key.size();
    if (get_u32(p) != static_cast<uint32_t>(width) || get_u32(p + 4) != static_cast<uint32_t>(height))
        return std::nullopt;
    p += 8;
    Image picture(width, height);
    std::memcpy(picture.pixels().data(), p, texels);
    return picture;
}

void PictureCache::store(const std::string& path, std::span<const uint8_t> file, const Image& picture) const {
    if (!enabled() || picture.empty()) return;
    // Keyed by the picture's own size, so a find hits when it asks for exactly that size.
    std::string key = key_of(path, file, picture.width(), picture.height());
    std::vector<uint8_t> bytes(kMagic, kMagic + sizeof kMagic);
    put_u32(bytes, static_cast<uint32_t>(key.size()));
    bytes.insert(bytes.end(), key.begin(), key.end());
    put_u32(bytes, static_cast<uint32_t>(picture.width()));
    put_u32(bytes, static_cast<uint32_t>(picture.height()));
    bytes.insert(bytes.end(), picture.pixels().begin(), picture.pixels().end());
    std::error_code ec;
    // The error code is not looked at: if the folder is still missing, the write below fails and
    // reports it.
    std::filesystem::create_directories(m_folder, ec);
    std::string error;
    // The exchange lets just the first failing thread log.
    if (!write_file_atomically(entry_path(key), bytes, &error) && !m_warned.exchange(true))
        log_warning("picture cache: decoded pictures are not kept ({}); they are decoded at every start", error);
}

}  // namespace lacq
