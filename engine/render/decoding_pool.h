#pragma once
// The sprite library's decoding pool: the pictures waiting to be read and rasterised, the
// threads that decode them (Workers, engine/core/workers.h), and the results until the main
// thread takes them. Files and pixels only, never GL: the library (sprite_library.h) turns what
// comes out into textures.
//
// Order. Pictures go to the threads in the order they were queued, at once or once a whole
// frame has been on the screen since they were asked for (`later`): the main-thread queue
// hands those over at the start of the second frame after, so they take no time from the frame
// on its way. Without a queue attached they go at once.
//
// Waits. take() is the one place the main thread waits on a thread, and only for a picture a
// thread has in hand, for `longest_wait` at most; past that the thread is stuck and the picture
// is decoded where it is asked for. A picture still queued is decoded there at once.
//
// Without threads (a platform without them, or none would start) the same calls work: the
// upload task decodes a slice of the queue each frame, and take() decodes what it needs.
//
// The end. stop() drops what is queued and the threads take no more; the one in hand is
// finished, and the threads are joined when the pool goes. Every call is for the main thread
// unless it says otherwise.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/workers.h"
#include "engine/render/image.h"

struct SDL_PixelFormat;

namespace lacq {

class MainThreadQueue;
class PictureCache;

// A sprite's world size is its picture's own size at this many pixels a unit.
inline constexpr float kSpritePixelsPerUnit = 100.0f;
// Scales are counted in eighths; this one is a picture's own size.
inline constexpr int kOwnSizeEighths = 8;

// One picture to decode: its file, and the scale an SVG is rasterised at.
struct PictureJob {
    std::string name;
    std::string path;
    bool svg = true;
    int eighths = kOwnSizeEighths;
    const PictureCache* disk = nullptr;  // where the decoded picture is kept, if anywhere
};

struct DecodedPicture {
    std::optional<Image> image;
    std::string error;
    float pixels_per_unit = kSpritePixelsPerUnit;
};

// Reads and decodes the picture. Any thread.
DecodedPicture decode_picture(const PictureJob& job);
// The picture's size once decoded and its pixels a unit, from its file's header alone; nothing
// for a PNG or a drawing that does not say its size (they are decoded to know). Any thread.
std::optional<std::pair<Vec2, float>> size_before_decoding(const PictureJob& job);

class DecodingPool : public std::enable_shared_from_this<DecodingPool> {
    struct Key {
        explicit Key() = default;
    };

public:
    struct Options {
        int threads = 1;
        // How long take() waits for a thread decoding its picture before decoding it itself.
        std::chrono::milliseconds longest_wait = Workers::kMainThreadWait;
    };
    // Runs from the main-thread queue while decoded pictures wait: uploads those it gets to
    // before the deadline (one at least) and says how many.
    using Upload = std::function<size_t(std::chrono::steady_clock::time_point deadline)>;

    // Shared, because the tasks it puts in the main-thread queue hold it weakly.
    static std::shared_ptr<DecodingPool> create(Options options, Upload upload);
    DecodingPool(Key, Options options, Upload upload);
    ~DecodingPool();
    DecodingPool(const DecodingPool&) = delete;
    DecodingPool& operator=(const DecodingPool&) = delete;

    // The threads that started; 0 is the same-thread way.
    int threads() const { return m_worker_count; }
    // Runs on the thread that decoded the picture, with its name. Set while nothing is in flight.
    void set_decoded_observer(std::function<void(const std::string& name)> observer);

    // The queue uploads and the held pictures move through (the world's); null to detach.
    void attach_main_thread(MainThreadQueue* queue);
    // Queues the pictures (key and job), skipping keys already in the pool: for the threads at
    // once, or after a whole frame (`later`).
    void queue(std::vector<std::pair<std::string, PictureJob>> jobs, bool later);
    // The decoded picture for `key`: taken from the threads, waited for, or decoded here.
    DecodedPicture take(const std::string& key, const PictureJob& job);
    // The keys decoded and not taken yet, and one of them taken out with its job (none if it
    // was taken meanwhile).
    std::vector<std::string> decoded_keys() const;
    std::optional<std::pair<PictureJob, DecodedPicture>> take_decoded(const std::string& key);
    bool has_decoded() const;
    // Queued or being decoded (any thread).
    size_t in_flight() const;
    // Lets the held pictures go and waits until nothing is queued or being decoded, a minute at
    // most; without threads it decodes the queue itself. False when time ran out.
    bool wait_idle();
    // Drops every picture, queued, held or decoded; those being decoded are dropped as they come.
    void clear();
    // The threads take no more pictures.
    void stop();

private:
    enum class Stage { Queued, Decoding, Decoded };
    struct Pending {
        PictureJob job;
        Stage stage = Stage::Queued;
        DecodedPicture result;
    };

    void decode_task();
    void post_decodes_locked(size_t count);
    bool decode_next(std::unique_lock<std::mutex>& lock);
    void hand_to_threads_locked(std::deque<std::string>& keys);
    void release_held_locked();
    void next_frame_locked();
    void post_release_locked();
    void request_upload_locked();
    void upload_task();
    DecodedPicture decode_here(const PictureJob& job) const;

    Options m_options;
    Upload m_upload;
    std::function<void(const std::string&)> m_decoded;
    int m_worker_count = 0;

    // --- shared with the threads, under `m_mutex` -------------------------------------------
    mutable std::mutex m_mutex;
    std::condition_variable m_done;  // a picture was decoded
    // Keys; a key whose entry is gone or not queued is skipped. Each key handed in posts one
    // decoding task to the threads, which takes whichever queued key is first by then.
    std::deque<std::string> m_queue;
    // Queued keys the threads get later: asked for since the current frame began, and those
    // that go to the threads when the next one begins.
    std::deque<std::string> m_held, m_due;
    bool m_release_posted = false;
    std::unordered_map<std::string, Pending> m_pending;
    MainThreadQueue* m_main_queue = nullptr;
    bool m_upload_posted = false;
    bool m_stop = false;
    // SDL keeps one shared, counted record per pixel format; holding the decoders' one for the
    // pool's life spares the threads creating and freeing it for every picture.
    std::unique_ptr<SDL_PixelFormat, void (*)(SDL_PixelFormat*)> m_format;

    // Last, so that what their tasks use outlives them (they are stopped first all the same).
    std::optional<Workers> m_workers;
};

}  // namespace lacq
