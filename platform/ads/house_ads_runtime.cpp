/*
 * Runs callbacks for an ad network on a later update: after() and post() store them, and the host
 * object's update leads to tick(), which fires the due timers, empties the queue and then calls
 * the per-frame hook. The runtime knows its host by object id and the host knows its runtime by
 * weak pointer, so either can go first. The rest hands out creatives in rotation and caches their
 * textures by name and pixel size.
 */
#include "platform/ads/house_ads_runtime.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/render/image.h"
#include "engine/render/render_system.h"
#include "engine/render/sprite_library.h"
#include "engine/render/texture.h"

namespace lacq::platform::detail {

void HouseAdsHost::update() {
    if (auto r = runtime.lock()) r->tick();
}

void HouseAdsHost::on_destroy() {
    if (auto r = runtime.lock()) r->host_destroyed(object().id());
}

HouseAdsRuntime::HouseAdsRuntime(World& world, std::string host_name, const HouseAdsSettings& settings, uint64_t seed)
    : m_world(world), m_host_name(std::move(host_name)), m_settings(settings), m_random(seed) {}

HouseAdsRuntime::~HouseAdsRuntime() {
    if (SceneObject* host = host_if_alive()) {
        if (auto* h = host->get<HouseAdsHost>()) h->runtime.reset();
        m_world.destroy_immediate(*host);
    }
    m_pictures.clear();
    m_pills.clear();
}

double HouseAdsRuntime::now() const { return m_world.time().time(); }

HouseAdsRuntime::TimerId HouseAdsRuntime::after(double seconds, std::function<void()> fn) {
    // Timers advance in the host's update alone, so a host must exist before one is stored;
    // otherwise it would wait until something else made one.
    host();
    TimerId id = ++m_next_timer;
    m_timers.push_back({id, now() + std::max(0.0, seconds), std::move(fn)});
    return id;
}

void HouseAdsRuntime::cancel(TimerId id) {
    // An id that has fired or was not issued matches nothing, and the call has no effect.
    std::erase_if(m_timers, [id](const Timer& t) { return t.id == id; });
}

void HouseAdsRuntime::post(std::function<void()> fn) {
    host();
    m_queue.push_back(std::move(fn));
}

bool HouseAdsRuntime::chance(double p) {
    float roll = m_random.range(0.0f, 1.0f);
    if (p >= 1) return true;
    return p > 0 && roll < p;
}

const HouseCreative& HouseAdsRuntime::next_creative(int kind) {
    size_t& next = m_next_creative[kind];
    // With three creatives a kind gets 0, 1, 2, 0 and so on. The list must not be empty, or the
    // remainder would divide by zero.
    const HouseCreative& c = m_settings.creatives[next % m_settings.creatives.size()];
    next = (next + 1) % m_settings.creatives.size();
    return c;
}

void HouseAdsRuntime::open_link(const std::string& url) {
    if (m_opener) m_opener(url);
    else log_info("house ad: open link {}", url);
}

std::shared_ptr<Texture> HouseAdsRuntime::picture(const std::string& sprite, int width, int height) {
    if (!m_world.system<RenderSystem>() || width <= 0 || height <= 0) return nullptr;
    auto key = std::make_tuple(sprite, width, height);
    if (auto it = m_pictures.find(key); it != m_pictures.end()) return it->second;
    // Sizes change only when the window does: forget the pictures no view draws any more.
    std::erase_if(m_pictures, [](const auto& entry) { return entry.second.use_count() == 1; });
    std::string folder;
    if (auto* library = m_world.service<SpriteLibrary>()) folder = library->folder();
    else folder = m_world.application().assets_path() + "/sprites";
    std::error_code ec;
    std::string base = folder + "/" + sprite;
    // The vector file wins when both exist, as it can be rasterised at the exact size asked for.
    std::string path = std::filesystem::exists(base + ".svg", ec) ? base + ".svg" : base + ".png";
    std::shared_ptr<Texture> t = Texture::load(path, width, height);
    m_pictures[key] = t;
    return t;
}

std::pair<int, int> HouseAdsRuntime::full_screen_picture_size() const {
    const Application& app = m_world.application();
    // The smaller ratio makes the whole shape fit: a 720 × 1600 screen gives min(0.667, 0.833), so
    // 720 × 1280. The floor of 1 below keeps a tiny window from asking for an empty picture.
    float scale = std::min(static_cast<float>(app.screen_width()) / 1080.0f, static_cast<float>(app.screen_height()) / 1920.0f);
    return {std::max(1, static_cast<int>(std::lround(1080 * scale))), std::max(1, static_cast<int>(std::lround(1920 * scale)))};
}

std::shared_ptr<Texture> HouseAdsRuntime::full_screen_picture(const std::string& sprite) {
    auto [w, h] = full_screen_picture_size();
    return picture(sprite, w, h);
}

std::shared_ptr<Texture> HouseAdsRuntime::pill(int w, int h) {
    if (!m_world.system<RenderSystem>() || w <= 0 || h <= 0) return nullptr;
    if (auto it = m_pills.find({w, h}); it != m_pills.end()) return it->second;
    const float radius = static_cast<float>(std::min(w, h)) * 0.5f;
    Image image(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
            // Clamping finds the nearest point of the pill's middle line, and the distance to it
            // decides coverage. At 40 × 20 the radius is 10: pixel (0, 0) is 13.4 away and gets 0,
            // while (0, 10) is 9.51 away and gets 0.99, alpha 252.
            float cx = std::clamp(px, radius, static_cast<float>(w) - radius);
            float cy = std::clamp(py, radius, static_cast<float>(h) - radius);
            float a = std::clamp(radius - std::hypot(px - cx, py - cy) + 0.5f, 0.0f, 1.0f);
            image.set_pixel(x, y, {255, 255, 255, static_cast<uint8_t>(std::lround(a * 255))});
        }
    auto t = std::make_shared<Texture>(image);
    t->set_name("house ad pill");
    m_pills[{w, h}] = t;
    return t;
}

SceneObject* HouseAdsRuntime::host_if_alive() const {
    SceneObject* o = m_host ? m_world.get(m_host) : nullptr;
    return o && !o->is_destroyed() ? o : nullptr;
}

SceneObject& HouseAdsRuntime::host() {
    if (SceneObject* o = host_if_alive()) return *o;
    SceneObject& o = m_world.create(m_host_name);
    m_world.keep_alive(o);
    // Stored before the setup runs, so a call to host() from inside the setup finds this object
    // and does not make a second one.
    m_host = o.id();
    if (m_host_setup) m_host_setup(o);
    o.add<HouseAdsHost>().runtime = weak_from_this();
    return o;
}

void HouseAdsRuntime::host_destroyed(ObjectId id) {
    // The id is compared so that the end of an older host does not make the runtime forget its
    // replacement.
    if (id == m_host) m_host = 0;
}

void HouseAdsRuntime::tick() {
    // Keep our own alive: a callback may destroy the network that owns this runtime.
    std::shared_ptr<HouseAdsRuntime> self = shared_from_this();
    double t = now();
    // Due timers are moved out before the first one runs, because a callback may call after() or
    // cancel() and change m_timers. A timer added by a callback therefore waits for a later tick,
    // even with a delay of 0.
    std::vector<Timer> due;
    for (auto it = m_timers.begin(); it != m_timers.end();) {
        if (it->due <= t + 1e-9) {
            due.push_back(std::move(*it));
            it = m_timers.erase(it);
        } else {
            ++it;
        }
    }
    // Timers run by due time, and the stable sort keeps those with equal times in the order they
    // were set.
    std::stable_sort(due.begin(), due.end(), [](const Timer& a, const Timer& b) { return a.due < b.due; });
    for (Timer& timer : due) timer.fn();
    std::vector<std::function<void()>> events;
    // Events posted by the timers above are delivered in this same tick; those posted by an event
    // land in the emptied queue and wait for the next.
    events.swap(m_queue);
    for (auto& e : events) e();
    if (m_every_frame) m_every_frame();
}

}  // namespace lacq::platform::detail
