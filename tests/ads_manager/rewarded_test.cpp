// Rewarded ads: the 7.5-second wait that always runs to its end, the secondary fallback, the
// no-ad panel, the one load in flight and the reward flag that lasts one frame.
#include "game/ads/RewardedAdButton.h"
#include "tests/ads_manager/ads_manager_fixture.h"

namespace lacq::test {
namespace {

using RewardedTest = AdsManagerTest;

// Steps until a reward is earned; true when the flag was down between every two frames, so
// readers saw it only in the frame it was earned in.
bool reward_earned_for_one_frame(game::AdsManager& ads, World& w, double max_seconds) {
    double until = w.time().real_time() + max_seconds;
    int before = ads.rewardsEarned;
    while (w.time().real_time() < until) {
        if (ads.userGrantedReward) return false;
        w.step();
        if (ads.rewardsEarned != before) return !ads.userGrantedReward;
    }
    return false;
}

TEST_F(RewardedTest, PrimaryLoadedShowsAfterTheFullWaitGrantsForOneFrameAndPermitsAfterClose) {
    launch_ready();
    ads->FetchAndCheckRewardedAd("hint");
    EXPECT_EQ(ads->sName, "hint");
    frames(1);
    EXPECT_TRUE(panel_up());
    run_for(1.0);
    EXPECT_TRUE(ads->rewardedAd) << "loaded within the wait";
    run_for(6.0);
    EXPECT_FALSE(ad_on_screen()) << "the wait runs to its end";
    run_for(0.6);
    ASSERT_TRUE(ad_on_screen());
    EXPECT_FALSE(ads->showAppOpenAd);
    EXPECT_TRUE(reward_earned_for_one_frame(*ads, world(), 10));
    EXPECT_EQ(ads->rewardsEarned, 1);
    close_ad();
    EXPECT_FALSE(panel_up());
    EXPECT_FALSE(ads->rewardedAd);
    run_for(3.1);
    EXPECT_TRUE(ads->showAppOpenAd);
}

TEST_F(RewardedTest, PrimaryFailsAndTheSecondaryIsShownOnlyACompletedShowRewardsAndReloads) {
    launch_ready({{"house_ads", {{"primary", {{"rewarded", {{"fill_rate", 0}}}}}}}});
    ASSERT_TRUE(ads->isSecondaryRewardedLoaded);
    ads->FetchAndCheckRewardedAd("hint");
    run_for(7.6);
    ASSERT_TRUE(ad_on_screen());
    // Closed before the countdown: skipped, no reward, the placement stays marked loaded.
    close_ad();
    EXPECT_EQ(ads->rewardsEarned, 0);
    EXPECT_FALSE(panel_up());
    EXPECT_TRUE(ads->isSecondaryRewardedLoaded);
    run_for(3.1);

    // The skipped video is still showable: the next attempt shows it again, watched to the end.
    ads->FetchAndCheckRewardedAd("hint");
    run_for(7.6);
    ASSERT_TRUE(ad_on_screen());
    watch_to_the_end();
    EXPECT_EQ(ads->rewardsEarned, 1);
    EXPECT_FALSE(ads->isSecondaryRewardedLoaded);
    EXPECT_TRUE(ads->isSecondaryRewardedLoading) << "reloaded after a completed show";
    EXPECT_FALSE(panel_up());
}

TEST_F(RewardedTest, NothingAvailableShowsTheLoadingPanelThenTheNoAdPanel) {
    launch_ready(no_fill());
    ads->FetchAndCheckRewardedAd("hint");
    run_for(7.4);
    EXPECT_TRUE(panel_up());
    EXPECT_FALSE(no_ad_panel_up());
    run_for(0.2);
    EXPECT_FALSE(panel_up());
    EXPECT_TRUE(no_ad_panel_up());
    run_for(1.2);
    EXPECT_TRUE(no_ad_panel_up());
    run_for(0.4);
    EXPECT_FALSE(no_ad_panel_up());
}

TEST_F(RewardedTest, ASecondCallWhileLoadingOnlyTakesTheRewardId) {
    launch_ready({{"house_ads", {{"primary", {{"rewarded", {{"load_time", 2}}}}}}}});
    size_t first = Log::line_count();
    ads->FetchAndCheckRewardedAd("hint");
    ads->FetchAndCheckRewardedAd("coins");
    EXPECT_EQ(ads->sName, "coins");
    EXPECT_EQ(log_count(first, "DEBUG: Rewarded Ad Load Request"), 1);
    run_for(2.1);
    EXPECT_FALSE(ads->Only_One_Rewarded_Ad_Req_Allow);
    // Once the load has ended, a second call loads again with a routine of its own.
    ads->FetchAndCheckRewardedAd("hint");
    EXPECT_EQ(log_count(first, "DEBUG: Rewarded Ad Load Request"), 2);
}

TEST_F(RewardedTest, SwitchedOffShowsTheNoAdPanelAtOnceAndLoadsNoSecondary) {
    launch_ready(no_fill());
    ads->show_rewarded_ad = false;
    ads->FetchAndCheckRewardedAd("hint");
    frames(1);
    EXPECT_TRUE(no_ad_panel_up());
    EXPECT_FALSE(panel_up());
    EXPECT_FALSE(ads->isSecondaryRewardedLoading);
}

TEST_F(RewardedTest, PrimaryShowFailureFlashesTheNoAdPanel) {
    launch_ready({{"house_ads", {{"primary", {{"rewarded", {{"show_failure_rate", 1}}}}}}}});
    ads->FetchAndCheckRewardedAd("hint");
    run_for(7.7);
    EXPECT_FALSE(ad_on_screen());
    EXPECT_FALSE(panel_up());
    EXPECT_TRUE(no_ad_panel_up());
    EXPECT_FALSE(ads->rewardedAd);
    EXPECT_EQ(ads->rewardsEarned, 0);
}

TEST_F(RewardedTest, TheHintButtonShowsItsRewardOnScreen) {
    launch_ready();
    SceneObject* granted = world().find_path("GameCanvas/hintGranted");
    ASSERT_NE(granted, nullptr);
    EXPECT_FALSE(granted->active_self());
    tap("GameCanvas/hintButton");
    run_for(7.6);
    ASSERT_TRUE(ad_on_screen());
    watch_to_the_end();
    EXPECT_TRUE(granted->active_self());
    EXPECT_EQ(world().find_path("GameCanvas/hintButton")->get<game::RewardedAdButton>()->grantedCount, 1);
}

}  // namespace
}  // namespace lacq::test
