#pragma once
// The secondary house ad network, the fallback for interstitials and rewarded ads, shaped like
// a placement-based video ad SDK: initialise with a game id, then load and show placements,
// each answered through a listener.
//
//   network.initialize("1234567", false, &init_listener);
//   network.load("Rewarded_Android", &load_listener);
//   network.show("Rewarded_Android", &show_listener);
//
// Every listener call runs on the main thread from the network's host object's update, never
// inside the call that caused it. A listener that is also a scene component is not called once
// its object is gone (the call is dropped and logged). Loads answer after the format's load
// time in game time, with fill, failures and show failures drawn from the network's seeded
// random numbers. A placement's format (interstitial or rewarded) comes from the settings.
//
// A show puts a full-screen house ad on screen (house_full_screen_ad.h) and uses the loaded
// placement up; it completes when the overlay closes: completed for an interstitial, and for
// a rewarded ad whose countdown ran out; skipped for a rewarded ad closed before that;
// undetermined when something other than the player removed the overlay. The network must be
// destroyed before its world.

#include <memory>
#include <string>

#include "platform/ads/house_ads_runtime.h"
#include "platform/ads/house_ads_settings.h"

namespace lacq {
class World;
}

namespace lacq::platform {

enum class SecondaryInitializationError { InternalError, InvalidArgument, AdBlockerDetected };
enum class SecondaryLoadError { InitializeFailed, InternalError, InvalidArgument, NoFill, Timeout };
enum class SecondaryShowError {
    NotInitialized, NotReady, VideoPlayerError, InvalidArgument, NoConnection, AlreadyShowing, InternalError
};
enum class ShowCompletionState { Skipped, Completed, Undetermined };

const char* secondary_error_name(SecondaryInitializationError error);
const char* secondary_error_name(SecondaryLoadError error);
const char* secondary_error_name(SecondaryShowError error);
const char* completion_state_name(ShowCompletionState state);

class SecondaryInitializationListener {
public:
    virtual ~SecondaryInitializationListener() = default;
    virtual void on_initialization_complete() = 0;
    virtual void on_initialization_failed(SecondaryInitializationError error, const std::string& message) = 0;
};

class SecondaryLoadListener {
public:
    virtual ~SecondaryLoadListener() = default;
    virtual void on_ad_loaded(const std::string& placement_id) = 0;
    virtual void on_ad_failed_to_load(const std::string& placement_id, SecondaryLoadError error,
                                      const std::string& message) = 0;
};

class SecondaryShowListener {
public:
    virtual ~SecondaryShowListener() = default;
    virtual void on_show_failure(const std::string& placement_id, SecondaryShowError error,
                                 const std::string& message) = 0;
    virtual void on_show_start(const std::string& placement_id) = 0;
    virtual void on_show_click(const std::string& placement_id) = 0;
    virtual void on_show_complete(const std::string& placement_id, ShowCompletionState state) = 0;
};

namespace detail {
class SecondaryCore;
}

class SecondaryAdNetwork {
public:
    SecondaryAdNetwork(World& world, const HouseAdsSettings& settings);
    ~SecondaryAdNetwork();
    SecondaryAdNetwork(const SecondaryAdNetwork&) = delete;
    SecondaryAdNetwork& operator=(const SecondaryAdNetwork&) = delete;

    // Completes after the settings' initialisation time (or fails, when the settings say so,
    // or at once for an empty game id). Called again once initialised, it completes again; a
    // call after a failure tries again. In test mode the ads carry a "Test Ad" badge.
    void initialize(const std::string& game_id, bool test_mode, SecondaryInitializationListener* listener);
    bool is_initialized() const;
    const std::string& game_id() const;
    bool test_mode() const;

    void load(const std::string& placement_id, SecondaryLoadListener* listener);
    void show(const std::string& placement_id, SecondaryShowListener* listener);
    // Loaded and not shown since.
    bool is_loaded(const std::string& placement_id) const;

    void set_link_opener(LinkOpener opener);
    const HouseAdsSettings& settings() const;

private:
    std::shared_ptr<detail::SecondaryCore> m_core;
};

}  // namespace lacq::platform
