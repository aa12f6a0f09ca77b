#pragma once
// The primary house ad network: an offline ad network serving the studio's own
// cross-promotion creatives in five formats, shaped like a mobile ad SDK.
//
//   PrimaryAdNetwork network(world, settings);
//   network.set_raise_ad_events_on_main_thread(true);
//   network.initialize([](const InitializationStatus& status) { ... });
//   network.app_state_changed().subscribe([](AppState s) { ... });
//
//   auto banner = std::make_unique<BannerView>(network, "banner-id", AdSize::banner(), AdPosition::Bottom);
//   banner->on_loaded().subscribe(...);
//   banner->load_ad(AdRequest{});
//
//   InterstitialAd::load(network, "interstitial-id", AdRequest{},
//       [this](std::unique_ptr<InterstitialAd> ad, std::optional<AdError> error) { ... });
//
// Threads and time: every callback and event runs on the main thread from the network's host
// object's update (the house network has no other thread, so the main-thread option only
// records the wish), never inside the call that caused it. Loads answer after the format's
// load time in game time; whether they fill, fail or fail to show is drawn from the network's
// seeded random numbers in the order of the calls, so a run repeats exactly.
//
// Ownership: the caller owns views and ads (unique_ptr, or move them into a shared_ptr).
// destroy() (and the destructor) ends one for good: it leaves the screen and no event or
// callback of it fires afterwards, even one already on its way. The network must be destroyed
// before its world; views and ads that outlive the network are inert.
//
// On screen: banner and MREC views are drawn on a canvas of their own at their anchor, sized
// as on a phone of the window's shape whose short side is `phone_width_dp` dp. Full-screen
// ads are overlays above the game that take every tap (house_full_screen_ad.h).

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/application.h"
#include "engine/core/event.h"
#include "engine/core/math.h"
#include "platform/ads/ad_types.h"
#include "platform/ads/house_ads_runtime.h"
#include "platform/ads/house_ads_settings.h"

namespace lacq {
class Component;
class World;
}  // namespace lacq

namespace lacq::platform {

namespace detail {
class PrimaryCore;
struct FullScreenState;
struct ViewState;
// Only the network makes ad objects.
class AdKey {
    friend class PrimaryCore;
    AdKey() = default;
};
}  // namespace detail

class PrimaryAdNetwork {
public:
    using InitializationCallback = std::function<void(const InitializationStatus&)>;

    PrimaryAdNetwork(World& world, const HouseAdsSettings& settings);
    ~PrimaryAdNetwork();
    PrimaryAdNetwork(const PrimaryAdNetwork&) = delete;
    PrimaryAdNetwork& operator=(const PrimaryAdNetwork&) = delete;

    // Options of a mobile SDK. Events are on the main thread in any case; iOS pausing has no
    // effect on a desktop. Both are kept and reported.
    void set_raise_ad_events_on_main_thread(bool raise);
    bool raise_ad_events_on_main_thread() const;
    void set_ios_app_pause_on_background(bool pause);
    bool ios_app_pause_on_background() const;

    // Completes after the settings' initialisation time with every adapter of the settings.
    // Called again after completion, it completes again. Loads do not wait for it. With an
    // owner, the completion is dropped (and logged) if the owner's object is gone by then.
    void initialize(InitializationCallback on_complete, const Component* owner = nullptr);
    bool is_initialized() const;

    // Background and foreground, from the application's pause event, as they happen.
    Event<AppState>& app_state_changed();

    // The anchored adaptive banner size for the current orientation: `width_dp` wide
    // (AdSize::kFullWidth: the screen's width), height from the width as phone SDKs work it out.
    AdSize current_orientation_anchored_adaptive_banner_size(int width_dp) const;
    // Screen pixels per dp for the window's shape.
    float pixels_per_dp() const;
    // The screen in dp.
    Vec2 screen_size_dp() const;

    // Where a tap on a creative sends the player; the default writes the link to the log.
    void set_link_opener(LinkOpener opener);
    const HouseAdsSettings& settings() const;
    World& world() const;

private:
    friend class BannerView;
    friend class FullScreenAd;
    friend class InterstitialAd;
    friend class RewardedAd;
    friend class AppOpenAd;
    std::shared_ptr<detail::PrimaryCore> m_core;
};

// A banner or MREC view. Created visible; it draws once loaded and while shown.
class BannerView {
public:
    BannerView(PrimaryAdNetwork& network, std::string ad_unit_id, AdSize size, AdPosition position);
    ~BannerView();
    BannerView(const BannerView&) = delete;
    BannerView& operator=(const BannerView&) = delete;

    // Requests a creative; answers with loaded or failed to load after the format's load time.
    // A loaded view refreshes itself every refresh interval while it is drawn.
    void load_ad(const AdRequest& request);
    void show();
    void hide();
    void destroy();

    bool is_destroyed() const;
    bool is_loaded() const;
    // Shown, loaded and not destroyed: on screen.
    bool is_drawn() const;
    const std::string& ad_unit_id() const;
    AdSize size() const;
    AdPosition position() const;
    // The size as drawn, in screen pixels.
    float width_in_pixels() const;
    float height_in_pixels() const;
    // Where it is on screen (pixels, lower-left origin) while drawn; empty otherwise.
    Rect screen_rect() const;
    // The sprite name of the creative it holds, empty before the first load.
    std::string creative() const;

    Event<>& on_loaded();
    Event<AdError>& on_load_failed();
    Event<AdValue>& on_paid();
    Event<>& on_impression_recorded();
    Event<>& on_clicked();
    Event<>& on_full_screen_content_opened();
    Event<>& on_full_screen_content_closed();

private:
    std::shared_ptr<detail::ViewState> m_state;
};

// What the three full-screen formats share. One show per ad; then it is used up.
class FullScreenAd {
public:
    virtual ~FullScreenAd();
    FullScreenAd(const FullScreenAd&) = delete;
    FullScreenAd& operator=(const FullScreenAd&) = delete;

    // Not destroyed, not shown yet and not expired.
    bool can_show_ad() const;
    // Ends the ad: off the screen if it is up, and no event of it fires any more.
    void destroy();
    bool is_destroyed() const;
    // On screen now.
    bool is_showing() const;
    const std::string& ad_unit_id() const;
    std::string creative() const;

    Event<AdValue>& on_paid();
    Event<>& on_impression_recorded();
    Event<>& on_clicked();
    Event<>& on_full_screen_content_opened();
    Event<>& on_full_screen_content_closed();
    Event<AdError>& on_full_screen_content_failed();

    FullScreenAd(detail::AdKey, std::shared_ptr<detail::FullScreenState> state);

protected:
    void show_ad(std::function<void(const Reward&)> on_reward);
    std::shared_ptr<detail::FullScreenState> m_state;
};

class InterstitialAd : public FullScreenAd {
public:
    using LoadCallback = std::function<void(std::unique_ptr<InterstitialAd> ad, std::optional<AdError> error)>;
    using FullScreenAd::FullScreenAd;
    // Exactly one of ad and error is set. With an owner, the answer is dropped (and logged) if
    // the owner's object is gone by then.
    static void load(PrimaryAdNetwork& network, const std::string& ad_unit_id, const AdRequest& request,
                     LoadCallback callback, const Component* owner = nullptr);
    void show();
};

class RewardedAd : public FullScreenAd {
public:
    using LoadCallback = std::function<void(std::unique_ptr<RewardedAd> ad, std::optional<AdError> error)>;
    using FullScreenAd::FullScreenAd;
    static void load(PrimaryAdNetwork& network, const std::string& ad_unit_id, const AdRequest& request,
                     LoadCallback callback, const Component* owner = nullptr);
    // `on_user_earned_reward` runs when the on-screen countdown has run out.
    void show(std::function<void(const Reward&)> on_user_earned_reward);
    Reward reward_item() const;
};

class AppOpenAd : public FullScreenAd {
public:
    using LoadCallback = std::function<void(std::unique_ptr<AppOpenAd> ad, std::optional<AdError> error)>;
    using FullScreenAd::FullScreenAd;
    static void load(PrimaryAdNetwork& network, const std::string& ad_unit_id, ScreenOrientation orientation,
                     const AdRequest& request, LoadCallback callback, const Component* owner = nullptr);
    void show();
    ScreenOrientation orientation() const;
};

}  // namespace lacq::platform
