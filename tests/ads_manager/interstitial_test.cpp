// Interstitials: the skip counter, the one-second showing routine with its fresh choice, the
// secondary fallback and the permit routine that re-allows app-open ads.
#include "tests/ads_manager/ads_manager_fixture.h"

namespace lacq::test {
namespace {

using InterstitialTest = AdsManagerTest;

TEST_F(InterstitialTest, SkipCounterSeededThreeCountsDownThriceAndTheFourthLoads) {
    // A fresh installation whose first remote copy carries 3.
    // Consent not required here: the networks start once, on the consent answer, so one
    // scheduled request follows.
    before_first_frame = [](World& w) { w.prefs().set_float("interstitial_after_attempt", 3); };
    launch({}, Consent::NotRequired);
    ads->AfterAttemptInterstitial();
    EXPECT_EQ(prefs().get_float("Interstitial_Call_After"), 3.0f);
    EXPECT_EQ(prefs().get_int("firsttimeenter"), 1);
    // The copies that follow do not seed again.
    ASSERT_TRUE(run_until([&] { return ads->updatedRemoteKeysCount > 0 && ads->isPrimaryInitialized; }));
    EXPECT_EQ(prefs().get_float("Interstitial_Call_After"), 3.0f);
    // The request the ready network schedules is the first count-down.
    run_for(1.0);
    EXPECT_EQ(prefs().get_float("Interstitial_Call_After"), 2.0f);
    EXPECT_FALSE(ads->interstitial);

    // Refused calls do not count: format off, load in flight.
    ads->show_interstitial_ad = false;
    ads->RequestInterstitial();
    ads->show_interstitial_ad = true;
    EXPECT_EQ(prefs().get_float("Interstitial_Call_After"), 2.0f);

    ads->RequestInterstitial();
    EXPECT_EQ(prefs().get_float("Interstitial_Call_After"), 1.0f);
    ads->RequestInterstitial();
    EXPECT_EQ(prefs().get_float("Interstitial_Call_After"), 0.0f);
    EXPECT_FALSE(ads->isInterstitial1Loading);
    ads->RequestInterstitial();
    EXPECT_TRUE(ads->isInterstitial1Loading);
    ads->RequestInterstitial();  // in flight: refused, uncounted
    EXPECT_EQ(prefs().get_float("Interstitial_Call_After"), 0.0f);
    ASSERT_TRUE(run_until([&] { return ads->interstitial != nullptr; }));
}

TEST_F(InterstitialTest, ReadyPrimaryShowsAfterOneSecondOfPanelAndPermitsAppOpenThreeSecondsAfterClose) {
    launch_ready();
    ASSERT_TRUE(ads->interstitial && ads->interstitial->can_show_ad());
    ads->ShowInterstitial();
    frames(1);
    EXPECT_TRUE(panel_up());
    EXPECT_FALSE(ad_on_screen());
    EXPECT_TRUE(ads->showAppOpenAd);
    run_for(0.9);
    EXPECT_FALSE(ad_on_screen());
    run_for(0.2);
    EXPECT_TRUE(ad_on_screen());
    EXPECT_FALSE(ads->showAppOpenAd);
    close_ad();
    EXPECT_FALSE(panel_up());
    EXPECT_FALSE(ads->interstitial);
    run_for(2.8);
    EXPECT_FALSE(ads->showAppOpenAd);
    run_for(0.3);
    EXPECT_TRUE(ads->showAppOpenAd);
    // The next request loads a new one.
    ads->RequestInterstitial();
    EXPECT_TRUE(ads->isInterstitial1Loading);
}

TEST_F(InterstitialTest, OnlyTheSecondaryLoadedShowsItAndReloadsOnCompletion) {
    launch_ready({{"house_ads", {{"primary", {{"interstitial", {{"fill_rate", 0}}}}}}}});
    ASSERT_FALSE(ads->interstitial);
    ASSERT_TRUE(ads->isSecondaryInterstitialLoaded);
    ads->ShowInterstitial();
    run_for(1.1);
    ASSERT_TRUE(ad_on_screen());
    close_ad();
    EXPECT_FALSE(panel_up());
    EXPECT_FALSE(ads->isSecondaryInterstitialLoaded);
    EXPECT_TRUE(ads->isSecondaryInterstitialLoading) << "reloaded at once";
    ASSERT_TRUE(run_until([&] { return ads->isSecondaryInterstitialLoaded; }));
}

TEST_F(InterstitialTest, NothingReadyShowsNothingAndLoadsTheSecondaryForNextTime) {
    launch_ready(no_fill());
    EXPECT_FALSE(ads->isSecondaryInterstitialLoaded);
    EXPECT_FALSE(ads->isSecondaryInterstitialLoading);
    ads->ShowInterstitial();
    frames(1);
    EXPECT_FALSE(panel_up());
    EXPECT_TRUE(ads->showAppOpenAd);
    EXPECT_TRUE(ads->isSecondaryInterstitialLoading);
    EXPECT_FALSE(ads->isInterstitial1Loading) << "no primary load is started";
}

TEST_F(InterstitialTest, TheChoiceIsMadeAgainAfterTheWait) {
    // The primary ad goes during the wait: the routine finds nothing and takes the panel down.
    launch_ready({{"house_ads", {{"secondary", {{"interstitial", {{"fill_rate", 0}}}}}}}});
    ads->ShowInterstitial();
    frames(1);
    ads->interstitial->destroy();
    run_for(1.1);
    EXPECT_FALSE(ad_on_screen());
    EXPECT_FALSE(panel_up());
    EXPECT_FALSE(ads->showAppOpenAd);
    run_for(3.1);
    EXPECT_TRUE(ads->showAppOpenAd);
}

TEST_F(InterstitialTest, RequestWhileReadyDoesNothingAndOffSwitchStopsEverything) {
    launch_ready();
    platform::InterstitialAd* held = ads->interstitial.get();
    ads->RequestInterstitial();
    EXPECT_EQ(ads->interstitial.get(), held);
    EXPECT_FALSE(ads->isInterstitial1Loading);

    ads->show_interstitial_ad = false;
    ads->ShowInterstitial();
    frames(1);
    EXPECT_FALSE(panel_up());
}

TEST_F(InterstitialTest, SecondaryShowFailureTakesThePanelDownAndKeepsThePlacementLoaded) {
    launch_ready({{"house_ads",
                   {{"primary", {{"interstitial", {{"fill_rate", 0}}}}},
                    {"secondary", {{"interstitial", {{"show_failure_rate", 1}}}}}}}});
    ASSERT_TRUE(ads->isSecondaryInterstitialLoaded);
    ads->ShowInterstitial();
    run_for(1.2);
    EXPECT_FALSE(panel_up());
    EXPECT_TRUE(ads->isSecondaryInterstitialLoaded);
    run_for(3.1);
    EXPECT_TRUE(ads->showAppOpenAd);
}

// Left open by the design: a primary interstitial that fails to show must not leave the
// loading panel over the game.
TEST_F(InterstitialTest, PrimaryShowFailureTakesThePanelDown) {
    launch_ready({{"house_ads", {{"primary", {{"interstitial", {{"show_failure_rate", 1}}}}}}}});
    ASSERT_TRUE(ads->interstitial);
    ads->ShowInterstitial();
    run_for(1.2);
    EXPECT_FALSE(ad_on_screen());
    EXPECT_FALSE(panel_up());
    EXPECT_FALSE(ads->interstitial);
    run_for(3.1);
    EXPECT_TRUE(ads->showAppOpenAd);
}

TEST_F(InterstitialTest, RequestDuringItsOwnShowLeavesTheAdOnScreen) {
    launch_ready();
    ads->ShowInterstitial();
    run_for(1.1);
    ASSERT_TRUE(ad_on_screen());
    ads->RequestInterstitial();
    frames(2);
    EXPECT_TRUE(ad_on_screen());
    close_ad();
    EXPECT_FALSE(panel_up());
}

}  // namespace
}  // namespace lacq::test
