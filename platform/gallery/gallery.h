#pragma once
// Saving the player's pictures into the user's pictures folder, each album a folder of its own
// under it. The game asks and never waits: save_image() and save_png() queue the save for the
// gallery's one worker thread and return at once. Each save leaves one log line (where the
// picture went, or which file failed and why) and, when the caller gives one, calls its `done`
// with the outcome, on the worker thread (hand it to the main thread to show it).
//
// A save never replaces a picture already in the album: "My Art.png" is followed by
// "My Art 2.png", "My Art 3.png" and so on, each written whole beside its final name and then
// linked into place, so the album never holds a half-written file, even after a full disk or
// a crash. The worker only reads the source and writes the album; it touches no scene object
// and no preference store. Destroying the gallery finishes every queued save first, so a quit
// right after "save to gallery" still leaves the picture.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/workers.h"
#include "platform/gallery/gallery_settings.h"

namespace lacq::platform {

// How one save went.
struct GallerySaveResult {
    bool ok = false;
    std::string saved_path;  // the picture in the album, when ok
    // When not ok: why, in a few plain words a player can read ("the disk is full").
    std::string reason;
};
// Called once per save, on the gallery's worker thread (or the caller's, without a worker).
using GalleryDone = std::function<void(const GallerySaveResult&)>;

class Gallery {
public:
    explicit Gallery(GallerySettings settings);
    ~Gallery();  // finishes every queued save, then joins its worker
    Gallery(const Gallery&) = delete;
    Gallery& operator=(const Gallery&) = delete;

    // Copies an existing image file into <pictures>/<album>/<file_name><ext of source>, on the
    // worker thread; returns at once. The album folder (and the pictures folder) is made when
    // missing. `album` and `file_name` must be plain names: not empty, not "." or "..", without
    // '/' or NUL.
    void save_image(std::string source_path, std::string album, std::string file_name, GalleryDone done = {});
    // Writes PNG bytes made in memory into <pictures>/<album>/<file_name>.png the same way.
    void save_png(std::vector<uint8_t> png, std::string album, std::string file_name, GalleryDone done = {});
    // Until every queued save has finished (tests, shutdown), for at most `limit`; false when
    // time ran out. Any thread but the worker.
    bool wait_idle(std::chrono::milliseconds limit = std::chrono::seconds(30));
    // The folder that saves go under; empty when none could be found (no settings value and no
    // home folder), in which case every save fails with a log line.
    std::string pictures_folder() const { return m_pictures; }

private:
    struct Job {
        std::string source_path;     // a file to copy, or empty with `bytes` given
        std::vector<uint8_t> bytes;  // a PNG made in memory
        std::string album;
        std::string file_name;
        GalleryDone done;
    };
    void queue(Job job);
    void save(const Job& job) const;
    GallerySaveResult save_one(const Job& job) const;

    const std::string m_pictures;
    // Last, so what its thread uses exists for its whole life.
    Workers m_worker;
};

}  // namespace lacq::platform
