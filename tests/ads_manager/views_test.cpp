// Banner and MREC: the remembered visibility, the retries after refresh rate plus retry delay
// (never sooner than the floor), the MREC's in-flight flag.
#include "tests/ads_manager/ads_manager_fixture.h"
#include "tests/support/coarse_steps.h"

namespace lacq::test {
namespace {

using ViewsTest = AdsManagerTest;

TEST_F(ViewsTest, ShowBeforeTheLoadTakesEffectWhenItLoads) {
    launch({}, Consent::NotRequired);
    ads->ShowBanner();
    EXPECT_TRUE(ads->isBannerShowing);
    EXPECT_FALSE(banner_drawn());
    ASSERT_TRUE(run_until([&] { return ads->isBannerLoaded; }));
    frames(1);
    EXPECT_TRUE(banner_drawn());
    EXPECT_TRUE(ads->bannerView->screen_rect().height > 0);
    EXPECT_FALSE(ads->isBannerTop) << "anchored at the bottom in the prefab";
}

TEST_F(ViewsTest, HideBeforeTheBannerExistsHidesItOnceLoaded) {
    launch({}, Consent::NotRequired);
    ads->HideBanner();
    ASSERT_TRUE(run_until([&] { return ads->isBannerLoaded; }));
    frames(1);
    EXPECT_FALSE(banner_drawn());
    ads->ShowBanner();
    frames(1);
    EXPECT_TRUE(banner_drawn());
    ads->HideBanner();
    frames(1);
    EXPECT_FALSE(banner_drawn());
}

struct RetryCase {
    const char* what;
    RuntimePlatform platform;
    bool wait_for_cache;
    double delay;  // seconds from the failure to the next request
};

TEST_F(ViewsTest, FailedBannerIsAskedAgainAfterRefreshRatePlusRetryDelay) {
    const RetryCase cases[] = {
        {"before the cache: 10 + 120", RuntimePlatform::Android, false, 130},
        {"remote defaults: 5 + 20", RuntimePlatform::Android, true, 25},
        {"empty cache: 0 + 0, held at the floor", RuntimePlatform::Other, true, 10},
    };
    const json failing = {{"house_ads", {{"primary", {{"banner", {{"load_failure_rate", 1}}}}}}}};
    for (const RetryCase& c : cases) {
        SCOPED_TRACE(c.what);
        host.reset();
        launch(failing, Consent::Stored, c.platform);
        ASSERT_TRUE(run_until([&] { return ads->updatedRemoteKeysCount > 0; }));
        if (!c.wait_for_cache) {
            // The values built in, as before the first copy of a launch.
            ads->banner_ad_refresh_rate = 10;
            ads->banner_ad_retry_delay = 120;
        }
        ASSERT_TRUE(run_until([&] { return ads->isPrimaryInitialized; }));
        size_t first = Log::line_count();
        ASSERT_TRUE(run_until([&] { return log_has(first, "Banner Ad Failed To loaded"); }, 5));
        EXPECT_FALSE(ads->bannerView);
        // Two requests may have been scheduled (both start-up paths); take the last failure.
        run_for(0.6);
        first = Log::line_count();
        double failed_at = world().time().time();
        // The long part of the wait in coarse frames: a request in it is in the log by then,
        // so the measure below takes it and fails.
        run_coarse(world(), c.delay - 2);
        ASSERT_TRUE(run_until([&] { return log_has(first, "Banner Ad Load Request Enter"); }, c.delay + 5));
        EXPECT_NEAR(world().time().time() - failed_at, c.delay, 0.7);
    }
}

TEST_F(ViewsTest, MrecOffNeverLoadsOnLoadsHiddenAfterTenSeconds) {
    // Off (the default): never requested.
    launch_ready();
    ads->usingMREC = true;
    ads->RequestMREC();
    EXPECT_FALSE(ads->bannerMREC);
    host.reset();

    // On: loaded 10 s after the network is ready, hidden until ShowMREC.
    launch({}, Consent::NotRequired);
    ads->usingMREC = true;
    // Switched on remotely (after the copy of the defaults, which has it off).
    ASSERT_TRUE(run_until([&] { return ads->updatedRemoteKeysCount > 0; }));
    ads->show_mrec_ad = true;
    ASSERT_TRUE(run_until([&] { return ads->isPrimaryInitialized; }));
    run_coarse(world(), 9.5);
    EXPECT_FALSE(ads->bannerMREC);
    ASSERT_TRUE(run_until([&] { return ads->bannerMREC && ads->bannerMREC->is_loaded(); }, 2));
    EXPECT_FALSE(ads->bannerMREC->is_drawn());
    EXPECT_TRUE(ads->isMrecAllowedToRequestAd);
    ads->ShowMREC();
    frames(1);
    EXPECT_TRUE(ads->bannerMREC->is_drawn());
    ads->HideMREC();
    frames(1);
    EXPECT_FALSE(ads->bannerMREC->is_drawn());
}

TEST_F(ViewsTest, MrecRequestInFlightRefusesAnotherAndAFailureRetries) {
    launch_ready({{"house_ads", {{"primary", {{"mrec", {{"load_failure_rate", 1}, {"load_time", 1}}}}}}}});
    ads->show_mrec_ad = true;
    ads->RequestMREC();
    platform::BannerView* first_view = ads->bannerMREC.get();
    EXPECT_FALSE(ads->isMrecAllowedToRequestAd);
    ads->RequestMREC();
    EXPECT_EQ(ads->bannerMREC.get(), first_view) << "in flight: refused";
    size_t first = Log::line_count();
    ASSERT_TRUE(run_until([&] { return log_has(first, "MREC AD IS FAIL TO LOADED"); }, 3));
    EXPECT_FALSE(ads->bannerMREC);
    EXPECT_TRUE(ads->isMrecAllowedToRequestAd);
    // Remote defaults: 5 + 20 s later the next try.
    run_coarse(world(), 24.5);
    EXPECT_FALSE(ads->bannerMREC);
    run_for(1.0);
    EXPECT_TRUE(ads->bannerMREC);
}

TEST_F(ViewsTest, BannerTopFollowsTopAndBottomOnly) {
    launch_ready();
    struct Case {
        platform::AdPosition position;
        bool top_after;
    };
    // Starting from bottom (false): top sets it, a corner keeps it, bottom clears it.
    const Case cases[] = {{platform::AdPosition::Top, true},
                          {platform::AdPosition::TopLeft, true},
                          {platform::AdPosition::Center, true},
                          {platform::AdPosition::Bottom, false},
                          {platform::AdPosition::BottomRight, false}};
    for (const Case& c : cases) {
        ads->selectBannerPosition = c.position;
        ads->RequestBanner();
        EXPECT_EQ(ads->isBannerTop, c.top_after) << platform::ad_position_name(c.position);
    }
}

TEST_F(ViewsTest, OffSwitchKeepsABannerAlreadyOnScreenUntilHidden) {
    launch_ready();
    ads->ShowBanner();
    frames(1);
    ASSERT_TRUE(banner_drawn());
    ads->show_banner_ad = false;
    ads->ShowBanner();
    ads->RequestBanner();
    frames(1);
    EXPECT_TRUE(banner_drawn());
    ads->HideBanner();
    frames(1);
    EXPECT_FALSE(banner_drawn());
}

}  // namespace
}  // namespace lacq::test
