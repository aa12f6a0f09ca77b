#include "game/ads/ads_calls.h"

#include "engine/core/log.h"

namespace lacq::game::ads {
namespace {

// No ad manager is wired in yet: the call is noted and dropped.
void nobody_to_call(const char* what) { log_info("ads: {} with no ad manager live", what); }

}  // namespace

void RequestInterstitial() { nobody_to_call("RequestInterstitial"); }
void ShowInterstitial() { nobody_to_call("ShowInterstitial"); }
void ShowBanner() { nobody_to_call("ShowBanner"); }
void HideBanner() { nobody_to_call("HideBanner"); }
void ShowAppOpenAd() { nobody_to_call("ShowAppOpenAd"); }
void RateUs() { nobody_to_call("RateUs"); }
void PrivacyPolicy() { nobody_to_call("PrivacyPolicy"); }
void MoreGames() { nobody_to_call("MoreGames"); }

}  // namespace lacq::game::ads
