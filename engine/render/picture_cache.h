#pragma once
// Decoded pictures kept on disk between launches, so the first scene's drawings are not
// rasterised again at every start. An entry is keyed by the drawing's file (its path and a
// fingerprint of its bytes, so an edited drawing is simply a new entry) and the size it is
// decoded at (which follows the screen's scale); it holds the raw RGBA texels. Entries are
// written whole through a temporary file and a rename, and one that is damaged, foreign or
// of another key is ignored and written again, so deleting the folder is always safe.
// Thread-safe: the decoding threads use it side by side.

#include <atomic>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "engine/render/image.h"

namespace lacq {

class PictureCache {
public:
    // Entries live in `folder`, made when first written; empty: nothing is kept.
    explicit PictureCache(std::string folder) : m_folder(std::move(folder)) {}

    bool enabled() const { return !m_folder.empty(); }
    // The picture of the file at `path`, whose bytes are `file`, decoded at width x height.
    std::optional<Image> find(const std::string& path, std::span<const uint8_t> file, int width, int height) const;
    void store(const std::string& path, std::span<const uint8_t> file, const Image& picture) const;

private:
    std::string entry_path(const std::string& key) const;

    std::string m_folder;
    mutable std::atomic<bool> m_warned{false};  // one line for a folder that cannot be written
};

}  // namespace lacq
