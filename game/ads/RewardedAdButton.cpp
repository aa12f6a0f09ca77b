/*
 * Opens a rewarded attempt, then compares the manager's reward count each frame; the first rise
 * under this widget's id closes the attempt and pays out once.
 */
#include "game/ads/RewardedAdButton.h"

#include "engine/core/log.h"
#include "engine/scene/reflect.h"
#include "game/ads/AdsManager.h"
#include "game/ads/ads_calls.h"

namespace lacq::game {

void RewardedAdButton::WatchAd() {
    AdsManager* ads = AdsManager::instance;
    m_waiting = ads != nullptr;
    // Noted before the request, so a reward earned during the call still shows as a change.
    m_earned_before = ads ? ads->rewardsEarned : 0;
    ads::FetchAndCheckRewardedAd(rewardID);
}

void RewardedAdButton::update() {
    if (!m_waiting) return;
    AdsManager* ads = AdsManager::instance;
    if (!ads || ads->object().is_destroyed() || ads->rewardsEarned == m_earned_before) return;
    // Noted even when the reward is for another id, so it is not looked at again while this
    // attempt stays open.
    m_earned_before = ads->rewardsEarned;
    if (ads->sName != rewardID) return;
    m_waiting = false;
    ++grantedCount;
    log_info("reward granted: {}", rewardID);
    ads::LogEventInGame("rewarded_unlock", "reward", rewardID);
    if (SceneObject* shown = rewardGranted.get()) shown->set_active(true);
    m_on_granted.raise();
}

void RewardedAdButton::reflect(scene::Reflector<RewardedAdButton>& r) {
    r.field("rewardID", &RewardedAdButton::rewardID);
    r.field("rewardGranted", &RewardedAdButton::rewardGranted);
    r.field("grantedCount", &RewardedAdButton::grantedCount);
    r.op("WatchAd", &RewardedAdButton::WatchAd);
    r.event("on_granted", &RewardedAdButton::on_granted);
}

}  // namespace lacq::game
