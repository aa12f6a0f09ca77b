#include "engine/render/sprite_library.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <numeric>
#include <optional>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <unordered_set>

#ifdef __linux__
#include <sched.h>
#endif

#include <SDL.h>

#include "engine/core/log.h"
#include "engine/core/main_thread_queue.h"
#include "engine/core/workers.h"
#include "engine/render/image.h"
#include "engine/render/picture_cache.h"
#include "engine/render/texture.h"

namespace lacq {
namespace {

namespace fs = std::filesystem;

constexpr float kPixelsPerUnit = 100.0f;
constexpr int kMinEighths = 1, kMaxEighths = 32, kOwnSize = 8;
// Without workers, the main-thread queue decodes warmed pictures for about this long a frame.
constexpr std::chrono::milliseconds kSameThreadSlice{6};
// The queue's task uploads warmed pictures for about this long a frame, so a warm-up running
// behind a scene never stalls one of its frames for long.
constexpr std::chrono::milliseconds kUploadSlice{4};

int eighths_of(float scale) {
    if (!std::isfinite(scale) || scale <= 0) return kOwnSize;
    // A hair below the next eighth still counts as that eighth (0.5 is 4, not 5).
    int e = static_cast<int>(std::ceil(scale * 8.0f - 1e-3f));
    return std::clamp(e, kMinEighths, kMaxEighths);
}

std::string key_of(const std::string& name, int eighths) { return name + "@" + std::to_string(eighths); }

// A name is a path under the sprites folder, never a way out of it.
bool safe_name(const std::string& name) {
    return !name.empty() && name.find("..") == std::string::npos && name[0] != '/' &&
           name.find('\\') == std::string::npos && name.find('\0') == std::string::npos;
}

int available_processors() {
#ifdef __linux__
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) == 0) return std::max(1, CPU_COUNT(&set));
#endif
    return std::max(1u, std::thread::hardware_concurrency());
}

struct Job {
    std::string name;
    std::string path;
    bool svg = true;
    int eighths = kOwnSize;
    const PictureCache* disk = nullptr;  // where the decoded picture is kept, if anywhere
};

struct Decoded {
    std::optional<Image> image;
    std::string error;
    float pixels_per_unit = kPixelsPerUnit;
};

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

// Files and pixels only: any thread.
Decoded decode(const Job& job) {
    Decoded out;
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
    if (out.image) out.pixels_per_unit = kPixelsPerUnit * static_cast<float>(out.image->width()) / own->x;
    return out;
}

// The picture's size once decoded and its pixels a unit, from its file's header alone; nothing
// for a PNG or a drawing that does not say its size (they are decoded to know).
std::optional<std::pair<Vec2, float>> size_before_decoding(const Job& job) {
    if (!job.svg) return std::nullopt;
    std::optional<std::vector<uint8_t>> bytes = read_file(job.path);
    if (!bytes) return std::nullopt;
    std::optional<Vec2> own = Image::svg_size(*bytes);
    if (!own) return std::nullopt;
    auto [tw, th] = texels_at(*own, job.eighths);
    return std::pair{Vec2{static_cast<float>(tw), static_cast<float>(th)}, kPixelsPerUnit * static_cast<float>(tw) / own->x};
}

}  // namespace

struct SpriteLibrary::State {
    std::string folder;
    Options options;
    std::thread::id main_thread = std::this_thread::get_id();
    std::weak_ptr<State> self;
    int worker_count = 0;

    // --- the main thread's ------------------------------------------------------------------
    struct Picture {
        std::shared_ptr<Texture> texture;
        float pixels_per_unit = kPixelsPerUnit;
        int eighths = kOwnSize;
    };
    std::unordered_map<std::string, Picture> cache;                      // by key_of(name, eighths)
    std::unordered_map<std::string, std::shared_ptr<Texture>> failed;    // by name: the placeholder
    int screen_eighths = kOwnSize;
    Observer observer;
    std::unique_ptr<PictureCache> disk;
    std::unordered_set<std::string> kept_on_disk;

    // --- shared with the workers, under `mutex` ---------------------------------------------
    enum class Stage { Queued, Decoding, Decoded };
    struct Pending {
        Job job;
        Stage stage = Stage::Queued;
        Decoded result;
    };
    mutable std::mutex mutex;
    std::condition_variable done;  // a job was decoded
    // Keys; a key whose entry is gone or not queued is skipped. Each key handed in posts one
    // decoding task to the workers, which takes whichever queued key is first by then.
    std::deque<std::string> queue;
    // Queued keys the threads get later (When::Later): asked for since the current frame
    // began, and those that go to the threads when the next one begins.
    std::deque<std::string> held, due;
    bool release_posted = false;
    std::unordered_map<std::string, Pending> pending;
    MainThreadQueue* main_queue = nullptr;
    bool upload_posted = false;
    bool stop = false;
    // SDL keeps one shared, counted record per pixel format; holding the decoders' one for the
    // library's life spares the threads creating and freeing it for every picture.
    std::unique_ptr<SDL_PixelFormat, void (*)(SDL_PixelFormat*)> format{SDL_AllocFormat(SDL_PIXELFORMAT_RGBA32),
                                                                       SDL_FreeFormat};

    // Last, so that what their tasks use outlives them (they are stopped first all the same).
    std::optional<Workers> workers;

    bool on_main_thread() const { return std::this_thread::get_id() == main_thread; }

    // The job that loads `name` at `eighths`, with the key its picture is cached under. An SVG
    // is rasterised at the scale; a PNG only ever at its own size.
    std::pair<std::string, Job> job_for(const std::string& name, int eighths) const {
        Job job;
        job.name = name;
        std::string base = folder + "/" + name;
        std::error_code ec;
        job.svg = fs::is_regular_file(base + ".svg", ec);
        job.path = job.svg ? base + ".svg" : base + ".png";
        job.eighths = job.svg ? eighths : kOwnSize;
        if (disk && disk->enabled() && kept_on_disk.count(name)) job.disk = disk.get();
        return {key_of(name, job.eighths), std::move(job)};
    }

    // One decoding task: on a worker, or on the main thread without them.
    void decode_task() {
        std::unique_lock lock(mutex);
        if (stop) return;
        if (decode_next(lock) && worker_count > 0) request_upload_locked();
    }

    // Hands `count` newly queued keys to the workers.
    void post_decodes_locked(size_t count) {
        for (size_t i = 0; i < count; ++i) workers->post([this] { decode_task(); });
        if (worker_count == 0) request_upload_locked();
    }

    // Takes the next queued picture, decodes it with the lock released and files the result;
    // false when nothing queued was left to decode. Called and returns with the lock held.
    bool decode_next(std::unique_lock<std::mutex>& lock) {
        while (!queue.empty()) {
            std::string key = std::move(queue.front());
            queue.pop_front();
            auto it = pending.find(key);
            if (it == pending.end() || it->second.stage != Stage::Queued) continue;
            it->second.stage = Stage::Decoding;
            Job job = it->second.job;
            lock.unlock();
            Decoded result = decode(job);
            if (observer.decoded) observer.decoded(job.name);
            lock.lock();
            // Only the main thread removes entries. One that it let go of while this was
            // decoding (its wait ran out, clear()) takes the result no more; one made for the
            // same key since names the same picture at the same scale, and takes it.
            it = pending.find(key);
            if (it != pending.end()) {
                it->second.result = std::move(result);
                it->second.stage = Stage::Decoded;
            }
            done.notify_all();
            return true;
        }
        return false;
    }

    void hand_to_threads_locked(std::deque<std::string>& keys) {
        if (keys.empty()) return;
        size_t count = keys.size();
        std::move(keys.begin(), keys.end(), std::back_inserter(queue));
        keys.clear();
        post_decodes_locked(count);
    }

    // Every held picture goes to the threads now.
    void release_held_locked() {
        hand_to_threads_locked(due);
        hand_to_threads_locked(held);
    }

    // At the start of a frame: those due go to the threads, those asked for during the last
    // frame (or the scene build after it) become due, so each waits out one whole frame.
    void next_frame_locked() {
        release_posted = false;
        hand_to_threads_locked(due);
        due.swap(held);
        post_release_locked();
    }

    // The held pictures move on at the start of the next frame, or go now without a queue.
    void post_release_locked() {
        if ((held.empty() && due.empty()) || release_posted) return;
        if (!main_queue) {
            release_held_locked();
            return;
        }
        release_posted = true;
        main_queue->post([weak = self] {
            if (auto state = weak.lock()) {
                std::lock_guard lock(state->mutex);
                state->next_frame_locked();
            }
        });
    }

    // One upload task in the main-thread queue at a time; it takes whatever is decoded by then.
    void request_upload_locked() {
        if (!main_queue || upload_posted) return;
        upload_posted = true;
        main_queue->post([weak = self] {
            if (auto state = weak.lock()) state->upload_task();
        });
    }

    void upload_task() {
        {
            std::lock_guard lock(mutex);
            upload_posted = false;
        }
        // The same-thread way: a slice of this frame decodes warmed pictures.
        if (worker_count == 0) workers->run_here(std::chrono::steady_clock::now() + kSameThreadSlice);
        bool more = upload_ready(std::chrono::steady_clock::now() + kUploadSlice) > 0 && has_decoded();
        bool queued = worker_count == 0 && workers->pending() > 0;
        std::lock_guard lock(mutex);
        if (more || queued) request_upload_locked();
    }

    bool has_decoded() const {
        std::lock_guard lock(mutex);
        return std::any_of(pending.begin(), pending.end(), [](const auto& p) { return p.second.stage == Stage::Decoded; });
    }

    // The decoded picture for `key`: taken from the workers, waited for, or decoded here.
    Decoded take(const std::string& key, const Job& job) {
        std::unique_lock lock(mutex);
        // Drops the entry (its queue entry is then skipped, a worker's late result dropped) and
        // decodes the picture on this thread.
        auto decode_here = [&](auto entry) {
            if (entry != pending.end()) pending.erase(entry);
            lock.unlock();
            Decoded result = decode(job);
            if (observer.decoded) observer.decoded(job.name);
            return result;
        };
        auto it = pending.find(key);
        if (it == pending.end() || it->second.stage == Stage::Queued) return decode_here(it);
        // Being decoded: its worker is waited for, for a while. A worker later than that is
        // stuck; the picture is decoded here and the late result goes (see decode_next()).
        bool ready = done.wait_for(lock, options.longest_wait, [&] {
            auto i = pending.find(key);
            return i == pending.end() || i->second.stage == Stage::Decoded;
        });
        it = pending.find(key);
        if (!ready || it == pending.end()) {
            log_warning("Sprite '{}': its decoding thread is late; decoding it here", job.name);
            return decode_here(it);
        }
        Decoded result = std::move(it->second.result);
        pending.erase(it);
        return result;
    }

    // The cached texture of `key` still waiting for its pixels, or null.
    std::shared_ptr<Texture> waiting_texture(const std::string& key) const {
        auto it = cache.find(key);
        return it != cache.end() && it->second.texture->is_pending() ? it->second.texture : nullptr;
    }

    // Main thread: the decoded picture becomes a texture, or fills the one waiting for it (or
    // the placeholder, logged once).
    const Picture* install(const std::string& key, const Job& job, Decoded decoded) {
        if (!on_main_thread()) {
            log_error("Sprite '{}' was to be uploaded off the main thread; nothing uploaded", job.name);
            return nullptr;
        }
        if (observer.uploaded) observer.uploaded(job.name);
        std::shared_ptr<Texture> waiting = waiting_texture(key);
        if (!decoded.image || decoded.image->empty()) {
            log_error("Couldn't load texture '{}' ({}); using the placeholder", job.path,
                      decoded.error.empty() ? "empty picture" : decoded.error);
            std::shared_ptr<Texture> placeholder = waiting ? waiting : Texture::placeholder(job.path);
            if (waiting) {
                waiting->upload_placeholder();
                cache.erase(key);
            }
            failed[job.name] = placeholder;
            return nullptr;
        }
        if (waiting) {
            waiting->upload(*decoded.image);
            Picture& p = cache[key];
            p.pixels_per_unit = decoded.pixels_per_unit;
            return &p;
        }
        auto texture = std::make_shared<Texture>(*decoded.image);
        texture->set_name(job.path);
        Picture& p = cache[key];
        p = {std::move(texture), decoded.pixels_per_unit, job.eighths};
        return &p;
    }

    // Uploads decoded pictures: all of them, or those it gets to before `deadline` (one at least).
    size_t upload_ready(std::optional<std::chrono::steady_clock::time_point> deadline = std::nullopt) {
        std::vector<std::string> keys;
        {
            std::lock_guard lock(mutex);
            for (const auto& [key, p] : pending)
                if (p.stage == Stage::Decoded) keys.push_back(key);
        }
        size_t done_here = 0;
        for (const std::string& key : keys) {
            if (deadline && done_here > 0 && std::chrono::steady_clock::now() >= *deadline) break;
            std::optional<Pending> p;
            {
                std::lock_guard lock(mutex);
                auto it = pending.find(key);
                if (it == pending.end() || it->second.stage != Stage::Decoded) continue;
                p = std::move(it->second);
                pending.erase(it);
            }
            ++done_here;
            if (!failed.count(p->job.name) && (!cache.count(key) || waiting_texture(key)))
                install(key, p->job, std::move(p->result));
        }
        return done_here;
    }

    // A pending texture's first use: its picture now, taken from the threads or decoded here.
    void fetch(const std::string& key, const Job& job, Texture& texture) {
        Decoded decoded = take(key, job);
        auto it = cache.find(key);
        if (it != cache.end() && it->second.texture.get() == &texture) {
            install(key, job, std::move(decoded));
            return;
        }
        // Let go of by the cache meanwhile (clear(), another scale): straight into the texture.
        if (decoded.image && !decoded.image->empty()) texture.upload(*decoded.image);
        else texture.upload_placeholder();
    }

    // A sprite named as the game calls it: the file name without its folder.
    static Sprite named(const std::string& name) {
        Sprite sprite;
        auto slash = name.find_last_of('/');
        sprite.name = slash == std::string::npos ? name : name.substr(slash + 1);
        return sprite;
    }

    // The sprite of a cached picture.
    static Sprite sprite_of(const std::string& name, const Picture& p) {
        Sprite sprite = named(name);
        sprite.texture = p.texture;
        sprite.pixels_per_unit = p.pixels_per_unit;
        sprite.rect = {0, 0, static_cast<float>(p.texture->width()), static_cast<float>(p.texture->height())};
        return sprite;
    }

    size_t in_flight_locked() const {
        size_t n = 0;
        for (const auto& [key, p] : pending)
            if (p.stage != Stage::Decoded) ++n;
        return n;
    }
};

SpriteLibrary::SpriteLibrary(std::string sprites_folder) : SpriteLibrary(std::move(sprites_folder), Options{}) {}

SpriteLibrary::SpriteLibrary(std::string sprites_folder, Options options) : m_state(std::make_shared<State>()) {
    State& s = *m_state;
    s.folder = std::move(sprites_folder);
    s.options = options;
    s.self = m_state;
    int wanted = options.workers < 0 ? std::min(available_processors(), 8) : std::min(options.workers, 64);
    // Without threads (the browser) Workers starts none: decoded on the same-thread way, a slice a frame.
    s.workers.emplace(Workers::Options{"sprite decoding", wanted, {}, {}});
    s.worker_count = s.workers->threads();
}

SpriteLibrary::~SpriteLibrary() {
    stop_decoding();
    {
        std::lock_guard lock(m_state->mutex);
        m_state->main_queue = nullptr;
    }
    m_state->workers.reset();
}

void SpriteLibrary::keep_on_disk(const std::string& folder, const std::vector<std::string>& names) {
    m_state->disk = std::make_unique<PictureCache>(folder);
    m_state->kept_on_disk.insert(names.begin(), names.end());
}

void SpriteLibrary::stop_decoding() {
    {
        std::lock_guard lock(m_state->mutex);
        m_state->stop = true;
        m_state->queue.clear();
        m_state->held.clear();
        m_state->due.clear();
    }
    // What is still queued is not decoded: each task sees the stop and returns, while the
    // one in hand is finished; the workers are joined when the library goes.
}

float SpriteLibrary::quantise(float scale) { return static_cast<float>(eighths_of(scale)) / 8.0f; }

Sprite SpriteLibrary::get(const std::string& name, float scale) {
    State& s = *m_state;
    Sprite sprite = State::named(name);

    const State::Picture* picture = nullptr;
    int eighths = eighths_of(scale);
    if (auto it = s.cache.find(key_of(name, eighths)); it != s.cache.end()) picture = &it->second;
    if (!picture && !s.failed.count(name)) {
        if (!safe_name(name)) {
            log_error("Couldn't load texture '{}' (not a picture under {}); using the placeholder", name, s.folder);
            s.failed[name] = Texture::placeholder(name);
        } else {
            auto [key, job] = s.job_for(name, eighths);
            if (auto it = s.cache.find(key); it != s.cache.end()) {
                picture = &it->second;
            } else {
                s.upload_ready();  // whatever else is decoded by now goes up with it
                if (auto again = s.cache.find(key); again != s.cache.end()) picture = &again->second;
                else if (!s.failed.count(name)) picture = s.install(key, job, s.take(key, job));
            }
            // A PNG asked for at another scale is its own-size picture: remember the way there.
            if (picture && key != key_of(name, eighths)) {
                State::Picture alias = *picture;
                picture = &(s.cache[key_of(name, eighths)] = alias);
            }
        }
    }
    // A picture asked for now is a picture with its pixels; one that fails to decode leaves the
    // cache for the failed ones, so it is looked up again.
    if (picture && picture->texture->is_pending()) {
        std::shared_ptr<Texture> waiting = picture->texture;
        waiting->finish_pending();
        auto again = s.cache.find(key_of(name, eighths));
        picture = again != s.cache.end() ? &again->second : nullptr;
    }
    if (picture) {
        sprite.texture = picture->texture;
        sprite.pixels_per_unit = picture->pixels_per_unit;
    } else if (auto it = s.failed.find(name); it != s.failed.end()) {
        sprite.texture = it->second;
    }
    if (sprite.texture)
        sprite.rect = {0, 0, static_cast<float>(sprite.texture->width()), static_cast<float>(sprite.texture->height())};
    return sprite;
}

std::shared_ptr<Texture> SpriteLibrary::texture(const std::string& name, float scale) { return get(name, scale).texture; }

std::shared_ptr<Texture> SpriteLibrary::same_picture(const Texture& texture, float scale) {
    const std::string& path = texture.name();
    const std::string prefix = m_state->folder + "/";
    constexpr std::string_view svg = ".svg";
    if (path.size() <= prefix.size() + svg.size() || !path.starts_with(prefix) || !path.ends_with(svg)) return nullptr;
    return get(path.substr(prefix.size(), path.size() - prefix.size() - svg.size()), scale).texture;
}

Sprite SpriteLibrary::get_later(const std::string& name, float scale) {
    State& s = *m_state;
    int eighths = eighths_of(scale);
    std::string key = key_of(name, eighths);
    if (auto it = s.cache.find(key); it != s.cache.end()) return State::sprite_of(name, it->second);
    if (!safe_name(name) || s.failed.count(name)) return get(name, scale);
    auto [job_key, job] = s.job_for(name, eighths);
    std::optional<std::pair<Vec2, float>> size = job_key == key ? size_before_decoding(job) : std::nullopt;
    if (!size) return get(name, scale);  // its size is known by decoding it
    auto texture = Texture::pending(static_cast<int>(size->first.x), static_cast<int>(size->first.y),
                                    [weak = s.self, key, picture = job](Texture& t) {
                                        if (auto state = weak.lock()) state->fetch(key, picture, t);
                                    });
    texture->set_name(job.path);
    State::Picture& p = s.cache[key];
    p = {texture, size->second, eighths};
    {
        std::lock_guard lock(s.mutex);
        if (!s.pending.count(key)) {
            s.pending.emplace(key, State::Pending{job, State::Stage::Queued, {}});
            s.held.push_back(key);
        }
        s.post_release_locked();
    }
    return State::sprite_of(name, p);
}

void SpriteLibrary::warm(const std::vector<std::string>& names, float scale, When when) {
    State& s = *m_state;
    int eighths = eighths_of(scale);
    std::vector<std::pair<std::string, Job>> jobs;
    for (const std::string& name : names) {
        if (!safe_name(name) || s.failed.count(name) || s.cache.count(key_of(name, eighths))) continue;
        auto job = s.job_for(name, eighths);
        if (!s.cache.count(job.first)) jobs.push_back(std::move(job));
    }
    if (jobs.empty()) return;
    {
        std::lock_guard lock(s.mutex);
        std::deque<std::string>& into = when == When::Now ? s.queue : s.held;
        size_t added = 0;
        for (auto& [key, job] : jobs) {
            if (s.pending.count(key)) continue;
            s.pending.emplace(key, State::Pending{std::move(job), State::Stage::Queued, {}});
            into.push_back(key);
            ++added;
        }
        if (when == When::Later) s.post_release_locked();
        else if (added > 0) s.post_decodes_locked(added);
    }
}

void SpriteLibrary::set_screen_size(int width, int height) {
    State& s = *m_state;
    if (width <= 0 || height <= 0) return;
    float fit = std::min(static_cast<float>(width) / s.options.reference_resolution.x,
                         static_cast<float>(height) / s.options.reference_resolution.y);
    int eighths = eighths_of(fit);
    if (eighths == s.screen_eighths) return;
    s.screen_eighths = eighths;
    // Pictures of the old scale that nothing draws any more make room for the new ones.
    std::erase_if(s.cache, [&](const auto& entry) {
        return entry.second.eighths != eighths && entry.second.texture.use_count() <= 1;
    });
}

float SpriteLibrary::screen_scale() const { return static_cast<float>(m_state->screen_eighths) / 8.0f; }

void SpriteLibrary::attach_main_thread(MainThreadQueue* queue) {
    State& s = *m_state;
    std::lock_guard lock(s.mutex);
    s.main_queue = queue;
    s.upload_posted = false;
    // A release posted to the old queue is gone with it: no frame to wait behind, or a new one.
    s.release_posted = false;
    s.post_release_locked();
    if (!queue) return;
    bool waiting = s.worker_count == 0 ? s.workers->pending() > 0 : false;
    for (const auto& [key, p] : s.pending) waiting = waiting || p.stage == State::Stage::Decoded;
    if (waiting) s.request_upload_locked();
}

size_t SpriteLibrary::upload_ready() { return m_state->upload_ready(); }

size_t SpriteLibrary::in_flight() const {
    std::lock_guard lock(m_state->mutex);
    return m_state->in_flight_locked();
}

void SpriteLibrary::wait_idle() {
    State& s = *m_state;
    {
        std::lock_guard lock(s.mutex);
        s.release_held_locked();
    }
    // Without workers the queue is decoded here.
    if (!s.workers->wait_idle(std::chrono::minutes(1))) log_warning("Sprites: still decoding after a minute");
}

bool SpriteLibrary::is_cached(const std::string& name, float scale) const {
    const State& s = *m_state;
    auto ready = [&](const std::string& key) {
        auto it = s.cache.find(key);
        return it != s.cache.end() && !it->second.texture->is_pending();
    };
    if (ready(key_of(name, eighths_of(scale)))) return true;
    return ready(key_of(name, kOwnSize)) && !fs::is_regular_file(s.folder + "/" + name + ".svg");
}

size_t SpriteLibrary::cached_count() const {
    const auto& cache = m_state->cache;
    return static_cast<size_t>(std::count_if(cache.begin(), cache.end(), [](const auto& e) { return !e.second.texture->is_pending(); }));
}

int SpriteLibrary::workers() const { return m_state->worker_count; }

const std::string& SpriteLibrary::folder() const { return m_state->folder; }

void SpriteLibrary::clear() {
    State& s = *m_state;
    {
        std::unique_lock lock(s.mutex);
        s.queue.clear();
        s.held.clear();
        s.due.clear();
        // Those being decoded go too; their results are dropped as they come (decode_next()).
        s.pending.clear();
    }
    s.cache.clear();
    s.failed.clear();
}

void SpriteLibrary::set_observer(Observer observer) { m_state->observer = std::move(observer); }

}  // namespace lacq
