#pragma once
// The game's calls into its ad manager: every one returns at once and yields nothing, and an
// ad comes up later over whatever scene is then current. They go through the live ad manager
// when there is one; while there is none (before the services start, in a test without them)
// each call does nothing, and the game carries on the same way. Every call leaves one log
// line, "ads: <call>" (with " with no ad manager live" when it was dropped).

#include <string>

namespace lacq::game::ads {

void RequestInterstitial();
void ShowInterstitial();
void ShowBanner();
void HideBanner();
void ShowAppOpenAd();
void RateUs();
void PrivacyPolicy();
// The consent form again, so the player can consent or withdraw.
void PrivacyOptions();
void MoreGames();
// A rewarded attempt for `rewardID`; the reward shows as AdsManager::userGrantedReward in the
// frame it is earned (RewardedAdButton watches for it).
void FetchAndCheckRewardedAd(const std::string& rewardID);
// Analytics events (AdsManager::LogEventInGame): a name, or a name with one parameter.
void LogEventInGame(const std::string& name);
void LogEventInGame(const std::string& name, const std::string& parameter, const std::string& value);

}  // namespace lacq::game::ads
