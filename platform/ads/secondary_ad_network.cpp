/*
 * Simulates an ad network's cycle of initialising, loading and showing, with house creatives,
 * timed answers and random failures. The public class forwards to a SecondaryCore, and delayed
 * tasks hold that core by weak pointer, so they do nothing once it is gone. A successful load puts
 * a creative and its picture into the map of loaded placements, a show takes them out, and a
 * rewarded ad skipped early puts them back. Listener calls are deferred and go through Guarded,
 * which checks at delivery time that a component listener's object still exists.
 */
#include "platform/ads/secondary_ad_network.h"

#include <map>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/render/texture.h"
#include "platform/ads/house_full_screen_ad.h"

namespace lacq::platform {

// The switch has no default label, so compilers that warn about unhandled enumerators can point
// out a new one. A value outside the enum falls through to the last line and reads as
// INTERNAL_ERROR.
const char* secondary_error_name(SecondaryInitializationError error) {
    switch (error) {
    case SecondaryInitializationError::InternalError: return "INTERNAL_ERROR";
    case SecondaryInitializationError::InvalidArgument: return "INVALID_ARGUMENT";
    case SecondaryInitializationError::AdBlockerDetected: return "AD_BLOCKER_DETECTED";
    }
    return "INTERNAL_ERROR";
}

const char* secondary_error_name(SecondaryLoadError error) {
    switch (error) {
    case SecondaryLoadError::InitializeFailed: return "INITIALIZE_FAILED";
    case SecondaryLoadError::InternalError: return "INTERNAL_ERROR";
    case SecondaryLoadError::InvalidArgument: return "INVALID_ARGUMENT";
    case SecondaryLoadError::NoFill: return "NO_FILL";
    case SecondaryLoadError::Timeout: return "TIMEOUT";
    }
    return "INTERNAL_ERROR";
}

const char* secondary_error_name(SecondaryShowError error) {
    switch (error) {
    case SecondaryShowError::NotInitialized: return "NOT_INITIALIZED";
    case SecondaryShowError::NotReady: return "NOT_READY";
    case SecondaryShowError::VideoPlayerError: return "VIDEO_PLAYER_ERROR";
    case SecondaryShowError::InvalidArgument: return "INVALID_ARGUMENT";
    case SecondaryShowError::NoConnection: return "NO_CONNECTION";
    case SecondaryShowError::AlreadyShowing: return "ALREADY_SHOWING";
    case SecondaryShowError::InternalError: return "INTERNAL_ERROR";
    }
    return "INTERNAL_ERROR";
}

// A value outside the enum reads as UNDETERMINED, so it is not mistaken for a completed view.
const char* completion_state_name(ShowCompletionState state) {
    switch (state) {
    case ShowCompletionState::Skipped: return "SKIPPED";
    case ShowCompletionState::Completed: return "COMPLETED";
    case ShowCompletionState::Undetermined: return "UNDETERMINED";
    }
    return "UNDETERMINED";
}

namespace detail {
namespace {

// A listener, and the scene object it lives on when it is a component, so that a call for a
// listener whose object is gone can be dropped instead of reaching freed memory.
template <typename L>
struct Guarded {
    // Borrowed, not owned. A listener that is no component has to stay alive until its last
    // answer, because get() has no way to check it.
    L* listener = nullptr;
    // Zero means that there is no object to check: the listener is null or is not a component.
    ObjectId owner = 0;

    // The id is read now, while the listener is certainly alive; get() later looks it up without
    // touching the listener. A null listener makes the cast null too and leaves the owner at 0.
    explicit Guarded(L* l) : listener(l) {
        if (auto* c = dynamic_cast<Component*>(l)) owner = c->object().id();
    }
    // Call this when the answer is delivered, not when it is queued, since the object can go in
    // between. Null tells the caller to skip the call; only a vanished object is logged, because
    // passing no listener is allowed.
    L* get(const World& world, const char* what) const {
        if (!listener) return nullptr;
        if (owner && !world.get(owner)) {
            log_warning("house ads: dropped the secondary network's {}: its listener's object is gone", what);
            return nullptr;
        }
        return listener;
    }
};

}  // namespace

// Has to be owned by a shared_ptr: weak_from_this() would otherwise be empty and the deferred
// tasks would silently do nothing.
class SecondaryCore : public std::enable_shared_from_this<SecondaryCore> {
public:
    SecondaryCore(World& w, const HouseAdsSettings& s)
        : world(w),
          settings(s),
          runtime(std::make_shared<HouseAdsRuntime>(w, "SecondaryAdNetwork", s, s.secondary.seed)) {}

    // Takes down ads still on screen. The weak pointers have already expired here, so a closed
    // callback run by dismiss() returns early and reports no completion.
    ~SecondaryCore() {
        for (ObjectId id : overlays)
            if (SceneObject* o = world.get(id))
                if (auto* ad = o->get<HouseFullScreenAd>()) ad->dismiss();
    }

    // Returns a reference into the core's own settings copy, valid as long as the core.
    const AdFormatSettings& format(SecondaryFormat f) const {
        return f == SecondaryFormat::Rewarded ? settings.secondary.rewarded : settings.secondary.interstitial;
    }

    // Runs `fn` from the host's next update, unless the core is gone by then.
    template <typename Fn>
    void later(Fn fn) {
        // The core owns the runtime that holds this task, so a strong pointer here would have the
        // core keep itself alive while the task waits.
        runtime->post([weak = weak_from_this(), fn = std::move(fn)] {
            if (auto core = weak.lock()) fn(*core);
        });
    }

    // An accepted call either starts a run, joins the one in progress or, once done, gets a fresh
    // completion. Only a call that starts a run sets the game id and test mode; later calls leave
    // them as they are.
    void initialize(const std::string& id, bool test, SecondaryInitializationListener* listener) {
        Guarded<SecondaryInitializationListener> guarded(listener);
        // The state stays untouched, so a bad call does not disturb a run in progress, and its
        // listener gets only its own failure.
        if (id.empty()) {
            log_warning("house ads: secondary network: initialise needs a game id");
            later([guarded](SecondaryCore& core) {
                if (auto* l = guarded.get(core.world, "initialisation failure"))
                    l->on_initialization_failed(SecondaryInitializationError::InvalidArgument, "The game id is empty.");
            });
            return;
        }
        // Added before the state is looked at, because all the paths below answer through this
        // list.
        waiting.push_back(guarded);
        if (state == Init::Done) {
            later([](SecondaryCore& core) { core.complete_initialization(); });
            return;
        }
        if (state == Init::Running) return;
        state = Init::Running;
        game_id = id;
        test_mode = test;
        log_info("house ads: secondary network initialising for game {}{}", id, test ? " in test mode" : "");
        runtime->after(settings.secondary.initialization_time, [weak = weak_from_this()] {
            if (auto core = weak.lock()) core->complete_initialization();
        });
    }

    // Answers everyone waiting at once. If initialize is called twice after success, two
    // completions are queued: the first answers both listeners and the second finds an empty list.
    void complete_initialization() {
        // Once done, the network cannot fall back: a repeated initialise completes even when the
        // settings ask for failure. A failed first run returns to None, which lets the next call
        // try again.
        bool fails = state != Init::Done && settings.secondary.initialization_fails;
        state = fails ? Init::None : Init::Done;
        // The list is taken out before any listener runs, so one that calls initialize from its
        // answer adds to the emptied member and not to the vector being walked. The clear() makes
        // the moved-from vector definitely empty.
        auto listeners = std::move(waiting);
        waiting.clear();
        if (fails) log_info("house ads: secondary network failed to initialise");
        for (auto& guarded : listeners) {
            auto* l = guarded.get(world, fails ? "initialisation failure" : "initialisation completion");
            if (!l) continue;
            if (fails) l->on_initialization_failed(SecondaryInitializationError::InternalError,
                                                   "The house ad server did not answer.");
            else l->on_initialization_complete();
        }
    }

    // Decides the outcome now and reports it after the load time. Refusals skip that wait and come
    // through later().
    void load(const std::string& placement, SecondaryLoadListener* listener) {
        Guarded<SecondaryLoadListener> guarded(listener);
        auto fail_later = [this, guarded, placement](SecondaryLoadError error, std::string message) {
            later([guarded, placement, error, message](SecondaryCore& core) {
                if (auto* l = guarded.get(core.world, "load answer")) l->on_ad_failed_to_load(placement, error, message);
            });
        };
        if (placement.empty()) return fail_later(SecondaryLoadError::InvalidArgument, "The placement id is empty.");
        // An initialisation still running counts as not initialised, so callers have to wait for
        // its completion before loading.
        if (state != Init::Done)
            return fail_later(SecondaryLoadError::InitializeFailed, "The network is not initialised.");
        SecondaryFormat f = settings.secondary.format_of(placement);
        const AdFormatSettings& fs = format(f);
        // Both draws are made on every accepted load, whatever the first one gives, and at the
        // request instead of the answer. The outcome therefore does not depend on the order in
        // which overlapping loads finish.
        bool failed = runtime->chance(fs.load_failure_rate);
        bool filled = runtime->chance(fs.fill_rate);
        runtime->after(fs.load_time, [weak = weak_from_this(), guarded, placement, f, failed, filled] {
            auto core = weak.lock();
            if (!core) return;
            // May be null; the load still takes effect then, and only the notification is lost.
            auto* l = guarded.get(core->world, "load answer");
            // A network failure wins over a missing fill: with failed true and filled false the
            // listener gets InternalError, not NoFill.
            if (failed || !filled) {
                log_info("house ads: secondary placement '{}' failed to load ({})", placement,
                         failed ? "network error" : "no fill");
                if (l)
                    l->on_ad_failed_to_load(placement, failed ? SecondaryLoadError::InternalError : SecondaryLoadError::NoFill,
                                            failed ? "Network error: the house ad server did not answer." : "No fill.");
                return;
            }
            const HouseCreative& c = core->runtime->next_creative(f == SecondaryFormat::Rewarded ? 1 : 0);
            // Assignment replaces an earlier entry, so loading a placement twice leaves one ad to
            // show, the later one. The creative is copied, and the picture is fetched now so that
            // the show need not wait for it.
            core->loaded[placement] = {c, core->runtime->full_screen_picture(c.full)};
            log_info("house ads: secondary placement '{}' loaded ({})", placement, c.game);
            if (l) l->on_ad_loaded(placement);
        });
    }

    // Checks run from the cheapest refusal to the random one, and the placement is taken out of
    // the map only after the last, so a refused show leaves a loaded ad loaded.
    void show(const std::string& placement, SecondaryShowListener* listener) {
        Guarded<SecondaryShowListener> guarded(listener);
        // Captures by reference because it is used only within this call; the inner task runs
        // later and so copies what it needs.
        auto fail = [&](SecondaryShowError error, std::string message) {
            log_info("house ads: secondary placement '{}' failed to show: {}", placement, message);
            later([guarded, placement, error, message](SecondaryCore& core) {
                if (auto* l = guarded.get(core.world, "show failure")) l->on_show_failure(placement, error, message);
            });
        };
        if (placement.empty()) return fail(SecondaryShowError::InvalidArgument, "The placement id is empty.");
        if (state != Init::Done) return fail(SecondaryShowError::NotInitialized, "The network is not initialised.");
        auto it = loaded.find(placement);
        if (it == loaded.end()) return fail(SecondaryShowError::NotReady, "The placement is not loaded.");
        if (HouseFullScreenAd::on_screen(world))
            return fail(SecondaryShowError::AlreadyShowing, "Another full-screen ad is already showing.");
        SecondaryFormat f = settings.secondary.format_of(placement);
        if (runtime->chance(format(f).show_failure_rate))
            return fail(SecondaryShowError::VideoPlayerError, "The video player failed.");
        // Copied out first, since erasing the entry invalidates the iterator and destroys what it
        // points to.
        HouseCreative creative = it->second.creative;
        std::shared_ptr<Texture> picture = it->second.picture;  // kept until the overlay has it
        loaded.erase(it);
        log_info("house ads: showing secondary placement '{}' ({})", placement, creative.game);

        // Queued before the overlay exists, so no click or completion of this show can be queued
        // ahead of its start.
        later([guarded, placement](SecondaryCore& core) {
            if (auto* l = guarded.get(core.world, "show start")) l->on_show_start(placement);
        });
        FullScreenContent content;
        content.kind = f == SecondaryFormat::Rewarded ? FullScreenContent::Kind::Rewarded : FullScreenContent::Kind::Interstitial;
        content.creative = creative.full;
        content.link = creative.link;
        content.badge = test_mode ? "Test Ad" : "Ad";
        // Shared by the two callbacks below: reward_earned sets it and closed reads it.
        auto rewarded = std::make_shared<bool>(false);
        FullScreenCallbacks callbacks;
        // The overlay keeps the callbacks and belongs to the scene, so they must not keep the core
        // alive.
        std::weak_ptr<SecondaryCore> weak = weak_from_this();
        callbacks.clicked = [weak, guarded, placement] {
            if (auto core = weak.lock())
                core->later([guarded, placement](SecondaryCore& c) {
                    if (auto* l = guarded.get(c.world, "show click")) l->on_show_click(placement);
                });
        };
        callbacks.reward_earned = [rewarded] { *rewarded = true; };
        // Holds the creative and picture as well, so that a skipped ad can go back into the map
        // exactly as it was.
        callbacks.closed = [weak, guarded, placement, f, rewarded, creative, picture](bool by_player) {
            auto core = weak.lock();
            if (!core) return;
            // Who closed the ad is tested first: an overlay removed by something else is
            // Undetermined even if the reward was earned. When the player closes it, an
            // interstitial is Completed, a rewarded ad with its reward is Completed, and one
            // without is Skipped.
            ShowCompletionState completion = !by_player                                      ? ShowCompletionState::Undetermined
                                        : f == SecondaryFormat::Rewarded && !*rewarded ? ShowCompletionState::Skipped
                                                                                        : ShowCompletionState::Completed;
            // A rewarded video skipped before its reward is not used up, as on a real network:
            // the placement can be shown again without another load (unless one has been
            // loaded meanwhile).
            if (completion == ShowCompletionState::Skipped) core->loaded.emplace(placement, Loaded{creative, picture});
            core->later([guarded, placement, completion](SecondaryCore& c) {
                if (auto* l = guarded.get(c.world, "show completion")) l->on_show_complete(placement, completion);
            });
        };
        HouseFullScreenAd& overlay = HouseFullScreenAd::show(*runtime, std::move(content), std::move(callbacks));
        // Forgets overlays that have left the world, so the list does not grow with each show.
        std::erase_if(overlays, [this](ObjectId id) { return !world.get(id); });
        overlays.push_back(overlay.object().id());
    }

    World& world;
    // A copy, so later changes to the caller's settings have no effect here.
    HouseAdsSettings settings;
    std::shared_ptr<HouseAdsRuntime> runtime;
    // None goes to Running on an accepted initialise, then to Done, or back to None on failure.
    enum class Init { None, Running, Done } state = Init::None;
    std::string game_id;
    bool test_mode = false;
    std::vector<Guarded<SecondaryInitializationListener>> waiting;
    struct Loaded {
        HouseCreative creative;
        std::shared_ptr<Texture> picture;  // the creative, ready before the show
    };
    // Keyed by placement id; having an entry is what makes a placement ready to show.
    std::map<std::string, Loaded> loaded;
    std::vector<ObjectId> overlays;
};

}  // namespace detail

SecondaryAdNetwork::SecondaryAdNetwork(World& world, const HouseAdsSettings& settings)
    : m_core(std::make_shared<detail::SecondaryCore>(world, settings)) {}

// Drops the network's hold on the core. If a listener destroys the network during its call, the
// pointer locked by the running task keeps the core until that task ends.
SecondaryAdNetwork::~SecondaryAdNetwork() = default;

void SecondaryAdNetwork::initialize(const std::string& game_id, bool test_mode, SecondaryInitializationListener* listener) {
    m_core->initialize(game_id, test_mode, listener);
}
// False while initialisation is running as well as after it failed.
bool SecondaryAdNetwork::is_initialized() const { return m_core->state == detail::SecondaryCore::Init::Done; }
const std::string& SecondaryAdNetwork::game_id() const { return m_core->game_id; }
bool SecondaryAdNetwork::test_mode() const { return m_core->test_mode; }
void SecondaryAdNetwork::load(const std::string& placement_id, SecondaryLoadListener* listener) {
    m_core->load(placement_id, listener);
}
void SecondaryAdNetwork::show(const std::string& placement_id, SecondaryShowListener* listener) {
    m_core->show(placement_id, listener);
}
// Turns false as soon as a show is accepted, and true again if a rewarded ad is skipped.
bool SecondaryAdNetwork::is_loaded(const std::string& placement_id) const {
    return m_core->loaded.count(placement_id) != 0;
}
void SecondaryAdNetwork::set_link_opener(LinkOpener opener) { m_core->runtime->set_link_opener(std::move(opener)); }
const HouseAdsSettings& SecondaryAdNetwork::settings() const { return m_core->settings; }

}  // namespace lacq::platform
