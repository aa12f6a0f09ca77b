#pragma once
// The shell's calls on the ad manager, all of them in one place. Each returns at once and
// yields nothing; an ad, if any, comes up later over whatever scene is then current.
//
// Until an ad manager is wired in, a call does nothing but write one log line naming it
// ("no ad manager: ShowAppOpenAd"). The ad manager installs its handler with
// set_ad_call_handler and takes every call from then on (tests install one that records).

#include <functional>

namespace lacq {
class World;
}

namespace lacq::game {

enum class AdCall {
    RequestInterstitial,
    ShowInterstitial,
    ShowBanner,
    HideBanner,
    ShowAppOpenAd,
    RateUs,         // the game's own store page
    PrivacyPolicy,  // the publisher's privacy-policy page
    MoreGames,      // the publisher's developer page
};

const char* ad_call_name(AdCall call);

using AdCallHandler = std::function<void(World&, AdCall)>;
// An empty handler goes back to logging.
void set_ad_call_handler(AdCallHandler handler);

void call_ads(World& world, AdCall call);

inline void RequestInterstitial(World& w) { call_ads(w, AdCall::RequestInterstitial); }
inline void ShowInterstitial(World& w) { call_ads(w, AdCall::ShowInterstitial); }
inline void ShowBanner(World& w) { call_ads(w, AdCall::ShowBanner); }
inline void HideBanner(World& w) { call_ads(w, AdCall::HideBanner); }
inline void ShowAppOpenAd(World& w) { call_ads(w, AdCall::ShowAppOpenAd); }
inline void RateUs(World& w) { call_ads(w, AdCall::RateUs); }
inline void PrivacyPolicy(World& w) { call_ads(w, AdCall::PrivacyPolicy); }
inline void MoreGames(World& w) { call_ads(w, AdCall::MoreGames); }

}  // namespace lacq::game
