/*
 * Passes each ad call to the one handler kept for the whole program, or logs its name when none is
 * set.
 */
#include "game/shell/ads_calls.h"

#include "engine/core/log.h"

namespace lacq::game {

namespace {
AdCallHandler& handler() {
    // Built on first use, so a handler can be installed even during static initialisation.
    static AdCallHandler h;
    return h;
}
}  // namespace

const char* ad_call_name(AdCall call) {
    switch (call) {
    case AdCall::RequestInterstitial: return "RequestInterstitial";
    case AdCall::ShowInterstitial: return "ShowInterstitial";
    case AdCall::ShowBanner: return "ShowBanner";
    case AdCall::HideBanner: return "HideBanner";
    case AdCall::ShowAppOpenAd: return "ShowAppOpenAd";
    case AdCall::RateUs: return "RateUs";
    case AdCall::PrivacyPolicy: return "PrivacyPolicy";
    case AdCall::MoreGames: return "MoreGames";
    }
    // Reached only by a value outside the enumeration, since each enumerator returns above.
    return "?";
}

void set_ad_call_handler(AdCallHandler h) { handler() = std::move(h); }

void call_ads(World& world, AdCall call) {
    if (handler()) {
        handler()(world, call);
        return;
    }
    log_info("no ad manager: {}", ad_call_name(call));
}

}  // namespace lacq::game
