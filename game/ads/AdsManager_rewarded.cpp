// AdsManager's rewarded ads: a widget's request loads the primary ad while the loading panel
// stays up for 7.5 s, then shows it, else the secondary one, else the no-ad panel. The reward
// is earned when the ad says so, and readable for that frame (userGrantedReward) and for the
// rest of the launch (rewardsEarned).

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "game/ads/AdsManager.h"
#include "game/ads/held_ads.h"
#include "platform/ads/primary_ad_network.h"

namespace lacq::game {

using platform::AdError;
using platform::RewardedAd;

void AdsManager::FetchAndCheckRewardedAd(const std::string& rewardID) {
    if (isPrimaryInitialized && !consentWithdrawn && show_rewarded_ad) {
        debug("Rewarded Ad Request Call");
        // Set before the request, so the id is the latest one asked for even when
        // RequestRewardedAd returns early because a load is already running.
        sName = rewardID;
        RequestRewardedAd();
        return;
    }
    debug("ShowRewarded Ad Not Available");
    // No waiting routine starts on this path, so the player gets the no-ad panel at once instead
    // of after 7.5 s.
    show_loading_panel(false);
    start_routine(HideNoAdPanel());
    start_routine(PermitAppOpenAdShow());
}

void AdsManager::RequestRewardedAd() {
    debug("Rewarded Ad Load Request-Enter");
    if (!isPrimaryInitialized || consentWithdrawn || !show_rewarded_ad || Only_One_Rewarded_Ad_Req_Allow) return;
    platform::PrimaryAdNetwork* network = primary();
    if (!network) return;
    // Covers the load only: the answer reopens it, with or without an ad.
    Only_One_Rewarded_Ad_Req_Allow = true;
    debug("Rewarded Ad Load Request");
    // The wait and the load run side by side. The load's answer only stores the ad and this
    // routine does the showing, so an ad that takes 9 s misses its 7.5 s wait and stays in
    // rewardedAd, where a later request can find it.
    start_routine(ShowRewardedAd());
    RewardedAd::load(
        *network, primaryRewardedId, platform::AdRequest{},
        [this](std::unique_ptr<RewardedAd> ad, std::optional<AdError> error) {
            Only_One_Rewarded_Ad_Req_Allow = false;
            if (!ad || error) {
                debug("Rewarded Ad Failed To Load");
                // The loading panel is left alone here: the routine is still waiting and will pick
                // the secondary ad or the no-ad panel itself.
                return;
            }
            log_info("REWARDED AD LOADED");
            // Taken before the ad is moved away. The handlers pass it to end_ad to say which ad
            // ended, since the slot may hold a newer one by then.
            RewardedAd* held = ad.get();
            hold(rewardedAd, m_rewarded_on_screen, std::move(ad));
            held->on_clicked().subscribe([this] {
                debug("Rewarded Ad Clicked");
                LogEvent("rewarded_ad_clicked");
            });
            held->on_full_screen_content_closed().subscribe([this, held] {
                debug("Rewarded Ad Closed");
                end_ad(rewardedAd, m_rewarded_on_screen, held);
                show_loading_panel(false);
                start_routine(PermitAppOpenAdShow());
            });
            // The ad was chosen but never came up, so the player is told as if none had been
            // available.
            held->on_full_screen_content_failed().subscribe([this, held](const AdError&) {
                end_ad(rewardedAd, m_rewarded_on_screen, held);
                show_loading_panel(false);
                start_routine(HideNoAdPanel());
                start_routine(PermitAppOpenAdShow());
                debug("Rewarded Ad Failed To Show");
            });
            debug("Rewarded Ad Loaded");
        },
        this);
}

Routine AdsManager::ShowRewardedAd() {
    show_loading_panel(true);
    // Always the whole wait, even when the ad has loaded sooner.
    co_await WaitForSecondsRealtime{7.5f};
    platform::SecondaryAdNetwork* network = world().service<platform::SecondaryAdNetwork>();
    // Consent and both ads are checked after the wait, because any of them can change during it.
    if (!consentWithdrawn && rewardedAd && rewardedAd->can_show_ad()) {
        // Keeps RequestAppOpenAd from starting while this ad is up; PermitAppOpenAdShow sets it
        // back 3 s after the ad ends.
        showAppOpenAd = false;
        rewardedAd->show([this](const platform::Reward&) { grant_reward(); });
        debug("ShowRewarded Ad");
    } else if (!consentWithdrawn && isSecondaryRewardedLoaded && network) {
        showAppOpenAd = false;
        network->show(secondaryRewardedId, this);
    } else {
        debug("ShowRewarded Ad Not Available");
        show_loading_panel(false);
        // Too late for this request, which ends with the no-ad panel; the load is for the next
        // one.
        LoadSecondaryRewarded();
        start_routine(HideNoAdPanel());
        start_routine(PermitAppOpenAdShow());
    }
}

void AdsManager::grant_reward() {
    userGrantedReward = true;
    ++rewardsEarned;
}

Routine AdsManager::HideNoAdPanel() {
    if (SceneObject* panel = noAdAvailablePanel.get()) panel->set_active(true);
    co_await WaitForSecondsRealtime{1.5f};
    // The panel is looked up again because it may have gone during the wait.
    if (SceneObject* panel = noAdAvailablePanel.get()) panel->set_active(false);
}

}  // namespace lacq::game
