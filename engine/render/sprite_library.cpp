#include "engine/render/sprite_library.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <optional>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <unordered_set>

#ifdef __linux__
#include <sched.h>
#endif

#include "engine/core/log.h"
#include "engine/render/decoding_pool.h"
#include "engine/render/picture_cache.h"
#include "engine/render/texture.h"

namespace lacq {
namespace {

namespace fs = std::filesystem;

constexpr float kPixelsPerUnit = kSpritePixelsPerUnit;
constexpr int kMinEighths = 1, kMaxEighths = 32, kOwnSize = kOwnSizeEighths;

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

}  // namespace

struct SpriteLibrary::State {
    std::string folder;
    Options options;
    std::thread::id main_thread = std::this_thread::get_id();
    std::weak_ptr<State> self;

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

    // Last, so that it goes first: its threads and frame tasks use the library's uploads.
    std::shared_ptr<DecodingPool> pool;

    bool on_main_thread() const { return std::this_thread::get_id() == main_thread; }

    // The job that loads `name` at `eighths`, with the key its picture is cached under. An SVG
    // is rasterised at the scale; a PNG only ever at its own size.
    std::pair<std::string, PictureJob> job_for(const std::string& name, int eighths) const {
        PictureJob job;
        job.name = name;
        std::string base = folder + "/" + name;
        std::error_code ec;
        job.svg = fs::is_regular_file(base + ".svg", ec);
        job.path = job.svg ? base + ".svg" : base + ".png";
        job.eighths = job.svg ? eighths : kOwnSize;
        if (disk && disk->enabled() && kept_on_disk.count(name)) job.disk = disk.get();
        return {key_of(name, job.eighths), std::move(job)};
    }

    // The cached texture of `key` still waiting for its pixels, or null.
    std::shared_ptr<Texture> waiting_texture(const std::string& key) const {
        auto it = cache.find(key);
        return it != cache.end() && it->second.texture->is_pending() ? it->second.texture : nullptr;
    }

    // Main thread: the decoded picture becomes a texture, or fills the one waiting for it (or
    // the placeholder, logged once).
    const Picture* install(const std::string& key, const PictureJob& job, DecodedPicture decoded) {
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
        size_t done_here = 0;
        for (const std::string& key : pool->decoded_keys()) {
            if (deadline && done_here > 0 && std::chrono::steady_clock::now() >= *deadline) break;
            std::optional<std::pair<PictureJob, DecodedPicture>> p = pool->take_decoded(key);
            if (!p) continue;
            ++done_here;
            if (!failed.count(p->first.name) && (!cache.count(key) || waiting_texture(key)))
                install(key, p->first, std::move(p->second));
        }
        return done_here;
    }

    // A pending texture's first use: its picture now, taken from the threads or decoded here.
    void fetch(const std::string& key, const PictureJob& job, Texture& texture) {
        DecodedPicture decoded = pool->take(key, job);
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
};

SpriteLibrary::SpriteLibrary(std::string sprites_folder) : SpriteLibrary(std::move(sprites_folder), Options{}) {}

SpriteLibrary::SpriteLibrary(std::string sprites_folder, Options options) : m_state(std::make_shared<State>()) {
    State& s = *m_state;
    s.folder = std::move(sprites_folder);
    s.options = options;
    s.self = m_state;
    int wanted = options.workers < 0 ? std::min(available_processors(), 8) : std::min(options.workers, 64);
    // The pool's upload task runs on the main thread while the library lives: the pool goes first.
    s.pool = DecodingPool::create({wanted, options.longest_wait},
                                  [state = &s](std::chrono::steady_clock::time_point deadline) { return state->upload_ready(deadline); });
}

SpriteLibrary::~SpriteLibrary() {
    // Stops the threads taking pictures, detaches the main-thread queue and joins them.
    m_state->pool.reset();
}

void SpriteLibrary::keep_on_disk(const std::string& folder, const std::vector<std::string>& names) {
    m_state->disk = std::make_unique<PictureCache>(folder);
    m_state->kept_on_disk.insert(names.begin(), names.end());
}

void SpriteLibrary::stop_decoding() { m_state->pool->stop(); }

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
                else if (!s.failed.count(name)) picture = s.install(key, job, s.pool->take(key, job));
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
    s.pool->queue({{key, std::move(job)}}, true);
    return State::sprite_of(name, p);
}

void SpriteLibrary::warm(const std::vector<std::string>& names, float scale, When when) {
    State& s = *m_state;
    int eighths = eighths_of(scale);
    std::vector<std::pair<std::string, PictureJob>> jobs;
    for (const std::string& name : names) {
        if (!safe_name(name) || s.failed.count(name) || s.cache.count(key_of(name, eighths))) continue;
        auto job = s.job_for(name, eighths);
        if (!s.cache.count(job.first)) jobs.push_back(std::move(job));
    }
    if (jobs.empty()) return;
    s.pool->queue(std::move(jobs), when == When::Later);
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

void SpriteLibrary::attach_main_thread(MainThreadQueue* queue) { m_state->pool->attach_main_thread(queue); }

size_t SpriteLibrary::upload_ready() { return m_state->upload_ready(); }

size_t SpriteLibrary::in_flight() const { return m_state->pool->in_flight(); }

void SpriteLibrary::wait_idle() { m_state->pool->wait_idle(); }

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

int SpriteLibrary::workers() const { return m_state->pool->threads(); }

const std::string& SpriteLibrary::folder() const { return m_state->folder; }

void SpriteLibrary::clear() {
    State& s = *m_state;
    s.pool->clear();
    s.cache.clear();
    s.failed.clear();
}

void SpriteLibrary::set_observer(Observer observer) {
    m_state->pool->set_decoded_observer(observer.decoded);
    m_state->observer = std::move(observer);
}

}  // namespace lacq
