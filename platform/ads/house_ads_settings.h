#pragma once
// Configuration of the two house ad networks: how each format of each network fills, how long
// its loads take, how often loads and shows fail, which creatives are served and how the
// full-screen ads behave on screen. Plain values with defaults; from_json reads the settings
// file's "ads" section (docs/ads.md describes every key). A key of the wrong type or out of
// range, and an unknown key, is one log line naming it; the default then stays.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/ads/ad_types.h"

namespace lacq::platform {

// One format of one network. Rates are probabilities from 0 to 1, drawn from the network's
// seeded random numbers, so a run with the same settings and calls gives the same answers.
struct AdFormatSettings {
    double fill_rate = 1;           // a request that did not fail gets an ad
    double load_time = 0.5;         // seconds of game time from the request to its answer
    double load_failure_rate = 0;   // the request fails with a network error instead
    double show_failure_rate = 0;   // full-screen ads: a show fails instead of putting the ad on screen
    double refresh_interval = 0;    // banners and MRECs: reload while visible; 0 = never
    double expires_after = 0;       // primary full-screen ads: seconds of game time a loaded ad stays showable; 0 = never
    bool operator==(const AdFormatSettings&) const = default;
};

// One cross-promoted game: its three pictures (sprite names under the sprites folder) and the
// link a tap on any of them opens.
struct HouseCreative {
    std::string game;
    std::string banner;  // 320 × 50
    std::string mrec;    // 300 × 250
    std::string full;    // portrait, 1080 × 1920
    std::string link;
    bool operator==(const HouseCreative&) const = default;
};

// How ads look and behave on screen, shared by both networks.
struct HousePresentation {
    double close_button_delay = 2;  // seconds (real time) before a full-screen ad can be closed
    double reward_countdown = 5;    // seconds a rewarded ad counts down before it grants the reward
    Reward reward{"reward", 1};
    double phone_width_dp = 411;    // the short side of the phone the window stands for, in dp
    int views_sort_order = 30000;   // canvas of banner and MREC views
    int full_screen_sort_order = 30100;  // canvas of each full-screen ad
    bool operator==(const HousePresentation&) const = default;
};

struct PrimaryNetworkSettings {
    uint64_t seed = 1;
    double initialization_time = 0.1;  // seconds of game time before initialisation completes
    // In the order initialisation reports them.
    std::vector<std::pair<std::string, AdapterStatus>> adapters{
        {"com.lacqueria.houseads.HouseAdapter", {AdapterState::Ready, "House creatives", 0}}};
    AdFormatSettings banner{1, 0.5, 0, 0, 30, 0};
    AdFormatSettings mrec{1, 0.5, 0, 0, 30, 0};
    AdFormatSettings interstitial{1, 0.5, 0, 0, 0, 3600};
    AdFormatSettings rewarded{1, 0.5, 0, 0, 0, 3600};
    AdFormatSettings app_open{1, 0.5, 0, 0, 0, 14400};
    bool operator==(const PrimaryNetworkSettings&) const = default;
};

enum class SecondaryFormat { Interstitial, Rewarded };

struct SecondaryNetworkSettings {
    uint64_t seed = 2;
    double initialization_time = 0.1;
    bool initialization_fails = false;
    // Placement id to format, in the order of their names. An id not listed is rewarded when
    // its name contains "rewarded" (any case), otherwise an interstitial.
    std::vector<std::pair<std::string, SecondaryFormat>> placements{
        {"Interstitial_Android", SecondaryFormat::Interstitial}, {"Interstitial_iOS", SecondaryFormat::Interstitial},
        {"Rewarded_Android", SecondaryFormat::Rewarded},         {"Rewarded_iOS", SecondaryFormat::Rewarded}};
    // Fill, load time and failures; placements neither refresh nor expire.
    AdFormatSettings interstitial{1, 0.5, 0, 0, 0, 0};
    AdFormatSettings rewarded{1, 0.5, 0, 0, 0, 0};
    bool operator==(const SecondaryNetworkSettings&) const = default;

    SecondaryFormat format_of(const std::string& placement_id) const;
};

struct HouseAdsSettings {
    HousePresentation presentation;
    std::vector<HouseCreative> creatives = default_creatives();
    PrimaryNetworkSettings primary;
    SecondaryNetworkSettings secondary;
    bool operator==(const HouseAdsSettings&) const = default;

    // The "ads" section of the settings file; anything it leaves out keeps its default.
    static HouseAdsSettings from_json(const nlohmann::json& section);
    // The studio's three games of assets/sprites/ads.
    static std::vector<HouseCreative> default_creatives();
};

}  // namespace lacq::platform
