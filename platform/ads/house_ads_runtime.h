#pragma once
// The machinery both house networks share (not for game code): a host scene object, kept
// alive across scene loads, whose every-frame update fires the network's timers (counted in
// game time) and then delivers its queued events, so every callback of a network runs on the
// main thread, inside a frame, and never inside the call that caused it. Also: the network's
// seeded random numbers, its creatives and their pictures at the size they are drawn, and
// the link opener.
//
// Lifetime: owned (shared) by one network and destroyed with it; the network must go before
// its world. The host object belongs to the world; if something destroys it, the next timer
// or event makes a new one.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "platform/ads/house_ads_settings.h"

namespace lacq {
class Texture;
class World;
}  // namespace lacq

namespace lacq::platform {

// Opens a creative's link (a store page); the default writes it to the log.
using LinkOpener = std::function<void(const std::string& url)>;

namespace detail {

class HouseAdsRuntime;

// The behaviour on the host object: it only calls back into its runtime.
class HouseAdsHost : public Behaviour {
public:
    std::weak_ptr<HouseAdsRuntime> runtime;
    void update() override;
    void on_destroy() override;
};

class HouseAdsRuntime : public std::enable_shared_from_this<HouseAdsRuntime> {
public:
    using TimerId = uint64_t;
    using Tick = std::function<void()>;

    HouseAdsRuntime(World& world, std::string host_name, const HouseAdsSettings& settings, uint64_t seed);
    ~HouseAdsRuntime();
    HouseAdsRuntime(const HouseAdsRuntime&) = delete;
    HouseAdsRuntime& operator=(const HouseAdsRuntime&) = delete;

    World& world() const { return m_world; }
    const HouseAdsSettings& settings() const { return m_settings; }
    const HousePresentation& presentation() const { return m_settings.presentation; }
    // Game time now.
    double now() const;

    // Runs `fn` from the host's update once `seconds` of game time have passed.
    TimerId after(double seconds, std::function<void()> fn);
    void cancel(TimerId id);
    // Runs `fn` from the host's next update (later in this frame, or in the next).
    void post(std::function<void()> fn);
    // Something the host's update calls every frame after timers and events (view layout).
    void set_every_frame(Tick tick) { m_every_frame = std::move(tick); }
    // Called on each new host object, before its first frame (a canvas for views).
    void set_host_setup(std::function<void(SceneObject&)> setup) { m_host_setup = std::move(setup); }

    // True with probability `p`; always draws one number, so the sequence does not depend on p.
    bool chance(double p);

    // The creatives in turn, per kind of picture, so a player sees each game.
    const HouseCreative& next_creative(int kind);
    void open_link(const std::string& url);
    void set_link_opener(LinkOpener opener) { m_opener = std::move(opener); }

    // A creative picture rasterised at width × height pixels; null without a render system
    // (a world with no display draws nothing anyway).
    std::shared_ptr<Texture> picture(const std::string& sprite, int width, int height);
    // A portrait creative at the size a full-screen ad draws it on the current screen: the
    // 1080 × 1920 reference shape, as large as fits. Rasterised when an ad loads, as an ad SDK
    // fetches its creative with the ad, so showing it does not stall a frame.
    std::shared_ptr<Texture> full_screen_picture(const std::string& sprite);
    std::pair<int, int> full_screen_picture_size() const;
    // A white rounded rectangle with fully round ends (a disc when square) and soft edges,
    // width × height texels; widgets tint it with their colour.
    std::shared_ptr<Texture> pill(int width, int height);

    // The host object, made if missing.
    SceneObject& host();
    SceneObject* host_if_alive() const;
    void tick();
    void host_destroyed(ObjectId id);

private:
    struct Timer {
        TimerId id;
        double due;
        std::function<void()> fn;
    };
    World& m_world;
    std::string m_host_name;
    HouseAdsSettings m_settings;
    Random m_random;
    ObjectId m_host = 0;
    std::vector<Timer> m_timers;
    TimerId m_next_timer = 0;
    std::vector<std::function<void()>> m_queue;
    Tick m_every_frame;
    std::function<void(SceneObject&)> m_host_setup;
    std::map<int, size_t> m_next_creative;
    LinkOpener m_opener;
    std::map<std::tuple<std::string, int, int>, std::shared_ptr<Texture>> m_pictures;
    std::map<std::pair<int, int>, std::shared_ptr<Texture>> m_pills;
};

}  // namespace detail
}  // namespace lacq::platform
