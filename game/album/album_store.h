#pragma once
// The player's album: every keepsake saved with SAVE is also kept in the data folder, under
// album/, beside a small index (index.json: each picture's file, the time it was saved and the
// play count it was made at). The player's pictures folder is never touched here.
//
// Every write is whole or nothing (a picture is never overwritten, the index is replaced
// atomically). The index can always be made again from the pictures: their names carry the
// time and the play count ("2026-12-25_124500_p3.png"), so a damaged index is rebuilt from the
// files with one log line, and a picture the index names that is gone is left out with one.
//
// Thumbnails are cached beside the pictures (album/thumbs/), made on first need; they may be
// deleted at any time. Any thread may use a store, but one at a time.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/render/image.h"

namespace lacq::game {

struct AlbumEntry {
    std::string file;    // the picture's name in the album folder
    int64_t saved = 0;   // seconds since 1970, UTC
    int plays = 0;       // "playingvalue" when it was saved

    bool operator==(const AlbumEntry&) const = default;
};

class AlbumStore {
public:
    static constexpr int ThumbWidth = 216;
    static constexpr int ThumbHeight = 384;

    // `data_folder` is the game's data folder; the album is its album/ folder.
    explicit AlbumStore(const std::string& data_folder);

    // The pictures, newest first. A damaged or missing index is rebuilt from the files and
    // written again; a picture that is gone is left out, and the index is written without it.
    std::vector<AlbumEntry> entries();
    // Keeps `png` as a new picture and adds it to the index; the entry, or nothing with `error`.
    std::optional<AlbumEntry> add(std::span<const uint8_t> png, int plays, int64_t saved_at,
                                  std::string* error = nullptr);
    // Deletes the picture, its thumbnail and its line of the index.
    bool remove(const std::string& file, std::string* error = nullptr);

    std::string picture_path(const std::string& file) const;
    std::string thumb_path(const std::string& file) const;
    const std::string& folder() const { return m_folder; }

    // The picture's thumbnail: the cached one, else made from the picture and cached. Nothing
    // (with `error`) when the picture cannot be read.
    std::optional<Image> thumbnail(const AlbumEntry& entry, std::string* error = nullptr) const;
    // The picture whole (PNG only).
    std::optional<Image> picture(const AlbumEntry& entry, std::string* error = nullptr) const;

    // A box-filtered copy of `image` fitted into width x height (aspect kept, centred on a
    // transparent margin).
    static Image scaled_to_fit(const Image& image, int width, int height);
    // "25 Dec 2026, 12:45" in local time.
    static std::string date_text(int64_t saved_at);

private:
    bool write_index(const std::vector<AlbumEntry>& entries, std::string* error);
    std::optional<std::vector<AlbumEntry>> read_index() const;
    std::vector<AlbumEntry> rebuild_from_files() const;

    std::string m_folder;
};

}  // namespace lacq::game
