/*
 * Turns load and show requests into timed answers, on-screen objects and events for the house ads.
 * A load settles its outcome when it is called, waits on a runtime timer, then hands over a new
 * full-screen state or updates the view's own. The core keeps only weak pointers to those states,
 * so the ad objects decide how long they live. Showing a full-screen ad puts up an overlay whose
 * callbacks queue events back onto its state, while a per-frame pass creates, places, fills and
 * refreshes the views. The core must be held by a shared pointer, and start() must run before the
 * per-frame pass or pause events can work.
 */
#pragma once
// The house ads' primary network behind PrimaryAdNetwork and its ad objects: the state of each
// full-screen ad and view, and the core that loads, shows, lays out and reports them. Only
// primary_ad_network.cpp includes this header.

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>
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
#include "platform/ads/primary_ad_network.h"

namespace lacq::platform::detail {

enum class FullScreenFormat { Interstitial, Rewarded, AppOpen };

inline const char* format_name(FullScreenFormat f) {
    switch (f) {
    case FullScreenFormat::Interstitial: return "interstitial";
    case FullScreenFormat::Rewarded: return "rewarded";
    case FullScreenFormat::AppOpen: return "app-open";
    }
    return "interstitial";
}

// Rotation counters of the creatives, one per format.
enum CreativeKind { kBannerKind, kMrecKind, kInterstitialKind, kRewardedKind, kAppOpenKind };

// An id is kept instead of the pointer because the owner may be deleted while the answer is
// pending; owner_gone() can still look the id up in the world. 0 stands for no owner.
inline ObjectId owner_id(const Component* owner) { return owner ? owner->object().id() : 0; }

// Phone SDKs' anchored adaptive banner height for a width in dp: by the width, kept between
// 50 dp and the smaller of 90 dp and 15 % of the screen's height.
inline int adaptive_height(float width_dp, float screen_height_dp) {
    // Worked example: 360 dp wide on a 640 dp high screen gives 360 / 320 * 50 = 56.25, so 56,
    // under the cap of 90. Turned to 640 by 360, the width gives 81 but 15 % of 360 caps it at 54.
    float w = width_dp;
    int h = w > 655 ? static_cast<int>(std::lround(w / 728 * 90))
            : w > 632 ? 81
            : w > 526 ? static_cast<int>(std::lround(w / 468 * 60))
            : w > 432 ? 68
                      : static_cast<int>(std::lround(w / 320 * 50));
    int cap = std::min(90, static_cast<int>(std::lround(screen_height_dp * 0.15f)));
    // The floor is applied last, so it beats the cap: a screen 300 dp high has a cap of 45, yet
    // the banner is still 50 dp high.
    return std::max(std::min(h, cap), 50);
}

// Fractions of the screen from its lower-left corner. layout_views() multiplies the space left
// over beside the view by them, so 0 puts it flush left or bottom, 1 flush right or top and 0.5 in
// the middle.
inline Vec2 anchor_of(AdPosition p) {
    switch (p) {
    case AdPosition::Top: return {0.5f, 1};
    case AdPosition::Bottom: return {0.5f, 0};
    case AdPosition::TopLeft: return {0, 1};
    case AdPosition::TopRight: return {1, 1};
    case AdPosition::BottomLeft: return {0, 0};
    case AdPosition::BottomRight: return {1, 0};
    case AdPosition::Center: return {0.5f, 0.5f};
    }
    return {0.5f, 0};
}

// Holds all that one loaded ad knows, apart from the ad object, so timers and overlay callbacks
// can refer to it weakly. The destroyed flag is what raise() tests before it delivers an event.
struct FullScreenState {
    std::weak_ptr<PrimaryCore> core;
    FullScreenFormat format = FullScreenFormat::Interstitial;
    std::string ad_unit_id;
    HouseCreative creative;
    std::shared_ptr<Texture> picture;  // the creative, ready before the show
    ScreenOrientation orientation = ScreenOrientation::Portrait;
    // Runtime time of the load's answer, not of the request; expired() measures the ad's life from
    // here.
    double loaded_at = 0;
    bool destroyed = false;
    // Set before the show-failure draw, so an attempt that fails there uses the ad up as well.
    bool shown = false;
    // World id of the overlay while it is up, 0 otherwise.
    ObjectId overlay = 0;
    std::function<void(const Reward&)> on_reward;
    Event<AdValue> paid;
    Event<> impression, clicked, opened, closed;
    Event<AdError> failed;

    // Releases the picture and whatever the callbacks and subscribers captured. The flags and the
    // overlay id stay as they are, so taking the overlay down is a separate step, done by
    // dismiss_overlay().
    void clear() {
        picture.reset();
        on_reward = nullptr;
        paid.clear();
        impression.clear();
        clicked.clear();
        opened.clear();
        closed.clear();
        failed.clear();
    }
};

// Requests write loaded and the creative, and layout_views() derives the scene objects, drawn and
// the screen rectangle from them each frame. A failed refresh leaves loaded and the creative
// alone, so the previous creative stays up.
struct ViewState {
    std::weak_ptr<PrimaryCore> core;
    std::string ad_unit_id;
    AdSize size;
    AdPosition position = AdPosition::Bottom;
    bool mrec = false;
    bool destroyed = false;
    bool visible = true;  // views start shown, as on a phone
    bool loaded = false;
    // Result of the last layout pass, loaded and visible together; view_clicked() ignores taps
    // while it is false.
    bool drawn = false;
    // One impression per loaded creative: each successful load resets it, while hiding and showing
    // the view again does not.
    bool impression_done = false;
    HouseCreative creative;
    // 0 when no load is in flight. A non-zero value also holds back the automatic refresh.
    HouseAdsRuntime::TimerId load_timer = 0;
    double next_refresh = 0;
    // World id of the view's strip, made on the first frame the view is drawn; 0 before that.
    ObjectId object = 0;
    ObjectId creative_object = 0;
    // Pixel size the current picture was requested at. Zero forces a new request, because the
    // layout never asks for less than 1 by 1.
    int picture_w = 0, picture_h = 0;
    Rect screen_rect;
    Vec2 size_dp;
    Event<> loaded_event;
    Event<AdError> load_failed;
    Event<AdValue> paid;
    Event<> impression, clicked, opened, closed;

    void clear() {
        loaded_event.clear();
        load_failed.clear();
        paid.clear();
        impression.clear();
        clicked.clear();
        opened.clear();
        closed.clear();
    }
};

// Needs to be owned by a shared pointer, since timers, hooks and callbacks get at it through
// weak_from_this() and do nothing once it is gone.
class PrimaryCore : public std::enable_shared_from_this<PrimaryCore> {
public:
    using Deliver = std::function<void(std::shared_ptr<FullScreenState>, std::optional<AdError>)>;

    PrimaryCore(World& w, const HouseAdsSettings& s)
        : world(w),
          settings(s),
          runtime(std::make_shared<HouseAdsRuntime>(w, "PrimaryAdNetwork", s, s.primary.seed)) {}

    // States can outlive the core because the ad objects own them, so their overlays, timers and
    // scene objects are taken down here and the ids zeroed. Weak pointers to the core no longer
    // lock at this point, so callbacks set off by the teardown return early.
    ~PrimaryCore() {
        world.application().pause_changed().unsubscribe(pause_token);
        for (auto& weak : showing)
            if (auto s = weak.lock()) dismiss_overlay(*s);
        for (auto& weak : views)
            if (auto v = weak.lock()) {
                if (v->load_timer) runtime->cancel(v->load_timer);
                v->load_timer = 0;
                if (SceneObject* o = world.get(v->object)) world.destroy_immediate(*o);
                v->object = 0;
            }
    }

    // After the shared pointer exists: hooks that refer back to the core.
    void start() {
        // The core owns the runtime, so a strong pointer in the runtime's hooks would form a cycle
        // and keep both alive.
        std::weak_ptr<PrimaryCore> weak = weak_from_this();
        runtime->set_host_setup([this](SceneObject& host) {
            host.add<ui::RectTransform>();
            ui::Canvas& canvas = host.add<ui::Canvas>();
            canvas.sort_order = settings.presentation.views_sort_order;
            // Drawn over the game as a phone SDK's view is, so out of the game's own pictures.
            canvas.platform_view = true;
            // One canvas unit is one dp of a phone whose short side is phone_width_dp.
            auto dp = static_cast<float>(settings.presentation.phone_width_dp);
            // The same value on both axes agrees with pixels_per_dp(), which divides the window's
            // shorter side by it whichever way the window is turned.
            canvas.reference_resolution = {dp, dp};
        });
        runtime->set_every_frame([weak] {
            if (auto core = weak.lock()) core->layout_views();
        });
        // The token is kept because the application can outlast the core; the destructor
        // unsubscribes with it.
        pause_token = world.application().pause_changed().subscribe([weak](bool paused) {
            if (auto core = weak.lock()) {
                AppState state = paused ? AppState::Background : AppState::Foreground;
                log_info("house ads: app state {}", app_state_name(state));
                // Raised at once, not queued through raise(), so subscribers hear of a pause while
                // it is happening instead of on a later update.
                core->app_state.raise(state);
            }
        });
    }

    const AdFormatSettings& format(FullScreenFormat f) const {
        switch (f) {
        case FullScreenFormat::Interstitial: return settings.primary.interstitial;
        case FullScreenFormat::Rewarded: return settings.primary.rewarded;
        case FullScreenFormat::AppOpen: return settings.primary.app_open;
        }
        return settings.primary.interstitial;
    }
    const AdFormatSettings& view_format(bool mrec) const { return mrec ? settings.primary.mrec : settings.primary.banner; }

    // An answer without an owner (id 0) is never dropped. The text in what only names the dropped
    // answer in the log.
    bool owner_gone(ObjectId owner, const std::string& what) const {
        if (!owner || world.get(owner)) return false;
        log_warning("house ads: dropped the {}: its object is gone", what);
        return true;
    }

    // Queues `fn` on the state for the host's next update; it never runs once the state is
    // destroyed.
    template <typename State, typename Fn>
    void raise(const std::shared_ptr<State>& state, Fn fn) {
        // The weak pointer keeps a queued event from prolonging the ad's life, and the destroyed
        // test runs at delivery, so an event queued before destroy() is dropped too. The locked
        // pointer keeps the state valid even if a handler releases the ad object.
        runtime->post([weak = std::weak_ptr<State>(state), fn = std::move(fn)] {
            auto s = weak.lock();
            if (s && !s->destroyed) fn(*s);
        });
    }

    // AdKey can only be constructed by this class, which lets the ad constructors be public for
    // make_unique and still keeps others from making ads.
    template <typename T>
    static std::unique_ptr<T> make_ad(std::shared_ptr<FullScreenState> state) {
        return std::make_unique<T>(AdKey{}, std::move(state));
    }

    // --- initialisation -----------------------------------------------------------------
    InitializationStatus status() const {
        InitializationStatus s;
        for (auto& [name, adapter] : settings.primary.adapters) s.adapters[name] = adapter;
        return s;
    }

    void initialize(PrimaryAdNetwork::InitializationCallback cb, ObjectId owner) {
        // The callback joins the list before the state is looked at, so one completion serves
        // everyone waiting: two calls while initialisation is running share one timer and are both
        // answered when it fires.
        waiting.emplace_back(std::move(cb), owner);
        std::weak_ptr<PrimaryCore> weak = weak_from_this();
        auto complete = [weak] {
            auto core = weak.lock();
            if (!core) return;
            // Set before the callbacks run, so a callback that calls initialize() again gets a
            // further completion posted instead of waiting on a timer that has already fired.
            core->init = Init::Done;
            // Moved out first because a callback may call initialize() and append to waiting,
            // which would invalidate the loop over it.
            auto list = std::move(core->waiting);
            core->waiting.clear();
            InitializationStatus st = core->status();
            for (auto& [callback, who] : list)
                if (callback && !core->owner_gone(who, "initialisation completion")) callback(st);
        };
        if (init == Init::Running) return;
        if (init == Init::Done) {
            runtime->post(complete);
            return;
        }
        init = Init::Running;
        log_info("house ads: primary network initialising with {} adapter(s)", settings.primary.adapters.size());
        runtime->after(settings.primary.initialization_time, complete);
    }

    // --- full-screen ads ----------------------------------------------------------------
    void load_full_screen(FullScreenFormat f, const std::string& id, ScreenOrientation orientation, Deliver deliver,
                          ObjectId owner) {
        std::string what = fmt::format("{} load answer for '{}'", format_name(f), id);
        std::weak_ptr<PrimaryCore> weak = weak_from_this();
        // Every outcome goes through here, so the checks for a living core and owner are made when
        // the answer is due, not when it was requested. If the owner is gone, a freshly loaded
        // state is simply released.
        auto finish = [weak, deliver = std::move(deliver), owner, what](std::shared_ptr<FullScreenState> s,
                                                                       std::optional<AdError> e) {
            auto core = weak.lock();
            if (!core || core->owner_gone(owner, what)) return;
            deliver(std::move(s), std::move(e));
        };
        if (id.empty()) {
            // Posted so the callback does not run inside the load call. No chance is drawn for an
            // empty id, so it does not shift the outcomes of later loads.
            runtime->post([finish] { finish(nullptr, AdError{load_error::kInvalidRequest, "Invalid request: the ad unit id is empty."}); });
            return;
        }
        const AdFormatSettings& fs = format(f);
        // Both chances are drawn on the call, even if the first already means failure, so the
        // results depend on the order of the calls and not on which timer fires first. A network
        // failure takes precedence over no fill.
        bool failed = runtime->chance(fs.load_failure_rate);
        bool filled = runtime->chance(fs.fill_rate);
        runtime->after(fs.load_time, [weak, f, id, orientation, failed, filled, finish] {
            auto core = weak.lock();
            if (!core) return;
            if (failed) {
                log_info("house ads: {} '{}' failed to load (network error)", format_name(f), id);
                finish(nullptr, AdError{load_error::kNetwork, "Network error: the house ad server did not answer."});
                return;
            }
            if (!filled) {
                log_info("house ads: {} '{}' got no fill", format_name(f), id);
                finish(nullptr, AdError{load_error::kNoFill, "No fill."});
                return;
            }
            auto s = std::make_shared<FullScreenState>();
            s->core = weak;
            s->format = f;
            s->ad_unit_id = id;
            s->orientation = orientation;
            s->loaded_at = core->runtime->now();
            int kind = f == FullScreenFormat::Interstitial ? kInterstitialKind
                       : f == FullScreenFormat::Rewarded   ? kRewardedKind
                                                           : kAppOpenKind;
            // Reached only by a successful load, so failures and missing fill do not advance the
            // creative rotation.
            s->creative = core->runtime->next_creative(kind);
            s->picture = core->runtime->full_screen_picture(s->creative.full);
            log_info("house ads: {} '{}' loaded ({})", format_name(f), id, s->creative.game);
            finish(std::move(s), std::nullopt);
        });
    }

    bool expired(const FullScreenState& s) const {
        double life = format(s.format).expires_after;
        // A life of zero or less means the ad does not expire. Otherwise the limit itself counts
        // as expired: loaded at 10 with a life of 30, the ad is refused from 40 on.
        return life > 0 && runtime->now() - s.loaded_at >= life;
    }

    // Either refuses with a queued failure event or puts up the overlay. Refusals before shown is
    // set leave the ad unused, so one turned away because the app was paused or another ad was up
    // can be shown later if it has not expired. A destroyed ad is ignored without an event.
    void show_full_screen(const std::shared_ptr<FullScreenState>& s, std::function<void(const Reward&)> on_reward) {
        if (s->destroyed) return;
        auto fail = [&](int code, const char* message) {
            log_info("house ads: {} '{}' failed to show: {}", format_name(s->format), s->ad_unit_id, message);
            raise(s, [error = AdError{code, message}](FullScreenState& st) { st.failed.raise(error); });
        };
        if (s->shown) return fail(show_error::kAdReused, "The ad has already been shown.");
        if (expired(*s)) return fail(show_error::kNotReady, "The ad has expired; load a new one.");
        if (world.application().is_paused()) return fail(show_error::kAppNotForeground, "The app is not in the foreground.");
        if (HouseFullScreenAd::on_screen(world)) return fail(show_error::kInternal, "Another full-screen ad is already showing.");
        s->shown = true;
        if (runtime->chance(format(s->format).show_failure_rate))
            return fail(show_error::kShowFailure, "The house ad could not be shown.");
        // Stored only once the show is certain, and on the state instead of in the overlay's
        // callbacks, so clear() can drop it.
        s->on_reward = std::move(on_reward);
        log_info("house ads: showing {} '{}' ({})", format_name(s->format), s->ad_unit_id, s->creative.game);
        // These three are queued, so show returns before the caller sees the first of them.
        raise(s, [](FullScreenState& st) { st.opened.raise(); });
        raise(s, [](FullScreenState& st) { st.impression.raise(); });
        raise(s, [](FullScreenState& st) { st.paid.raise(AdValue{}); });

        FullScreenContent content;
        content.kind = s->format == FullScreenFormat::Rewarded ? FullScreenContent::Kind::Rewarded
                    : s->format == FullScreenFormat::AppOpen ? FullScreenContent::Kind::AppOpen
                                                             : FullScreenContent::Kind::Interstitial;
        content.creative = s->creative.full;
        content.link = s->creative.link;
        FullScreenCallbacks callbacks;
        std::weak_ptr<FullScreenState> weak = s;
        std::weak_ptr<PrimaryCore> weak_core = weak_from_this();
        callbacks.closed = [weak_core, weak](bool) {
            auto core = weak_core.lock();
            auto st = weak.lock();
            if (!core || !st) return;
            // Cleared straight away, so the state no longer counts as on screen while the closed
            // event is still waiting in the queue.
            st->overlay = 0;
            core->raise(st, [](FullScreenState& x) { x.closed.raise(); });
        };
        // The callbacks hold the state only weakly, so dropping the ad object ends it.
        callbacks.clicked = [weak_core, weak] {
            auto core = weak_core.lock();
            if (auto st = weak.lock(); core && st) core->raise(st, [](FullScreenState& x) { x.clicked.raise(); });
        };
        callbacks.reward_earned = [weak_core, weak, reward = settings.presentation.reward] {
            auto core = weak_core.lock();
            if (auto st = weak.lock(); core && st)
                core->raise(st, [reward](FullScreenState& x) {
                    // Tested at delivery because the function may be empty or may have been
                    // dropped by clear() in the meantime.
                    if (x.on_reward) x.on_reward(reward);
                });
        };
        HouseFullScreenAd& overlay = HouseFullScreenAd::show(*runtime, std::move(content), std::move(callbacks));
        s->overlay = overlay.object().id();
        // Prunes entries whose ad object has been released, so the list does not grow with each
        // show. Entries of finished ads still held by the caller do no harm, as their overlay id
        // is 0.
        std::erase_if(showing, [](const std::weak_ptr<FullScreenState>& w) { return w.expired(); });
        showing.push_back(weak);
    }

    // Does nothing if no overlay is up or its object has already left the world; the id ends up 0
    // in each case.
    void dismiss_overlay(FullScreenState& s) {
        if (SceneObject* o = s.overlay ? world.get(s.overlay) : nullptr)
            if (auto* overlay = o->get<HouseFullScreenAd>()) overlay->dismiss();
        s.overlay = 0;
    }

    // --- banner and MREC views ----------------------------------------------------------
    Vec2 screen_dp() const {
        float ppd = pixels_per_dp();
        const Application& app = world.application();
        return {static_cast<float>(app.screen_width()) / ppd, static_cast<float>(app.screen_height()) / ppd};
    }
    float pixels_per_dp() const {
        const Application& app = world.application();
        // At least 1, because screen_dp() divides by the result and a window with a zero side
        // would otherwise give a zero divisor. Example: 1080 by 1920 pixels with a phone width of
        // 360 dp is 3 pixels per dp, hence a screen of 360 by 640 dp.
        float short_side = static_cast<float>(std::max(1, std::min(app.screen_width(), app.screen_height())));
        return short_side / static_cast<float>(settings.presentation.phone_width_dp);
    }
    // Standard sizes are taken as given. Other sizes are worked out from the current screen on
    // each call, so an adaptive view follows a resized window.
    Vec2 view_size_dp(const ViewState& v) const {
        if (v.size.type == AdSize::Type::Standard)
            return {static_cast<float>(v.size.width), static_cast<float>(v.size.height)};
        Vec2 screen = screen_dp();
        float width = v.size.width == AdSize::kFullWidth ? screen.x : static_cast<float>(v.size.width);
        return {width, static_cast<float>(adaptive_height(width, screen.y))};
    }

    // Used for the caller's requests and for the automatic refresh. The creative already loaded
    // stays on the view until the new answer arrives.
    void load_view(const std::shared_ptr<ViewState>& v) {
        if (v->destroyed) return;
        if (v->load_timer) runtime->cancel(v->load_timer);  // a new request replaces one in flight
        v->load_timer = 0;
        const char* kind = v->mrec ? "MREC" : "banner";
        if (v->ad_unit_id.empty()) {
            raise(v, [](ViewState& st) {
                st.load_failed.raise(AdError{load_error::kInvalidRequest, "Invalid request: the ad unit id is empty."});
            });
            return;
        }
        const AdFormatSettings& fs = view_format(v->mrec);
        // Drawn now and carried into the timer, as for full-screen loads, to keep outcomes in call
        // order.
        bool failed = runtime->chance(fs.load_failure_rate);
        bool filled = runtime->chance(fs.fill_rate);
        std::weak_ptr<PrimaryCore> weak_core = weak_from_this();
        std::weak_ptr<ViewState> weak = v;
        v->load_timer = runtime->after(fs.load_time, [weak_core, weak, failed, filled, kind] {
            auto core = weak_core.lock();
            auto st = weak.lock();
            if (!core || !st || st->destroyed) return;
            // Cleared before any event is raised, so a handler that loads again starts a fresh
            // timer and does not try to cancel the one now running.
            st->load_timer = 0;
            const AdFormatSettings& f = core->view_format(st->mrec);
            // Set for failures too, so a view still drawing an older creative tries again one
            // interval later instead of on the next frame. A view that has never loaded is not
            // drawn and so does not retry by itself.
            st->next_refresh = core->runtime->now() + f.refresh_interval;
            if (failed || !filled) {
                AdError error = failed ? AdError{load_error::kNetwork, "Network error: the house ad server did not answer."}
                                       : AdError{load_error::kNoFill, "No fill."};
                log_info("house ads: {} '{}' failed to load: {}", kind, st->ad_unit_id, error.message);
                // Raised directly: this already runs from the timer, outside the load call, and
                // the destroyed flag was checked above.
                st->load_failed.raise(error);
                return;
            }
            st->creative = core->runtime->next_creative(st->mrec ? kMrecKind : kBannerKind);
            st->loaded = true;
            st->impression_done = false;
            // Makes layout_views() fetch the new creative's picture even though the view's size
            // has not changed.
            st->picture_w = st->picture_h = 0;
            log_info("house ads: {} '{}' loaded ({})", kind, st->ad_unit_id, st->creative.game);
            st->loaded_event.raise();
        });
    }

    void view_clicked(const std::weak_ptr<ViewState>& weak) {
        auto v = weak.lock();
        // The creative's button may still report a tap after the view was destroyed or while it is
        // not drawn; such a tap opens nothing and raises nothing.
        if (!v || v->destroyed || !v->drawn) return;
        runtime->open_link(v->creative.link);
        raise(v, [](ViewState& st) { st.clicked.raise(); });
        // The link takes the player to the store and back in one go.
        raise(v, [](ViewState& st) { st.opened.raise(); });
        raise(v, [](ViewState& st) { st.closed.raise(); });
    }

    // Builds the strip with the creative and its button as children, and records their ids. Size
    // and picture are left to layout_views(), which calls this when a drawable view has no object
    // in the world.
    SceneObject& make_view_object(SceneObject& root, const std::shared_ptr<ViewState>& v) {
        SceneObject& o = world.create(v->mrec ? "MRECView" : "BannerView", &root);
        o.add<ui::RectTransform>();
        // The strip takes every tap on the view; only the creative's button opens its link.
        auto& background = o.add<ui::Image>();
        background.color = {0.97f, 0.96f, 0.98f, 1};
        std::weak_ptr<PrimaryCore> weak_core = weak_from_this();
        std::weak_ptr<ViewState> weak = v;
        SceneObject& creative = world.create("Creative", &o);
        creative.add<ui::RectTransform>();
        creative.add<ui::Image>().raycast_target = false;
        CallToAction::add_to(world, creative, v->mrec ? kMrecCallToAction : kBannerCallToAction, [weak_core, weak] {
            if (auto core = weak_core.lock()) core->view_clicked(weak);
        });
        v->object = o.id();
        v->creative_object = creative.id();
        // A newly made image has no picture, so the remembered size must not match, even when this
        // replaces an object that was lost.
        v->picture_w = v->picture_h = 0;
        return o;
    }

    // Runs every frame and brings the scene into line with the view states, so show, hide and load
    // only need to change flags. It also starts the impression and refresh steps, which therefore
    // happen only for views that are drawn.
    void layout_views() {
        std::erase_if(views, [](const std::weak_ptr<ViewState>& w) {
            auto v = w.lock();
            return !v || v->destroyed;
        });
        if (views.empty()) return;
        std::shared_ptr<PrimaryCore> self = shared_from_this();
        SceneObject& root = runtime->host();
        const float ppd = pixels_per_dp();
        const Application& app = world.application();
        const auto sw = static_cast<float>(app.screen_width()), sh = static_cast<float>(app.screen_height());
        // Works on a copy, so a change to views during the pass cannot invalidate the loop.
        for (auto& weak : std::vector<std::weak_ptr<ViewState>>(views)) {
            auto v = weak.lock();
            if (!v || v->destroyed) continue;
            bool drawn = v->loaded && v->visible;
            SceneObject* o = world.get(v->object);
            if (!o && drawn) o = &make_view_object(root, v);
            v->drawn = drawn && o;
            if (o) o->set_active(v->drawn);
            if (!v->drawn) {
                v->screen_rect = {};
                // Leaving here also skips the refresh test, so a hidden view requests nothing
                // until it is shown again.
                continue;
            }
            Vec2 size = view_size_dp(*v);
            v->size_dp = size;
            Vec2 anchor = anchor_of(v->position);
            o->get<ui::RectTransform>()->set_fixed(anchor, size, {}, anchor);
            // Example at 3 pixels per dp in a 1080 by 1920 window: a 320 by 50 banner is 960 by
            // 150 pixels, so at the bottom it sits at x = (1080 - 960) * 0.5 = 60, y = 0, and at
            // the top at y = 1770.
            v->screen_rect = {(sw - size.x * ppd) * anchor.x, (sh - size.y * ppd) * anchor.y, size.x * ppd, size.y * ppd};

            // The creative keeps its own shape, centred on the view.
            Vec2 art = v->mrec ? Vec2{300, 250} : Vec2{320, 50};
            // The smaller ratio wins, so nothing is cropped or stretched. A 360 by 56 view gives
            // min(1.125, 1.12) = 1.12, so the banner art is 358.4 by 56 dp, which is 1075 by 168
            // pixels at 3 pixels per dp.
            float fit = std::min(size.x / art.x, size.y / art.y);
            Vec2 fitted = art * fit;
            if (SceneObject* c = world.get(v->creative_object)) {
                c->get<ui::RectTransform>()->set_fixed({0.5f, 0.5f}, fitted);
                int pw = std::max(1, static_cast<int>(std::lround(fitted.x * ppd)));
                int ph = std::max(1, static_cast<int>(std::lround(fitted.y * ppd)));
                if (pw != v->picture_w || ph != v->picture_h) {
                    // Noted before the picture is requested, so a request that yields nothing is
                    // not repeated every frame, only after a new size or a new load.
                    v->picture_w = pw;
                    v->picture_h = ph;
                    auto* image = c->get<ui::Image>();
                    std::shared_ptr<Texture> t =
                        runtime->picture(v->mrec ? v->creative.mrec : v->creative.banner, pw, ph);
                    // Emptied first, so if no picture comes back the previous creative does not
                    // stay on screen.
                    image->sprite = {};
                    if (t) {
                        image->sprite.texture = t;
                        image->sprite.rect = {0, 0, static_cast<float>(t->width()), static_cast<float>(t->height())};
                    }
                    image->sprite.name = v->mrec ? v->creative.mrec : v->creative.banner;
                }
            }
            if (!v->impression_done) {
                // Marked when queued, not when delivered, so the next frame does not queue the
                // pair again.
                v->impression_done = true;
                raise(v, [](ViewState& st) { st.impression.raise(); });
                raise(v, [](ViewState& st) { st.paid.raise(AdValue{}); });
            }
            double refresh = view_format(v->mrec).refresh_interval;
            // The timer test stops a new request on every frame while one is in flight. With an
            // interval of 30 and a load time of 1, an answer at 5 leads to a request at 35, an
            // answer at 36 and the next request at 66. An interval of zero or less turns
            // refreshing off.
            if (refresh > 0 && !v->load_timer && !app.is_paused() && runtime->now() >= v->next_refresh) load_view(v);
        }
    }

    World& world;
    HouseAdsSettings settings;
    std::shared_ptr<HouseAdsRuntime> runtime;
    bool main_thread_events = false;
    bool ios_pause = false;
    enum class Init { None, Running, Done } init = Init::None;
    // Completion callbacks not yet answered, each with its owner's id or 0.
    std::vector<std::pair<PrimaryAdNetwork::InitializationCallback, ObjectId>> waiting;
    Event<AppState> app_state;
    Event<bool>::Token pause_token = 0;
    // Weak, so a view released without destroy() drops out at the next layout pass.
    std::vector<std::weak_ptr<ViewState>> views;
    // Ads that were put on screen, kept so the destructor can dismiss any overlay still up.
    std::vector<std::weak_ptr<FullScreenState>> showing;
};

}  // namespace lacq::platform::detail
