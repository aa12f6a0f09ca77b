/*
 * Keeps finished pictures as PNG files in one folder, with a JSON index beside them, and hands
 * them back whole or as cached thumbnails. entries() reads the index, falls back to the file names
 * when the index is unusable, drops lines whose picture is gone and sorts the rest. add and remove
 * start from that list and write the whole index again, so no list stays in memory. add writes the
 * picture before the index and remove writes the index before deleting, so stopping in between
 * leaves a picture without a line, not the reverse.
 */
#include "game/album/album_store.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "engine/core/file_write.h"
#include "engine/core/log.h"
#include "engine/core/web.h"

namespace lacq::game {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr const char* kIndex = "index.json";

// A file that cannot be opened gives nothing, while an empty file gives an empty vector, which the
// callers leave to the JSON or PNG reader to turn down.
std::optional<std::vector<uint8_t>> read_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The name a picture saved at `t` after `plays` makeovers gets: sortable, and enough to rebuild
// its index line from.
std::string picture_name(int64_t t, int plays, int copy) {
    // The stamp is in UTC because entry_from_name turns it back with timegm; local time here would
    // shift rebuilt entries by the zone's offset.
    std::time_t tt = static_cast<std::time_t>(t);
    std::tm utc{};
    gmtime_r(&tt, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d_%H%M%S", &utc);
    // Time 0 after 3 plays gives "1970-01-01_000000_p3.png", and copy 2 of the same second gives
    // "1970-01-01_000000_p3_2.png".
    std::string name = std::string(stamp) + "_p" + std::to_string(plays);
    if (copy > 0) name += "_" + std::to_string(copy);
    return name + ".png";
}

// The entry a picture's name describes, or nothing for a name the album did not give.
std::optional<AlbumEntry> entry_from_name(const std::string& file) {
    int y, mo, d, h, mi, s, plays, n = 0;
    // %n is not counted in sscanf's result, so a full match is 7; n then holds the offset just
    // past the play count, where the rest of the name begins.
    if (std::sscanf(file.c_str(), "%4d-%2d-%2d_%2d%2d%2d_p%d%n", &y, &mo, &d, &h, &mi, &s, &plays, &n) != 7)
        return std::nullopt;
    std::string rest = file.substr(static_cast<size_t>(n));
    // For a name ending in "_p3_2.png" the rest is "_2.png", six characters, and passes; "_.png"
    // has five and fails because nothing stands between the underscore and the extension.
    if (rest != ".png" && !(rest.size() > 5 && rest[0] == '_' && rest.ends_with(".png"))) return std::nullopt;
    std::tm utc{};
    utc.tm_year = y - 1900;
    utc.tm_mon = mo - 1;
    utc.tm_mday = d;
    utc.tm_hour = h;
    utc.tm_min = mi;
    utc.tm_sec = s;
    return AlbumEntry{file, static_cast<int64_t>(timegm(&utc)), plays};
}

// Pictures of the same second are ordered by name, descending, so the order does not depend on how
// the folder was listed: "_p3_1.png" comes before "_p3.png", since '_' sorts above '.'.
void newest_first(std::vector<AlbumEntry>& entries) {
    std::stable_sort(entries.begin(), entries.end(), [](const AlbumEntry& a, const AlbumEntry& b) {
        return a.saved != b.saved ? a.saved > b.saved : a.file > b.file;
    });
}

}  // namespace

AlbumStore::AlbumStore(const std::string& data_folder) : m_folder((fs::path(data_folder) / "album").string()) {}

std::string AlbumStore::picture_path(const std::string& file) const { return (fs::path(m_folder) / file).string(); }

std::string AlbumStore::thumb_path(const std::string& file) const {
    return (fs::path(m_folder) / "thumbs" / file).string();
}

// One malformed line rejects the whole index instead of being skipped, so that entries() rebuilds
// it from the files and no picture is lost silently.
std::optional<std::vector<AlbumEntry>> AlbumStore::read_index() const {
    std::optional<std::vector<uint8_t>> bytes = read_bytes(picture_path(kIndex));
    if (!bytes) return std::nullopt;
    // The last argument turns exceptions off: broken text comes back as a discarded value, which
    // the next test catches.
    json doc = json::parse(bytes->begin(), bytes->end(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object() || !doc.contains("pictures") || !doc["pictures"].is_array())
        return std::nullopt;
    std::vector<AlbumEntry> out;
    for (const json& p : doc["pictures"]) {
        if (!p.is_object() || !p.contains("file") || !p["file"].is_string() || !p.contains("saved") ||
            !p["saved"].is_number_integer() || !p.contains("plays") || !p["plays"].is_number_integer())
            return std::nullopt;
        std::string file = p["file"].get<std::string>();
        // Only a plain name of this folder: the index never reaches outside it.
        if (file.empty() || file.find('/') != std::string::npos || file.find('\\') != std::string::npos ||
            file[0] == '.' || !file.ends_with(".png"))
            return std::nullopt;
        // Read as 64 bits and range-checked before it is narrowed to int, so a huge number cannot
        // wrap into a plausible count.
        int64_t plays = p["plays"].get<int64_t>();
        if (plays < 0 || plays > 1'000'000) return std::nullopt;
        out.push_back({file, p["saved"].get<int64_t>(), static_cast<int>(plays)});
    }
    return out;
}

std::vector<AlbumEntry> AlbumStore::rebuild_from_files() const {
    std::vector<AlbumEntry> out;
    std::error_code ec;
    // The listing does not go into subfolders, so cached thumbnails are not taken for pictures. A
    // folder that cannot be opened sets ec and gives an empty list.
    for (const fs::directory_entry& e : fs::directory_iterator(m_folder, ec)) {
        if (!e.is_regular_file(ec)) continue;
        std::string name = e.path().filename().string();
        if (std::optional<AlbumEntry> entry = entry_from_name(name)) out.push_back(*entry);
    }
    return out;
}

bool AlbumStore::write_index(const std::vector<AlbumEntry>& entries, std::string* error) {
    json pictures = json::array();
    for (const AlbumEntry& e : entries) pictures.push_back({{"file", e.file}, {"saved", e.saved}, {"plays", e.plays}});
    std::string text = json{{"version", 1}, {"pictures", pictures}}.dump(1) + "\n";
    std::error_code ec;
    fs::create_directories(m_folder, ec);
    return write_file_atomically(picture_path(kIndex),
                                 {reinterpret_cast<const uint8_t*>(text.data()), text.size()}, error);
}

std::vector<AlbumEntry> AlbumStore::entries() {
    std::error_code ec;
    if (!fs::exists(m_folder, ec)) return {};
    std::optional<std::vector<AlbumEntry>> index = read_index();
    bool rewrite = false;
    if (!index) {
        std::vector<AlbumEntry> rebuilt = rebuild_from_files();
        // No index and no pictures is an album never used, not a damaged one.
        if (rebuilt.empty() && !fs::exists(picture_path(kIndex), ec)) return {};
        log_warning("Album: the index in {} is damaged or missing; made again from its {} pictures", m_folder,
                    rebuilt.size());
        index = std::move(rebuilt);
        rewrite = true;
    }
    std::vector<AlbumEntry> kept;
    // A kept entry is moved out of the index list; the other branch leaves it whole, since the
    // warning still needs its name.
    for (AlbumEntry& e : *index) {
        if (fs::is_regular_file(picture_path(e.file), ec)) {
            kept.push_back(std::move(e));
        } else {
            log_warning("Album: '{}' is in the index but not in {}; left out", e.file, m_folder);
            rewrite = true;
        }
    }
    newest_first(kept);
    std::string error;
    // A failed repair is only logged: the caller still gets the right list, and the next call
    // finds the same damage and tries again.
    if (rewrite && !write_index(kept, &error)) log_error("Album: the index cannot be written ({})", error);
    return kept;
}

std::optional<AlbumEntry> AlbumStore::add(std::span<const uint8_t> png, int plays, int64_t saved_at,
                                          std::string* error) {
    // Read before the picture is written: if the index has to be rebuilt from the files, the new
    // picture is not among them yet and cannot be listed twice.
    std::vector<AlbumEntry> all = entries();
    std::error_code ec;
    fs::create_directories(m_folder, ec);
    if (ec) {
        if (error) *error = "cannot make " + m_folder + ": " + ec.message();
        return std::nullopt;
    }
    for (int copy = 0; copy < 100; ++copy) {
        AlbumEntry entry{picture_name(saved_at, plays, copy), saved_at, plays};
        bool exists = false;
        if (write_new_file_atomically(picture_path(entry.file), png, &exists, error)) {
            all.push_back(entry);
            newest_first(all);
            if (!write_index(all, error)) return std::nullopt;
            // The page's data folder lives in IndexedDB: the album is copied there now.
            web::storage_written();
            return entry;
        }
        // Only a taken name is worth another try with the next copy number. With any other failure
        // the loop stops and the writer's error stands.
        if (!exists) return std::nullopt;
    }
    if (error) *error = "too many pictures saved in the same second";
    return std::nullopt;
}

bool AlbumStore::remove(const std::string& file, std::string* error) {
    std::vector<AlbumEntry> all = entries();
    // Deletion goes through the list, so a name the album does not hold is refused before any path
    // is made from it.
    auto it = std::find_if(all.begin(), all.end(), [&](const AlbumEntry& e) { return e.file == file; });
    if (it == all.end()) {
        if (error) *error = "'" + file + "' is not in the album";
        return false;
    }
    all.erase(it);
    // The index first: a picture left behind by a failed delete is found again, never a line
    // without its picture.
    if (!write_index(all, error)) return false;
    std::error_code ec;
    fs::remove(picture_path(file), ec);
    fs::remove(thumb_path(file), ec);
    // The removed files go from the page's IndexedDB copy too.
    web::storage_written();
    return true;
}

std::optional<Image> AlbumStore::picture(const AlbumEntry& entry, std::string* error) const {
    std::optional<std::vector<uint8_t>> bytes = read_bytes(picture_path(entry.file));
    if (!bytes) {
        if (error) *error = "cannot read " + picture_path(entry.file);
        return std::nullopt;
    }
    return Image::decode_png(*bytes, error);
}

std::optional<Image> AlbumStore::thumbnail(const AlbumEntry& entry, std::string* error) const {
    const std::string cached = thumb_path(entry.file);
    // A cached file counts only if it decodes and has exactly the current thumbnail size, so
    // changing ThumbWidth or ThumbHeight makes old ones be replaced as they are asked for.
    if (std::optional<std::vector<uint8_t>> bytes = read_bytes(cached))
        if (std::optional<Image> thumb = Image::decode_png(*bytes))
            if (thumb->width() == ThumbWidth && thumb->height() == ThumbHeight) return thumb;
    std::optional<Image> full = picture(entry, error);
    if (!full) return std::nullopt;
    Image thumb = scaled_to_fit(*full, ThumbWidth, ThumbHeight);
    std::error_code ec;
    fs::create_directories(fs::path(cached).parent_path(), ec);
    // A thumbnail that cannot be cached is made again next time; nothing is lost.
    std::vector<uint8_t> png = thumb.encode_png();
    std::string ignored;
    if (!png.empty()) write_file_atomically(cached, png, &ignored);
    return thumb;
}

Image AlbumStore::scaled_to_fit(const Image& image, int width, int height) {
    Image out(width, height);
    if (image.empty() || width <= 0 || height <= 0) return out;
    // The smaller ratio wins so that both sides fit: a 1000 x 1000 image into 216 x 384 scales by
    // 0.216 to 216 x 216 and starts at y0 = 84.
    double scale = std::min(static_cast<double>(width) / image.width(), static_cast<double>(height) / image.height());
    int w = std::max(1, static_cast<int>(image.width() * scale + 0.5));
    int h = std::max(1, static_cast<int>(image.height() * scale + 0.5));
    int x0 = (width - w) / 2, y0 = (height - h) / 2;
    const std::vector<uint8_t>& src = image.pixels();
    for (int y = 0; y < h; ++y) {
        int sy0 = static_cast<int>(static_cast<int64_t>(y) * image.height() / h);
        // Each output row averages the source rows from sy0 up to, not including, sy1. When
        // enlarging, the two can be equal, and the + 1 keeps at least one row, so n below is never
        // 0. The products are 64-bit to avoid overflow.
        int sy1 = std::max(sy0 + 1, static_cast<int>(static_cast<int64_t>(y + 1) * image.height() / h));
        for (int x = 0; x < w; ++x) {
            int sx0 = static_cast<int>(static_cast<int64_t>(x) * image.width() / w);
            int sx1 = std::max(sx0 + 1, static_cast<int>(static_cast<int64_t>(x + 1) * image.width() / w));
            uint32_t sum[4] = {0, 0, 0, 0};
            for (int sy = sy0; sy < sy1; ++sy) {
                const uint8_t* row = src.data() + (static_cast<size_t>(sy) * image.width() + sx0) * 4;
                for (int sx = sx0; sx < sx1; ++sx, row += 4)
                    for (int c = 0; c < 4; ++c) sum[c] += row[c];
            }
            uint32_t n = static_cast<uint32_t>((sy1 - sy0) * (sx1 - sx0));
            out.set_pixel(x0 + x, y0 + y,
                          {static_cast<uint8_t>(sum[0] / n), static_cast<uint8_t>(sum[1] / n),
                           static_cast<uint8_t>(sum[2] / n), static_cast<uint8_t>(sum[3] / n)});
        }
    }
    return out;
}

std::string AlbumStore::date_text(int64_t saved_at) {
    // The names on disk use UTC, but the player reads the time on their own clock.
    std::time_t tt = static_cast<std::time_t>(saved_at);
    std::tm local{};
    localtime_r(&tt, &local);
    char text[48];
    std::strftime(text, sizeof text, "%d %b %Y, %H:%M", &local);
    return text;
}

}  // namespace lacq::game
