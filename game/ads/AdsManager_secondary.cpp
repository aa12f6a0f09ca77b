// AdsManager and the secondary network: its start, the loading of its interstitial and
// rewarded placements, and its listener's answers, told apart by placement id.

#include "game/ads/AdsManager.h"

namespace lacq::game {
namespace {

// The load of `adUnitId` has answered: its placement is loading no more, and loaded or not.
void settle_load(AdsManager& ads, const std::string& adUnitId, bool loaded) {
    // The two tests stand apart, so an id that matches neither changes nothing. For example, a
    // failed rewarded load leaves loaded false and loading false, and the guard in load_secondary
    // then lets a later request through.
    if (adUnitId == ads.secondaryInterstitialId) {
        ads.isSecondaryInterstitialLoaded = loaded;
        ads.isSecondaryInterstitialLoading = false;
    }
    if (adUnitId == ads.secondaryRewardedId) {
        ads.isSecondaryRewardedLoaded = loaded;
        ads.isSecondaryRewardedLoading = false;
    }
}

}  // namespace

void AdsManager::InitializeSecondaryAds() {
    platform::SecondaryAdNetwork* network = secondary();
    if (!network || network->is_initialized()) return;
    // The manager hands itself over as the listener; the network's answer comes back to
    // OnSecondaryInitializationComplete, which starts the first loads.
    network->initialize(secondaryGameId, false, this);
}

void AdsManager::OnSecondaryInitializationComplete() {
    LoadSecondaryInterstitial();
    if (usingRewardedAd) LoadSecondaryRewarded();
}

void AdsManager::OnSecondaryInitializationFailed(platform::SecondaryInitializationError, const std::string&) {}

void AdsManager::LoadSecondaryInterstitial() {
    load_secondary(secondaryInterstitialId, isSecondaryInterstitialLoading, show_interstitial_ad);
}

void AdsManager::LoadSecondaryRewarded() {
    load_secondary(secondaryRewardedId, isSecondaryRewardedLoading, show_rewarded_ad);
}

// `loading` is a reference to the placement's own member flag, so the value set here is the one
// settle_load later clears. `shown` is the format's show switch; a format turned off is not
// loaded.
void AdsManager::load_secondary(const std::string& placement, bool& loading, bool shown) {
    if (loading || consentWithdrawn || !shown) return;
    platform::SecondaryAdNetwork* network = secondary();
    if (!network || !network->is_initialized()) return;
    // Raised before the call, so an answer that arrives from inside load() can still lower it.
    loading = true;
    network->load(placement, this);
}

void AdsManager::OnSecondaryAdLoaded(const std::string& adUnitId) { settle_load(*this, adUnitId, true); }

void AdsManager::OnSecondaryAdFailedToLoad(const std::string& adUnitId, platform::SecondaryLoadError,
                                           const std::string&) {
    settle_load(*this, adUnitId, false);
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
        // The flag drops before the next load starts; done afterwards, it could wipe out a quick
        // answer that the new ad is ready.
        isSecondaryInterstitialLoaded = false;
        LoadSecondaryInterstitial();
    } else if (adUnitId == secondaryRewardedId && showCompletionState == platform::ShowCompletionState::Completed) {
        // Reached only with the state Completed, so a rewarded ad ended in another state grants
        // nothing here.
        isSecondaryRewardedLoaded = false;
        grant_reward();
        LoadSecondaryRewarded();
    }
    // Runs for either placement and whatever the completion state was.
    show_loading_panel(false);
    start_routine(PermitAppOpenAdShow());
}

void AdsManager::OnSecondaryAdShowFailure(const std::string&, platform::SecondaryShowError, const std::string&) {
    // Same ending as after a completed show, whichever placement failed.
    show_loading_panel(false);
    start_routine(PermitAppOpenAdShow());
}

}  // namespace lacq::game
