#include "game/ads/ads_calls.h"

#include "engine/core/log.h"
#include "game/ads/AdsManager.h"

namespace lacq::game::ads {
namespace {

// The live ad manager, or null. Every call leaves one line, "ads: <call>", with a note when
// nobody was there to take it, so a log (or a test) shows what the game asked for and when.
AdsManager* live(const char* what) {
    AdsManager* ads = AdsManager::instance;
    if (ads && !ads->object().is_destroyed()) {
        log_info("ads: {}", what);
        return ads;
    }
    log_info("ads: {} with no ad manager live", what);
    return nullptr;
}

}  // namespace

void RequestInterstitial() {
    if (AdsManager* ads = live("RequestInterstitial")) ads->RequestInterstitial();
}
void ShowInterstitial() {
    if (AdsManager* ads = live("ShowInterstitial")) ads->ShowInterstitial();
}
void ShowBanner() {
    if (AdsManager* ads = live("ShowBanner")) ads->ShowBanner();
}
void HideBanner() {
    if (AdsManager* ads = live("HideBanner")) ads->HideBanner();
}
void ShowAppOpenAd() {
    if (AdsManager* ads = live("ShowAppOpenAd")) ads->ShowAppOpenAd();
}
void RateUs() {
    if (AdsManager* ads = live("RateUs")) ads->RateUs();
}
void PrivacyPolicy() {
    if (AdsManager* ads = live("PrivacyPolicy")) ads->PrivacyPolicy();
}
void PrivacyOptions() {
    if (AdsManager* ads = live("PrivacyOptions")) ads->PrivacyOptions();
}
void MoreGames() {
    if (AdsManager* ads = live("MoreGames")) ads->MoreGames();
}
void FetchAndCheckRewardedAd(const std::string& rewardID) {
    if (AdsManager* ads = live("FetchAndCheckRewardedAd")) ads->FetchAndCheckRewardedAd(rewardID);
}

void LogEventInGame(const std::string& name) {
    if (AdsManager* ads = live("LogEventInGame")) ads->LogEventInGame(name);
}
void LogEventInGame(const std::string& name, const std::string& parameter, const std::string& value) {
    if (AdsManager* ads = live("LogEventInGame")) ads->LogEventInGame(name, parameter, value);
}

}  // namespace lacq::game::ads
