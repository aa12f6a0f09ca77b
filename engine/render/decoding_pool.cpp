#include "engine/render/decoding_pool.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <numeric>

#include <SDL.h>

#include "engine/core/log.h"
#include "engine/core/main_thread_queue.h"
#include "engine/render/picture_cache.h"

namespace lacq {
namespace {

// Without threads, the upload task decodes queued pictures for about this long a frame.
constexpr std::chrono::milliseconds kSameThreadSlice{6};
// The upload task uploads decoded pictures for about this long a frame, so a warm-up running
// behind a scene never stalls one of its frames for long.
constexpr std::chrono::milliseconds kUploadSlice{4};

std::optional<std::vector<uint8_t>> read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return bytes;
}

// The exact scale at or just above the asked one that gives whole texels on both sides, so the
// texture keeps the picture's proportions and its world size stays exact.
std::pair<int, int> texels_at(Vec2 own, int eighths) {
    int w = std::max(1, static_cast<int>(std::lround(own.x)));
    int h = std::max(1, static_cast<int>(std::lround(own.y)));
    int g = std::gcd(w, h);
    int steps = (eighths * g + 7) / 8;  // the scale is steps / g
    int tw = w / g * steps, th = h / g * steps;
    if (static_cast<float>(steps) / static_cast<float>(g) > static_cast<float>(eighths) / 8.0f * 1.25f) {
        // Sides with no useful common factor: the nearest whole texels.
        tw = std::max(1, static_cast<int>(std::lround(static_cast<float>(w) * static_cast<float>(eighths) / 8.0f)));
        th = std::max(1, static_cast<int>(std::lround(static_cast<float>(h) * static_cast<float>(eighths) / 8.0f)));
    }
    return {tw, th};
}

}  // namespace

DecodedPicture decode_picture(const PictureJob& job) {
    DecodedPicture out;
    std::optional<std::vector<uint8_t>> bytes = read_file(job.path);
    if (!bytes) {
        out.error = "no such file, or it cannot be read";
        return out;
    }
    if (!job.svg) {
        out.image = Image::decode_png(*bytes, &out.error);
        return out;
    }
    std::optional<Vec2> own = Image::svg_size(*bytes);
    if (!own) {
        // No size to scale from: its own size, whatever it is.
        out.image = Image::decode_svg(*bytes, 0, 0, &out.error);
        return out;
    }
    auto [tw, th] = texels_at(*own, job.eighths);
    if (job.disk) out.image = job.disk->find(job.path, *bytes, tw, th);
    if (!out.image) {
        out.image = Image::decode_svg(*bytes, tw, th, &out.error);
        if (out.image && job.disk) job.disk->store(job.path, *bytes, *out.image);
    }
    if (out.image) out.pixels_per_unit = kSpritePixelsPerUnit * static_cast<float>(out.image->width()) / own->x;
    return out;
}

std::optional<std::pair<Vec2, float>> size_before_decoding(const PictureJob& job) {
    if (!job.svg) return std::nullopt;
    std::optional<std::vector<uint8_t>> bytes = read_file(job.path);
    if (!bytes) return std::nullopt;
    std::optional<Vec2> own = Image::svg_size(*bytes);
    if (!own) return std::nullopt;
    auto [tw, th] = texels_at(*own, job.eighths);
    return std::pair{Vec2{static_cast<float>(tw), static_cast<float>(th)}, kSpritePixelsPerUnit * static_cast<float>(tw) / own->x};
}

std::shared_ptr<DecodingPool> DecodingPool::create(Options options, Upload upload) {
    return std::make_shared<DecodingPool>(Key{}, options, std::move(upload));
}

DecodingPool::DecodingPool(Key, Options options, Upload upload)
    : m_options(options),
      m_upload(std::move(upload)),
      m_format(SDL_AllocFormat(SDL_PIXELFORMAT_RGBA32), SDL_FreeFormat) {
    // Without threads (the browser) Workers starts none: decoded on the same-thread way, a slice a frame.
    m_workers.emplace(Workers::Options{"sprite decoding", options.threads, {}, {}});
    m_worker_count = m_workers->threads();
}

DecodingPool::~DecodingPool() {
    stop();
    {
        std::lock_guard lock(m_mutex);
        m_main_queue = nullptr;
    }
    m_workers.reset();
}

void DecodingPool::set_decoded_observer(std::function<void(const std::string&)> observer) {
    m_decoded = std::move(observer);
}

void DecodingPool::stop() {
    std::lock_guard lock(m_mutex);
    m_stop = true;
    m_queue.clear();
    m_held.clear();
    m_due.clear();
    // What is still queued is not decoded: each task sees the stop and returns, while the one
    // in hand is finished; the threads are joined when the pool goes.
}

void DecodingPool::clear() {
    std::lock_guard lock(m_mutex);
    m_queue.clear();
    m_held.clear();
    m_due.clear();
    // Those being decoded go too; their results are dropped as they come (decode_next()).
    m_pending.clear();
}

void DecodingPool::decode_task() {
    std::unique_lock lock(m_mutex);
    if (m_stop) return;
    if (decode_next(lock) && m_worker_count > 0) request_upload_locked();
}

void DecodingPool::post_decodes_locked(size_t count) {
    for (size_t i = 0; i < count; ++i) m_workers->post([this] { decode_task(); });
    if (m_worker_count == 0) request_upload_locked();
}

DecodedPicture DecodingPool::decode_here(const PictureJob& job) const {
    DecodedPicture result = decode_picture(job);
    if (m_decoded) m_decoded(job.name);
    return result;
}

// Takes the next queued picture, decodes it with the lock released and files the result; false
// when nothing queued was left to decode. Called and returns with the lock held.
bool DecodingPool::decode_next(std::unique_lock<std::mutex>& lock) {
    while (!m_queue.empty()) {
        std::string key = std::move(m_queue.front());
        m_queue.pop_front();
        auto it = m_pending.find(key);
        if (it == m_pending.end() || it->second.stage != Stage::Queued) continue;
        it->second.stage = Stage::Decoding;
        PictureJob job = it->second.job;
        lock.unlock();
        DecodedPicture result = decode_here(job);
        lock.lock();
        // Only the main thread removes entries. One that it let go of while this was decoding
        // (its wait ran out, clear()) takes the result no more; one made for the same key since
        // names the same picture at the same scale, and takes it.
        it = m_pending.find(key);
        if (it != m_pending.end()) {
            it->second.result = std::move(result);
            it->second.stage = Stage::Decoded;
        }
        m_done.notify_all();
        return true;
    }
    return false;
}

void DecodingPool::hand_to_threads_locked(std::deque<std::string>& keys) {
    if (keys.empty()) return;
    size_t count = keys.size();
    std::move(keys.begin(), keys.end(), std::back_inserter(m_queue));
    keys.clear();
    post_decodes_locked(count);
}

// Every held picture goes to the threads now.
void DecodingPool::release_held_locked() {
    hand_to_threads_locked(m_due);
    hand_to_threads_locked(m_held);
}

// At the start of a frame: those due go to the threads, those asked for during the last frame
// (or the scene build after it) become due, so each waits out one whole frame.
void DecodingPool::next_frame_locked() {
    m_release_posted = false;
    hand_to_threads_locked(m_due);
    m_due.swap(m_held);
    post_release_locked();
}

// The held pictures move on at the start of the next frame, or go now without a queue.
void DecodingPool::post_release_locked() {
    if ((m_held.empty() && m_due.empty()) || m_release_posted) return;
    if (!m_main_queue) {
        release_held_locked();
        return;
    }
    m_release_posted = true;
    m_main_queue->post([weak = weak_from_this()] {
        if (auto pool = weak.lock()) {
            std::lock_guard lock(pool->m_mutex);
            pool->next_frame_locked();
        }
    });
}

// One upload task in the main-thread queue at a time; it takes whatever is decoded by then.
void DecodingPool::request_upload_locked() {
    if (!m_main_queue || m_upload_posted) return;
    m_upload_posted = true;
    m_main_queue->post([weak = weak_from_this()] {
        if (auto pool = weak.lock()) pool->upload_task();
    });
}

void DecodingPool::upload_task() {
    {
        std::lock_guard lock(m_mutex);
        m_upload_posted = false;
    }
    // The same-thread way: a slice of this frame decodes queued pictures.
    if (m_worker_count == 0) m_workers->run_here(std::chrono::steady_clock::now() + kSameThreadSlice);
    bool more = m_upload(std::chrono::steady_clock::now() + kUploadSlice) > 0 && has_decoded();
    bool queued = m_worker_count == 0 && m_workers->pending() > 0;
    std::lock_guard lock(m_mutex);
    if (more || queued) request_upload_locked();
}

void DecodingPool::attach_main_thread(MainThreadQueue* queue) {
    std::lock_guard lock(m_mutex);
    m_main_queue = queue;
    m_upload_posted = false;
    // A release posted to the old queue is gone with it: no frame to wait behind, or a new one.
    m_release_posted = false;
    post_release_locked();
    if (!queue) return;
    bool waiting = m_worker_count == 0 ? m_workers->pending() > 0 : false;
    for (const auto& [key, p] : m_pending) waiting = waiting || p.stage == Stage::Decoded;
    if (waiting) request_upload_locked();
}

void DecodingPool::queue(std::vector<std::pair<std::string, PictureJob>> jobs, bool later) {
    std::lock_guard lock(m_mutex);
    std::deque<std::string>& into = later ? m_held : m_queue;
    size_t added = 0;
    for (auto& [key, job] : jobs) {
        if (m_pending.count(key)) continue;
        m_pending.emplace(key, Pending{std::move(job), Stage::Queued, {}});
        into.push_back(key);
        ++added;
    }
    if (later) post_release_locked();
    else if (added > 0) post_decodes_locked(added);
}

DecodedPicture DecodingPool::take(const std::string& key, const PictureJob& job) {
    std::unique_lock lock(m_mutex);
    // Drops the entry (its queue entry is then skipped, a thread's late result dropped) and
    // decodes the picture on this thread.
    auto here = [&](auto entry) {
        if (entry != m_pending.end()) m_pending.erase(entry);
        lock.unlock();
        return decode_here(job);
    };
    auto it = m_pending.find(key);
    if (it == m_pending.end() || it->second.stage == Stage::Queued) return here(it);
    // Being decoded: its thread is waited for, for a while. A thread later than that is stuck;
    // the picture is decoded here and the late result goes (see decode_next()).
    bool ready = m_done.wait_for(lock, m_options.longest_wait, [&] {
        auto i = m_pending.find(key);
        return i == m_pending.end() || i->second.stage == Stage::Decoded;
    });
    it = m_pending.find(key);
    if (!ready || it == m_pending.end()) {
        log_warning("Sprite '{}': its decoding thread is late; decoding it here", job.name);
        return here(it);
    }
    DecodedPicture result = std::move(it->second.result);
    m_pending.erase(it);
    return result;
}

std::vector<std::string> DecodingPool::decoded_keys() const {
    std::vector<std::string> keys;
    std::lock_guard lock(m_mutex);
    for (const auto& [key, p] : m_pending)
        if (p.stage == Stage::Decoded) keys.push_back(key);
    return keys;
}

std::optional<std::pair<PictureJob, DecodedPicture>> DecodingPool::take_decoded(const std::string& key) {
    std::lock_guard lock(m_mutex);
    auto it = m_pending.find(key);
    if (it == m_pending.end() || it->second.stage != Stage::Decoded) return std::nullopt;
    std::pair<PictureJob, DecodedPicture> out{std::move(it->second.job), std::move(it->second.result)};
    m_pending.erase(it);
    return out;
}

bool DecodingPool::has_decoded() const {
    std::lock_guard lock(m_mutex);
    return std::any_of(m_pending.begin(), m_pending.end(), [](const auto& p) { return p.second.stage == Stage::Decoded; });
}

size_t DecodingPool::in_flight() const {
    std::lock_guard lock(m_mutex);
    size_t n = 0;
    for (const auto& [key, p] : m_pending)
        if (p.stage != Stage::Decoded) ++n;
    return n;
}

bool DecodingPool::wait_idle() {
    {
        std::lock_guard lock(m_mutex);
        release_held_locked();
    }
    // Without threads the queue is decoded here.
    if (m_workers->wait_idle(std::chrono::minutes(1))) return true;
    log_warning("Sprites: still decoding after a minute");
    return false;
}

}  // namespace lacq
