/*
 * Public face of the primary house ad network: the network object, banner views and the three
 * full-screen ad types. These classes hold little themselves and forward to a shared core, which
 * does the loading, layout and showing. Each view or ad owns a shared state record that reaches
 * the core through a weak reference, so it may outlive the network; its calls then do nothing or
 * return empty values. A banner registers its state with the core when constructed, and the core
 * draws it later. A full-screen ad exists only once a load has succeeded: the static load() passes
 * the core a callback that wraps the finished state.
 */
#include "platform/ads/primary_ad_network.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/render/texture.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "platform/ads/call_to_action.h"
#include "platform/ads/house_full_screen_ad.h"
#include "platform/ads/primary_core.h"

namespace lacq::platform {

const char* ad_position_name(AdPosition position) {
    switch (position) {
    case AdPosition::Top: return "top";
    case AdPosition::Bottom: return "bottom";
    case AdPosition::TopLeft: return "top-left";
    case AdPosition::TopRight: return "top-right";
    case AdPosition::BottomLeft: return "bottom-left";
    case AdPosition::BottomRight: return "bottom-right";
    case AdPosition::Center: return "centre";
    }
    // Reached only by a value that none of the cases names; it reads as bottom.
    return "bottom";
}

const char* app_state_name(AppState state) { return state == AppState::Background ? "Background" : "Foreground"; }

using detail::FullScreenFormat;

// --- PrimaryAdNetwork -------------------------------------------------------------------------

PrimaryAdNetwork::PrimaryAdNetwork(World& world, const HouseAdsSettings& settings)
    : m_core(std::make_shared<detail::PrimaryCore>(world, settings)) {
    // Runs after make_shared has returned, because an object cannot hand out weak references to
    // itself from within its own constructor.
    m_core->start();
}

// Gives up the network's hold on the core. Surviving views and ads find it gone when they lock
// their weak reference.
PrimaryAdNetwork::~PrimaryAdNetwork() = default;

void PrimaryAdNetwork::set_raise_ad_events_on_main_thread(bool raise) {
    m_core->main_thread_events = raise;
    log_info("house ads: raise ad events on the main thread: {} (they always are)", raise);
}
bool PrimaryAdNetwork::raise_ad_events_on_main_thread() const { return m_core->main_thread_events; }
void PrimaryAdNetwork::set_ios_app_pause_on_background(bool pause) { m_core->ios_pause = pause; }
bool PrimaryAdNetwork::ios_app_pause_on_background() const { return m_core->ios_pause; }

void PrimaryAdNetwork::initialize(InitializationCallback on_complete, const Component* owner) {
    m_core->initialize(std::move(on_complete), detail::owner_id(owner));
}
// Stays false while initialisation is still running, not just before it is requested.
bool PrimaryAdNetwork::is_initialized() const { return m_core->init == detail::PrimaryCore::Init::Done; }
Event<AppState>& PrimaryAdNetwork::app_state_changed() { return m_core->app_state; }

// The width is resolved only to work out the height. On a screen 411 dp wide, kFullWidth computes
// the height from 411, yet the returned size still carries kFullWidth; a width of 320 is used as
// it is.
AdSize PrimaryAdNetwork::current_orientation_anchored_adaptive_banner_size(int width_dp) const {
    Vec2 screen = m_core->screen_dp();
    float width = width_dp == AdSize::kFullWidth ? screen.x : static_cast<float>(width_dp);
    return {width_dp, detail::adaptive_height(width, screen.y), AdSize::Type::AnchoredAdaptive};
}
float PrimaryAdNetwork::pixels_per_dp() const { return m_core->pixels_per_dp(); }
Vec2 PrimaryAdNetwork::screen_size_dp() const { return m_core->screen_dp(); }
void PrimaryAdNetwork::set_link_opener(LinkOpener opener) { m_core->runtime->set_link_opener(std::move(opener)); }
const HouseAdsSettings& PrimaryAdNetwork::settings() const { return m_core->settings; }
World& PrimaryAdNetwork::world() const { return m_core->world; }

// --- BannerView -------------------------------------------------------------------------------

BannerView::BannerView(PrimaryAdNetwork& network, std::string ad_unit_id, AdSize size, AdPosition position)
    : m_state(std::make_shared<detail::ViewState>()) {
    m_state->core = network.m_core;
    m_state->ad_unit_id = std::move(ad_unit_id);
    m_state->size = size;
    m_state->position = position;
    // Decides which picture creative() names: the medium rectangle uses the creative's MREC
    // picture, and every other size its banner.
    m_state->mrec = size == AdSize::medium_rectangle();
    // The core is given the state and not the view, so it never has to follow a BannerView's
    // address.
    network.m_core->views.push_back(m_state);
    network.m_core->runtime->host();
}

BannerView::~BannerView() { destroy(); }

// The request's contents are ignored. Once the network is gone the call does nothing, and no
// failure event is raised.
void BannerView::load_ad(const AdRequest&) {
    if (auto core = m_state->core.lock()) core->load_view(m_state);
}
// Only records the wish to be visible. Unlike hide(), it does not touch the scene object, so
// is_drawn() does not change here.
void BannerView::show() {
    if (!m_state->destroyed) m_state->visible = true;
}
void BannerView::hide() {
    if (!m_state->destroyed) m_state->visible = false;
    // Off the screen now, not at the next layout.
    if (auto core = m_state->core.lock())
        if (SceneObject* o = core->world.get(m_state->object)) o->set_active(false);
    // Reset here as well, so is_drawn() and screen_rect() agree with the hidden view straight
    // away.
    m_state->drawn = false;
    m_state->screen_rect = {};
}
void BannerView::destroy() {
    if (m_state->destroyed) return;
    // Set before anything is torn down, so a second call, including the destructor's after an
    // explicit destroy(), returns at the check above.
    m_state->destroyed = true;
    m_state->drawn = false;
    m_state->screen_rect = {};
    m_state->clear();
    if (auto core = m_state->core.lock()) {
        // A timer id of 0 means no load is pending. Cancelling keeps a load in flight from
        // answering for a destroyed view.
        if (m_state->load_timer) core->runtime->cancel(m_state->load_timer);
        if (SceneObject* o = core->world.get(m_state->object)) core->world.destroy_immediate(*o);
    }
    // Cleared even when the core is gone, so no stale timer or object id stays in the state.
    m_state->load_timer = 0;
    m_state->object = m_state->creative_object = 0;
}

bool BannerView::is_destroyed() const { return m_state->destroyed; }
bool BannerView::is_loaded() const { return m_state->loaded && !m_state->destroyed; }
bool BannerView::is_drawn() const { return m_state->drawn; }
const std::string& BannerView::ad_unit_id() const { return m_state->ad_unit_id; }
AdSize BannerView::size() const { return m_state->size; }
AdPosition BannerView::position() const { return m_state->position; }
// Density-independent width times the screen's scale: a view 320 dp wide at 2.5 pixels per dp
// gives 800. Returns 0 once the network is gone.
float BannerView::width_in_pixels() const {
    auto core = m_state->core.lock();
    return core ? core->view_size_dp(*m_state).x * core->pixels_per_dp() : 0;
}
float BannerView::height_in_pixels() const {
    auto core = m_state->core.lock();
    return core ? core->view_size_dp(*m_state).y * core->pixels_per_dp() : 0;
}
Rect BannerView::screen_rect() const { return m_state->screen_rect; }
std::string BannerView::creative() const {
    if (!m_state->loaded) return {};
    return m_state->mrec ? m_state->creative.mrec : m_state->creative.banner;
}

Event<>& BannerView::on_loaded() { return m_state->loaded_event; }
Event<AdError>& BannerView::on_load_failed() { return m_state->load_failed; }
Event<AdValue>& BannerView::on_paid() { return m_state->paid; }
Event<>& BannerView::on_impression_recorded() { return m_state->impression; }
Event<>& BannerView::on_clicked() { return m_state->clicked; }
Event<>& BannerView::on_full_screen_content_opened() { return m_state->opened; }
Event<>& BannerView::on_full_screen_content_closed() { return m_state->closed; }

// --- full-screen ads --------------------------------------------------------------------------

FullScreenAd::FullScreenAd(detail::AdKey, std::shared_ptr<detail::FullScreenState> state) : m_state(std::move(state)) {}

// Letting go of an ad also dismisses its overlay, so the caller has to keep the ad for as long as
// it should stay on screen.
FullScreenAd::~FullScreenAd() { destroy(); }

// An ad is good for one show: once shown it never becomes showable again, and another has to be
// loaded. Expiry is asked of the core on each call, so the answer can turn false just by waiting.
bool FullScreenAd::can_show_ad() const {
    auto core = m_state->core.lock();
    return core && !m_state->destroyed && !m_state->shown && !core->expired(*m_state);
}

void FullScreenAd::destroy() {
    if (m_state->destroyed) return;
    m_state->destroyed = true;
    m_state->clear();
    if (auto core = m_state->core.lock()) core->dismiss_overlay(*m_state);
}

bool FullScreenAd::is_destroyed() const { return m_state->destroyed; }
// The id alone is not enough, since the overlay object may have been destroyed elsewhere; looking
// it up in the world confirms that it still exists.
bool FullScreenAd::is_showing() const {
    auto core = m_state->core.lock();
    return core && m_state->overlay && core->world.get(m_state->overlay);
}
const std::string& FullScreenAd::ad_unit_id() const { return m_state->ad_unit_id; }
std::string FullScreenAd::creative() const { return m_state->creative.full; }

// Does not consult can_show_ad() itself; the core receives the state and decides. With the network
// gone, neither the reward callback nor the failed event fires.
void FullScreenAd::show_ad(std::function<void(const Reward&)> on_reward) {
    if (auto core = m_state->core.lock()) core->show_full_screen(m_state, std::move(on_reward));
}

Event<AdValue>& FullScreenAd::on_paid() { return m_state->paid; }
Event<>& FullScreenAd::on_impression_recorded() { return m_state->impression; }
Event<>& FullScreenAd::on_clicked() { return m_state->clicked; }
Event<>& FullScreenAd::on_full_screen_content_opened() { return m_state->opened; }
Event<>& FullScreenAd::on_full_screen_content_closed() { return m_state->closed; }
Event<AdError>& FullScreenAd::on_full_screen_content_failed() { return m_state->failed; }

// The orientation is read when the load is requested, not when it is answered. The callback
// receives either an ad and no error, or a null ad and the error.
void InterstitialAd::load(PrimaryAdNetwork& network, const std::string& ad_unit_id, const AdRequest&,
                          LoadCallback callback, const Component* owner) {
    network.m_core->load_full_screen(
        FullScreenFormat::Interstitial, ad_unit_id, network.world().application().orientation(),
        [callback = std::move(callback)](std::shared_ptr<detail::FullScreenState> s, std::optional<AdError> e) {
            // An empty callback is allowed; a loaded state is then simply dropped, as nobody is
            // there to take the ad.
            if (!callback) return;
            if (s) callback(detail::PrimaryCore::make_ad<InterstitialAd>(std::move(s)), std::nullopt);
            else callback(nullptr, std::move(e));
        },
        detail::owner_id(owner));
}
void InterstitialAd::show() { show_ad(nullptr); }

void RewardedAd::load(PrimaryAdNetwork& network, const std::string& ad_unit_id, const AdRequest&, LoadCallback callback,
                      const Component* owner) {
    network.m_core->load_full_screen(
        FullScreenFormat::Rewarded, ad_unit_id, network.world().application().orientation(),
        [callback = std::move(callback)](std::shared_ptr<detail::FullScreenState> s, std::optional<AdError> e) {
            if (!callback) return;
            if (s) callback(detail::PrimaryCore::make_ad<RewardedAd>(std::move(s)), std::nullopt);
            else callback(nullptr, std::move(e));
        },
        detail::owner_id(owner));
}
// The reward callback belongs to the show and not to the load, so it is handed over here.
void RewardedAd::show(std::function<void(const Reward&)> on_user_earned_reward) {
    show_ad(std::move(on_user_earned_reward));
}
// Read from the shared presentation settings, so every rewarded ad unit reports the same reward.
// After the network is gone it is a default-constructed Reward.
Reward RewardedAd::reward_item() const {
    auto core = m_state->core.lock();
    return core ? core->settings.presentation.reward : Reward{};
}

// Unlike the other two formats, the caller chooses the orientation instead of it being taken from
// the application.
void AppOpenAd::load(PrimaryAdNetwork& network, const std::string& ad_unit_id, ScreenOrientation orientation,
                     const AdRequest&, LoadCallback callback, const Component* owner) {
    network.m_core->load_full_screen(
        FullScreenFormat::AppOpen, ad_unit_id, orientation,
        [callback = std::move(callback)](std::shared_ptr<detail::FullScreenState> s, std::optional<AdError> e) {
            if (!callback) return;
            if (s) callback(detail::PrimaryCore::make_ad<AppOpenAd>(std::move(s)), std::nullopt);
            else callback(nullptr, std::move(e));
        },
        detail::owner_id(owner));
}
void AppOpenAd::show() { show_ad(nullptr); }
ScreenOrientation AppOpenAd::orientation() const { return m_state->orientation; }

}  // namespace lacq::platform
