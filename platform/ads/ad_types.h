#pragma once
// The values both house ad networks hand to the game: errors, earnings, rewards, the banner
// sizes and positions of the primary network, adapter states and app states.

#include <cstdint>
#include <map>
#include <string>

namespace lacq::platform {

// Error domain of every error the house networks report.
inline constexpr const char* kHouseAdsDomain = "com.lacqueria.houseads";

// A load or show error of the primary network. Load codes follow the usual mobile ad SDK:
// 0 internal error, 1 invalid request, 2 network error, 3 no fill. Show codes: 0 internal
// error (also: another full-screen ad is on screen), 1 the ad was already shown, 2 the ad is
// not ready (destroyed or expired), 3 the app is not in the foreground, 4 the ad's own
// show failure (the settings' show failure rate).
struct AdError {
    int code = 0;
    std::string message;
    std::string domain = kHouseAdsDomain;
};

namespace load_error {
inline constexpr int kInternal = 0;
inline constexpr int kInvalidRequest = 1;
inline constexpr int kNetwork = 2;
inline constexpr int kNoFill = 3;
}  // namespace load_error
namespace show_error {
inline constexpr int kInternal = 0;
inline constexpr int kAdReused = 1;
inline constexpr int kNotReady = 2;
inline constexpr int kAppNotForeground = 3;
inline constexpr int kShowFailure = 4;
}  // namespace show_error

// What an impression earned. House ads promote the studio's own games and earn nothing.
struct AdValue {
    enum class Precision { Unknown, Estimated, PublisherProvided, Precise };
    int64_t value_micros = 0;
    std::string currency_code = "USD";
    Precision precision = Precision::Precise;
};

// The reward of a rewarded ad, from the settings.
struct Reward {
    std::string type;
    double amount = 0;
    bool operator==(const Reward&) const = default;
};

// An ad request; the game only ever sends an empty one.
struct AdRequest {};

// Where a banner or MREC view is anchored, numbered 0 to 6 in this order.
enum class AdPosition { Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight, Center };
const char* ad_position_name(AdPosition position);

// A banner size in density-independent pixels (dp). The anchored adaptive size takes the
// given width (kFullWidth: the whole screen width, followed when the window changes) and a
// height worked out from it and the screen, as phone SDKs do (PrimaryAdNetwork).
struct AdSize {
    enum class Type { Standard, AnchoredAdaptive };
    static constexpr int kFullWidth = -1;

    int width = 320;
    int height = 50;
    Type type = Type::Standard;

    static AdSize banner() { return {320, 50, Type::Standard}; }
    static AdSize medium_rectangle() { return {300, 250, Type::Standard}; }
    bool operator==(const AdSize&) const = default;
};

// The primary network's app-state notifications.
enum class AppState { Background, Foreground };
const char* app_state_name(AppState state);

enum class AdapterState { NotReady, Ready };
struct AdapterStatus {
    AdapterState state = AdapterState::NotReady;
    std::string description;
    int latency_ms = 0;
    bool operator==(const AdapterStatus&) const = default;
};
// What initialisation reports: every adapter of the settings by name.
struct InitializationStatus {
    std::map<std::string, AdapterStatus> adapters;
};

}  // namespace lacq::platform
