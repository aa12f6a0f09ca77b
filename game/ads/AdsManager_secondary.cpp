// AdsManager and the secondary network: its start, the loading of its interstitial and
// rewarded placements, and its listener's answers, told apart by placement id.

#include "game/ads/AdsManager.h"

namespace lacq::game {

void AdsManager::InitializeSecondaryAds() {
    platform::SecondaryAdNetwork* network = secondary();
    if (!network || network->is_initialized()) return;
    network->initialize(secondaryGameId, false, this);
}

void AdsManager::OnSecondaryInitializationComplete() {
    LoadSecondaryInterstitial();
    if (usingRewardedAd) LoadSecondaryRewarded();
}

void AdsManager::OnSecondaryInitializationFailed(platform::SecondaryInitializationError, const std::string&) {}

void AdsManager::LoadSecondaryInterstitial() {
    if (isSecondaryInterstitialLoading || consentWithdrawn || !show_interstitial_ad) return;
    platform::SecondaryAdNetwork* network = secondary();
    if (!network || !network->is_initialized()) return;
    isSecondaryInterstitialLoading = true;
    network->load(secondaryInterstitialId, this);
}

void AdsManager::LoadSecondaryRewarded() {
    if (isSecondaryRewardedLoading || consentWithdrawn || !show_rewarded_ad) return;
    platform::SecondaryAdNetwork* network = secondary();
    if (!network || !network->is_initialized()) return;
    isSecondaryRewardedLoading = true;
    network->load(secondaryRewardedId, this);
}

void AdsManager::OnSecondaryAdLoaded(const std::string& adUnitId) {
    if (adUnitId == secondaryInterstitialId) {
        isSecondaryInterstitialLoaded = true;
        isSecondaryInterstitialLoading = false;
    }
    if (adUnitId == secondaryRewardedId) {
        isSecondaryRewardedLoaded = true;
        isSecondaryRewardedLoading = false;
    }
}

void AdsManager::OnSecondaryAdFailedToLoad(const std::string& adUnitId, platform::SecondaryLoadError,
                                           const std::string&) {
    if (adUnitId == secondaryInterstitialId) {
        isSecondaryInterstitialLoaded = false;
        isSecondaryInterstitialLoading = false;
    }
    if (adUnitId == secondaryRewardedId) {
        isSecondaryRewardedLoaded = false;
        isSecondaryRewardedLoading = false;
    }
}

void AdsManager::OnSecondaryAdShowStart(const std::string&) {}

void AdsManager::OnSecondaryAdShowClick(const std::string& adUnitId) {
    if (adUnitId == secondaryInterstitialId) {
        debug("Secondary network interstitial clicked");
        LogEvent("interstitial_ad_clicked");
    }
    if (adUnitId == secondaryRewardedId) {
        debug("Secondary network rewarded ad clicked");
        LogEvent("rewarded_ad_clicked");
    }
}

void AdsManager::OnSecondaryAdShowComplete(const std::string& adUnitId,
                                           platform::ShowCompletionState showCompletionState) {
    if (adUnitId == secondaryInterstitialId) {
        isSecondaryInterstitialLoaded = false;
        LoadSecondaryInterstitial();
    } else if (adUnitId == secondaryRewardedId && showCompletionState == platform::ShowCompletionState::Completed) {
        isSecondaryRewardedLoaded = false;
        grant_reward();
        LoadSecondaryRewarded();
    }
    show_loading_panel(false);
    start_routine(PermitAppOpenAdShow());
}

void AdsManager::OnSecondaryAdShowFailure(const std::string&, platform::SecondaryShowError, const std::string&) {
    show_loading_panel(false);
    start_routine(PermitAppOpenAdShow());
}

}  // namespace lacq::game
