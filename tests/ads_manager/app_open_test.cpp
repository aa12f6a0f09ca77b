// App-open ads: the splash's request and "notOpeningFirstTime", the six-second wait that always
// runs to its end, the gate, the banner hidden for the ad and given back.
#include "tests/ads_manager/ads_manager_fixture.h"

namespace lacq::test {
namespace {

using AppOpenTest = AdsManagerTest;

TEST_F(AppOpenTest, SplashRequestShowsThePanelForSixSecondsThenTheAdAndGivesTheBannerBack) {
    launch_ready();
    ads->ShowBanner();
    frames(1);
    ASSERT_TRUE(banner_drawn());
    ads->ShowAppOpenAd();
    frames(1);
    EXPECT_TRUE(panel_up());
    EXPECT_TRUE(ads->Only_One_AppOpen_Ad_Req_Allow);
    run_for(1.0);
    EXPECT_TRUE(ads->appOpenAd) << "loaded after half a second";
    EXPECT_FALSE(ad_on_screen()) << "the wait runs on to its end";
    run_for(4.8);
    EXPECT_FALSE(ad_on_screen());
    run_for(0.4);
    ASSERT_TRUE(ad_on_screen());
    frames(1);
    EXPECT_TRUE(ads->isShowingAd);
    EXPECT_TRUE(ads->bannerhiddenforappopen);
    EXPECT_FALSE(banner_drawn());
    EXPECT_TRUE(panel_up()) << "the panel stays under the ad";
    close_ad();
    EXPECT_FALSE(panel_up());
    EXPECT_FALSE(ads->isShowingAd);
    EXPECT_TRUE(banner_drawn());
    EXPECT_FALSE(ads->bannerhiddenforappopen);
}

TEST_F(AppOpenTest, AHiddenBannerStaysHidden) {
    launch_ready();
    ads->HideBanner();
    ads->ShowAppOpenAd();
    run_for(6.2);
    ASSERT_TRUE(ad_on_screen());
    close_ad();
    EXPECT_FALSE(banner_drawn());
    EXPECT_FALSE(ads->isBannerShowing);
}

TEST_F(AppOpenTest, NotOpeningFirstTime) {
    struct Case {
        int stored;
        bool requested;
        int after;
    };
    const Case cases[] = {{0, true, 0}, {1, false, 1}, {2, false, 3}, {3, true, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        host.reset();
        launch_ready();
        if (c.stored) prefs().set_int("notOpeningFirstTime", c.stored);
        ads->ShowAppOpenAd();
        EXPECT_EQ(ads->Only_One_AppOpen_Ad_Req_Allow, c.requested);
        EXPECT_EQ(prefs().get_int("notOpeningFirstTime"), c.after);
    }
}

TEST_F(AppOpenTest, ForegroundRequestsOnlyWhileTheGateIsOpen) {
    launch_ready();
    Application& app = world().application();
    // In flight: no second request.
    ads->RequestAppOpenAd();
    size_t first = Log::line_count();
    app.set_paused(true);
    app.set_paused(false);
    EXPECT_TRUE(log_has(first, "App State changed to : Background"));
    EXPECT_TRUE(log_has(first, "App State changed to : Foreground"));
    EXPECT_EQ(log_count(first, "DEBUG: AppOpenAd-Request To Load"), 0);
    run_for(6.2);
    ASSERT_TRUE(ad_on_screen());
    frames(1);
    // On screen: none either.
    first = Log::line_count();
    ads->RequestAppOpenAd();
    EXPECT_EQ(log_count(first, "DEBUG: AppOpenAd-Request To Load"), 0);
    close_ad();
    run_for(3.1);  // the app-open ad's own permit routine
    // Within three seconds after an interstitial: none.
    ads->RequestInterstitial();
    ASSERT_TRUE(run_until([&] { return ads->interstitial != nullptr; }));
    ads->ShowInterstitial();
    run_for(1.1);
    close_ad();
    run_for(1.0);
    first = Log::line_count();
    app.set_paused(true);
    app.set_paused(false);
    EXPECT_EQ(log_count(first, "DEBUG: AppOpenAd-Request To Load"), 0);
    run_for(2.2);
    app.set_paused(true);
    app.set_paused(false);
    EXPECT_EQ(log_count(first, "DEBUG: AppOpenAd-Request To Load"), 1);
}

TEST_F(AppOpenTest, ASlowAdWaitsForTheNextRequest) {
    launch_ready({{"house_ads", {{"primary", {{"app_open", {{"load_time", 8}}}}}}}});
    ads->RequestAppOpenAd();
    run_for(6.1);
    EXPECT_FALSE(ad_on_screen());
    EXPECT_FALSE(panel_up());
    run_for(2.5);
    ASSERT_TRUE(ads->appOpenAd);
    EXPECT_FALSE(ad_on_screen());
    run_for(3.0);  // the permit routine
    ads->RequestAppOpenAd();
    run_for(6.1);
    EXPECT_TRUE(ad_on_screen()) << "the ad held from the last request";
}

// The ad shown may be one held from an earlier request while the newer load is still on its
// way: its close must not open the gate to a second load in flight.
TEST_F(AppOpenTest, ClosingAnOlderAdKeepsTheGateShutWhileANewerLoadIsInFlight) {
    launch_ready({{"house_ads", {{"primary", {{"app_open", {{"load_time", 9}}}}}}}});
    ads->RequestAppOpenAd();
    run_for(9.2);  // nothing after the wait; the ad arrives at 9 s and waits in the slot
    ASSERT_TRUE(ads->appOpenAd);
    ads->RequestAppOpenAd();  // a newer load, 9 s again
    EXPECT_TRUE(ads->Only_One_AppOpen_Ad_Req_Allow);
    run_for(6.1);
    ASSERT_TRUE(ad_on_screen()) << "the older ad, at the end of this wait";
    close_ad();
    EXPECT_TRUE(ads->Only_One_AppOpen_Ad_Req_Allow) << "the newer load has not answered yet";
    size_t first = Log::line_count();
    ads->RequestAppOpenAd();
    EXPECT_EQ(log_count(first, "DEBUG: AppOpenAd-Request To Load"), 0);
    ASSERT_TRUE(run_until([&] { return !ads->Only_One_AppOpen_Ad_Req_Allow; }, 3));
    EXPECT_TRUE(ads->appOpenAd);
}

TEST_F(AppOpenTest, OffOrNotReadyDoesNothingAndShowsNoPanel) {
    launch_ready();
    ads->show_appopen_ad = false;
    ads->ShowAppOpenAd();
    frames(1);
    EXPECT_FALSE(panel_up());
    EXPECT_FALSE(ads->Only_One_AppOpen_Ad_Req_Allow);
}

// Left open by the design: an app-open ad that fails to show must not leave the panel over
// the game, nor the banner it hid away.
TEST_F(AppOpenTest, ShowFailureTakesThePanelDownAndGivesTheBannerBack) {
    launch_ready({{"house_ads", {{"primary", {{"app_open", {{"show_failure_rate", 1}}}}}}}});
    ads->ShowBanner();
    ads->RequestAppOpenAd();
    run_for(6.3);
    EXPECT_FALSE(ad_on_screen());
    EXPECT_FALSE(panel_up());
    EXPECT_TRUE(banner_drawn());
    EXPECT_FALSE(ads->Only_One_AppOpen_Ad_Req_Allow);
    EXPECT_FALSE(ads->appOpenAd);
}

}  // namespace
}  // namespace lacq::test
