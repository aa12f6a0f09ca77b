// RemoteConfigManager on a real World with a preference file, the real service and
// a real HTTP server on loopback: what lands in the remote cache, when AdsManager hears of it,
// and the log lines.
#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "engine/core/world.h"
#include "game/ads/AdsManager.h"
#include "game/ads/RemoteConfigManager.h"
#include "platform/remote_config/remote_config.h"
#include "tests/remote_config/test_server.h"
#include "tests/support/temp_dir.h"

namespace lacq::game {
namespace {

using platform::RemoteConfig;
using platform::RemoteConfigSettings;
using test::LogCapture;
using test::step_until;

// Starts small worlds in which RemoteConfigManager copies remote values into the preference store
// and AdsManager then reads them, and checks the stored keys, the ads fields and the log. A Launch
// sets up preferences, platform and service, and init() begins the work on another thread. Results
// arrive while the test steps the world, so the tests wait with step_until for a log line or a
// notice count before reading anything. The settings point each service at a state file in the
// test's folder, through which one launch can pass values to the next.
constexpr const char* kFetchFailed = "DEBUG: FetchComplete was unsuccessful\nLastFetchStatus: Failure";
// Only the start of the line, since the fetch time follows it; it is therefore matched with
// count_containing, while the failure text is matched exactly.
constexpr const char* kLoaded = "Remote data loaded and ready for use. Last fetch time ";

// The five show_ switches are stored as text, not as numbers, even though their defaults are
// booleans. With the twelve float keys below, these seven make the nineteen.
const char* const kTextKeys[] = {"show_banner_ad", "show_appopen_ad", "show_mrec_ad", "show_interstitial_ad",
                                 "show_rewarded_ad", "cross_promo_game_id", "cross_promo_game_image"};
const char* const kFloatKeys[] = {"interstitial_after_attempt", "banner_ad_retry_delay", "interstitial_ad_retry_delay",
                                  "rewarded_ad_retry_delay", "mrec_ad_retry_delay", "appopenad_retry_delay",
                                  "banner_ad_refresh_rate", "interstitial_ad_refresh_rate", "rewarded_ad_refresh_rate",
                                  "mrec_ad_refresh_rate", "appopenad_refresh_rate", "appopen_splash_delay_count"};

// One launch: the splash scene's AdsManager and RemoteConfigManager, the service the app
// provides (declared after the world, so it goes first), and RemoteConfigInit called from
// another thread, as the analytics check's completion calls it.
struct Launch {
    World world;
    std::unique_ptr<RemoteConfig> service;
    // Owned by the world. It stays null when the launch is made without ads, so such a test must
    // not read through it.
    AdsManager* ads = nullptr;
    RemoteConfigManager* manager = nullptr;

    Launch(const std::string& prefs_path, const RemoteConfigSettings& settings, RuntimePlatform platform,
           bool with_service = true, bool with_ads = true) {
        // Preferences, platform and service are in place before the scene loads, so its components
        // find them from their first frame.
        world.set_prefs(std::make_unique<PrefStore>(prefs_path));
        world.application().set_platform(platform);
        if (with_service) {
            service = std::make_unique<RemoteConfig>(world, settings);
            world.provide(*service);
        }
        // The callback refers to the constructor's own parameter with_ads, so scene 0 has to be
        // built in here and not loaded again later.
        world.register_scene(0, "splash", [&](World& w) {
            if (with_ads) ads = &w.create("AdsManager").add<AdsManager>();
            manager = &w.create("RemoteConfigManager").add<RemoteConfigManager>();
        });
        world.load_scene_now(0);
        // One frame passes before any test calls init(), so both components are already running
        // when the configuration starts.
        world.step();
    }

    void init() {
        std::thread analytics_worker([this] { manager->RemoteConfigInit(); });
        // Joining means only that RemoteConfigInit has returned. The fetch is still open, and its
        // outcome shows up in later steps of the world.
        analytics_worker.join();
    }
};

struct RemoteConfigManagerTest : ::testing::Test {
    // Folder and server belong to the fixture, so they outlive every Launch, which is a local of
    // the test body.
    test::TempDir dir;
    test::TestServer server;

    // Tests that expect an update after the first fetch pass a short poll interval; the others
    // leave it at 0.
    RemoteConfigSettings settings(const std::string& url, double poll_seconds = 0) const {
        RemoteConfigSettings s;
        s.url = url;
        s.poll_interval_seconds = poll_seconds;
        s.connect_timeout_seconds = 2;
        s.total_timeout_seconds = 2;
        // The same path for every launch of one test, independent of the preference file, which
        // each launch names itself.
        s.state_path = dir.file("remote_config.json");
        return s;
    }
    // Nothing listens on port 1: a connection is refused at once, as on a phone offline.
    RemoteConfigSettings offline() const { return settings("http://127.0.0.1:1/config.json"); }

    // Reads values only. A key of the wrong type reads as absent, so a text default stored as a
    // number would fail here as an empty string.
    static void expect_defaults(PrefStore& prefs) {
        EXPECT_EQ(prefs.get_string("show_banner_ad"), "true");
        EXPECT_EQ(prefs.get_string("show_appopen_ad"), "true");
        EXPECT_EQ(prefs.get_string("show_mrec_ad"), "false");
        EXPECT_EQ(prefs.get_string("show_interstitial_ad"), "true");
        EXPECT_EQ(prefs.get_string("show_rewarded_ad"), "true");
        EXPECT_EQ(prefs.get_string("cross_promo_game_id"), "NAN");
        EXPECT_EQ(prefs.get_string("cross_promo_game_image"), "NAN");
        for (const char* key : {"banner_ad_retry_delay", "interstitial_ad_retry_delay", "rewarded_ad_retry_delay",
                                "mrec_ad_retry_delay", "appopenad_retry_delay"})
            EXPECT_EQ(prefs.get_float(key), 20.0f) << key;
        for (const char* key : {"banner_ad_refresh_rate", "interstitial_ad_refresh_rate", "rewarded_ad_refresh_rate",
                                "mrec_ad_refresh_rate", "appopenad_refresh_rate"})
            EXPECT_EQ(prefs.get_float(key), 5.0f) << key;
        // This default equals what an absent key reads as, so only expect_nineteen_typed_keys can
        // show that the key was really written.
        EXPECT_EQ(prefs.get_float("interstitial_after_attempt"), 0.0f);
        EXPECT_EQ(prefs.get_float("appopen_splash_delay_count"), 2.0f);
    }

    // Exactly the nineteen keys, each of the type the copy writes, beside the two AdsManager
    // writes when the first copy seeds its interstitial skip counter.
    static void expect_nineteen_typed_keys(PrefStore& prefs) {
        // count() gives 0 or 1, so the sum works whether or not AdsManager has written its two
        // keys: 21 entries less 1 and 1 leaves 19.
        EXPECT_EQ(prefs.values().size() - prefs.values().count("firsttimeenter") -
                      prefs.values().count("Interstitial_Call_After"),
                  19u);
        for (const char* key : kTextKeys) {
            // Stops here on a missing key, because at() below would throw.
            ASSERT_TRUE(prefs.values().count(key)) << key;
            EXPECT_TRUE(std::holds_alternative<std::string>(prefs.values().at(key))) << key;
        }
        for (const char* key : kFloatKeys) {
            ASSERT_TRUE(prefs.values().count(key)) << key;
            EXPECT_TRUE(std::holds_alternative<float>(prefs.values().at(key))) << key;
        }
    }
};

TEST_F(RemoteConfigManagerTest, FirstLaunchWithoutNetworkCopiesTheDefaultsAndNotifiesOnce) {
    Launch launch(dir.file("prefs.db"), offline(), RuntimePlatform::Android);
    // Made after the launch, so the list of lines compared below holds nothing from the start of
    // the scene.
    LogCapture log;
    launch.init();
    ASSERT_TRUE(step_until(launch.world, [&] { return log.count_exact(kFetchFailed) == 1; })) << log.all();
    // Extra frames give a second notice or a repeated line the chance to appear before the counts
    // are checked.
    launch.world.run_frames(3);

    PrefStore& prefs = launch.world.prefs();
    expect_nineteen_typed_keys(prefs);
    expect_defaults(prefs);
    // The failed fetch adds no second notice; the one counted here belongs to the copy of the
    // defaults.
    EXPECT_EQ(launch.ads->updatedRemoteKeysCount, 1);
    EXPECT_EQ(launch.ads->banner_ad_retry_delay, 20.0f);
    EXPECT_EQ(launch.ads->banner_ad_refresh_rate, 5.0f);
    EXPECT_EQ(launch.ads->mrec_ad_retry_delay, 20.0f);
    EXPECT_EQ(launch.ads->mrec_ad_refresh_rate, 5.0f);
    EXPECT_TRUE(launch.ads->show_banner_ad);
    EXPECT_FALSE(launch.ads->show_mrec_ad);

    // The game's own lines, in order, once each.
    std::vector<std::string> ours;
    // Drops the lines marked "remote config:", whose number and wording this test does not fix.
    for (const std::string& line : log.lines())
        if (line.find("remote config:") == std::string::npos) ours.push_back(line);
    // The order matters: the defaults are loaded and saved before the failure is reported, so the
    // game has values without waiting for the network.
    EXPECT_EQ(ours, (std::vector<std::string>{"DEBUG: Android-Enter", "Fetching data...", "DEBUG: LoadDefaultValues",
                                              "DEBUG: Android-Enter-Save", "FirstTimeEnter", "0attemp",
                                              kFetchFailed}))
        << log.all();
}

TEST_F(RemoteConfigManagerTest, DefaultsAreAddedInTheTablesOrderWithTheirTypes) {
    Launch launch(dir.file("prefs.db"), offline(), RuntimePlatform::Android);
    LogCapture log;
    // Called directly and not through init(), so the table is checked without a fetch or a copy.
    launch.manager->DefaultValues();
    const auto& d = launch.manager->defaultValues;
    ASSERT_EQ(d.size(), 19u);
    const char* order[] = {"appopen_splash_delay_count", "interstitial_after_attempt", "rewarded_ad_retry_delay",
                           "mrec_ad_retry_delay", "appopenad_retry_delay", "interstitial_ad_retry_delay",
                           "banner_ad_retry_delay", "banner_ad_refresh_rate", "interstitial_ad_refresh_rate",
                           "rewarded_ad_refresh_rate", "mrec_ad_refresh_rate", "appopenad_refresh_rate",
                           "show_interstitial_ad", "show_banner_ad", "show_rewarded_ad", "show_appopen_ad",
                           "show_mrec_ad", "cross_promo_game_id", "cross_promo_game_image"};
    // Positions 0 to 11 hold integers, 12 to 16 booleans and 17 to 18 text. The integers become
    // floats only when they are copied into the preferences.
    for (size_t i = 0; i < 19; ++i) {
        EXPECT_EQ(d[i].first, order[i]);
        if (i < 12) EXPECT_TRUE(std::holds_alternative<int32_t>(d[i].second)) << order[i];
        else if (i < 17) EXPECT_TRUE(std::holds_alternative<bool>(d[i].second)) << order[i];
        else EXPECT_EQ(std::get<std::string>(d[i].second), "NAN") << order[i];
    }
}

// UpdatedRemoteKeys compares with "false" only, so any other text switches a format on.
TEST_F(RemoteConfigManagerTest, FalseWithACapitalAndZeroSwitchAFormatOn) {
    // Mixes quoted text with one bare JSON false, which has to arrive as the lowercase text
    // "false" and so switch its format off.
    server.serve(R"({"show_banner_ad": "False", "show_mrec_ad": "0", "show_interstitial_ad": false,
                     "show_rewarded_ad": "FALSE", "show_appopen_ad": "false"})");
    LogCapture log;
    Launch launch(dir.file("prefs.db"), settings(server.url()), RuntimePlatform::Android);
    launch.init();
    ASSERT_TRUE(step_until(launch.world, [&] { return log.count_containing(kLoaded) == 1; })) << log.all();

    PrefStore& prefs = launch.world.prefs();
    // The text is stored as it was sent, without changing its case; the decision is made when
    // AdsManager reads it.
    EXPECT_EQ(prefs.get_string("show_banner_ad"), "False");
    EXPECT_EQ(prefs.get_string("show_mrec_ad"), "0");
    EXPECT_EQ(prefs.get_string("show_interstitial_ad"), "false");
    EXPECT_TRUE(launch.ads->show_banner_ad);
    EXPECT_TRUE(launch.ads->show_mrec_ad);
    EXPECT_TRUE(launch.ads->show_rewarded_ad);
    EXPECT_FALSE(launch.ads->show_interstitial_ad);
    EXPECT_FALSE(launch.ads->show_appopen_ad);
    EXPECT_EQ(launch.ads->updatedRemoteKeysCount, 2) << "defaults, then the activated fetch";
}

TEST_F(RemoteConfigManagerTest, AnUpdateOfOneKeyRecopiesAllNineteen) {
    server.serve(R"({"banner_ad_refresh_rate": 5, "show_mrec_ad": true})");
    LogCapture log;
    // Polls every 0.05 seconds, so the second answer is picked up without another call to init().
    Launch launch(dir.file("prefs.db"), settings(server.url(), 0.05), RuntimePlatform::Android);
    launch.init();
    ASSERT_TRUE(step_until(launch.world, [&] { return log.count_containing(kLoaded) == 1; })) << log.all();
    EXPECT_EQ(launch.ads->updatedRemoteKeysCount, 2);

    // Stale values in every key show which ones the next copy rewrites.
    PrefStore& prefs = launch.world.prefs();
    // Written behind the manager's back. Neither "stale" nor -1 is a default or a served value, so
    // a key the next copy skipped would stand out.
    for (const char* key : kTextKeys) prefs.set_string(key, "stale");
    for (const char* key : kFloatKeys) prefs.set_float(key, -1.0f);

    server.serve(R"({"banner_ad_refresh_rate": 30, "show_mrec_ad": true})");
    // The third notice follows those for the defaults and the first fetch, and comes once the new
    // copy is in the preferences.
    ASSERT_TRUE(step_until(launch.world, [&] { return launch.ads->updatedRemoteKeysCount == 3; })) << log.all();
    // Only the key whose value changed from 5 to 30 is named; show_mrec_ad was served again with
    // the same value.
    EXPECT_EQ(log.count_exact("Updated keys: banner_ad_refresh_rate"), 1) << log.all();

    expect_nineteen_typed_keys(prefs);
    EXPECT_EQ(prefs.get_float("banner_ad_refresh_rate"), 30.0f);
    EXPECT_EQ(prefs.get_string("show_mrec_ad"), "true");
    // The server does not send this key, so the copy puts its default back over "stale".
    EXPECT_EQ(prefs.get_string("show_banner_ad"), "true");
    EXPECT_EQ(prefs.get_string("cross_promo_game_image"), "NAN");
    EXPECT_EQ(prefs.get_float("mrec_ad_retry_delay"), 20.0f);
    EXPECT_EQ(prefs.get_float("appopen_splash_delay_count"), 2.0f);
    EXPECT_EQ(launch.ads->banner_ad_refresh_rate, 30.0f);
    EXPECT_TRUE(launch.ads->show_mrec_ad);
}

TEST_F(RemoteConfigManagerTest, ANumberArrivesAsADoubleAndIsStoredAsTheNearestFloat) {
    // Covers a fraction, a whole number, a number written as text, a text that is no number and a
    // boolean in place of a number.
    server.serve(R"({"banner_ad_retry_delay": 0.1, "mrec_ad_retry_delay": 20, "mrec_ad_refresh_rate": "0.1",
                     "interstitial_after_attempt": "NAN", "appopen_splash_delay_count": true})");
    LogCapture log;
    Launch launch(dir.file("prefs.db"), settings(server.url()), RuntimePlatform::Android);
    launch.init();
    ASSERT_TRUE(step_until(launch.world, [&] { return log.count_containing(kLoaded) == 1; })) << log.all();

    PrefStore& prefs = launch.world.prefs();
    EXPECT_EQ(prefs.get_float("banner_ad_retry_delay"), static_cast<float>(0.1));
    // The float nearest to 0.1 is about 0.1000000015, so widening it again does not give the
    // double that was received.
    EXPECT_NE(static_cast<double>(prefs.get_float("banner_ad_retry_delay")), 0.1);
    EXPECT_EQ(prefs.get_float("mrec_ad_retry_delay"), 20.0f);
    EXPECT_EQ(prefs.get_float("mrec_ad_refresh_rate"), 0.1f);
    EXPECT_EQ(prefs.get_float("interstitial_after_attempt"), 0.0f) << "the text NAN is not a number";
    // A boolean true counts neither as 1 nor as a missing value, which would have given the
    // default 2.
    EXPECT_EQ(prefs.get_float("appopen_splash_delay_count"), 0.0f);
    EXPECT_EQ(launch.ads->banner_ad_retry_delay, 0.1f);
    EXPECT_EQ(launch.ads->mrec_ad_refresh_rate, 0.1f);
}

TEST_F(RemoteConfigManagerTest, OnIosTheServiceIsAskedForTheIosNamesAndThePlainNamesAreStored) {
    // Both spellings are served with different values, so a read of the wrong one shows: 3 against
    // 7, and false against true.
    server.serve(R"({"ios_interstitial_after_attempt": 3, "interstitial_after_attempt": 7,
                     "ios_show_banner_ad": false, "show_banner_ad": true})");
    LogCapture log;
    Launch launch(dir.file("prefs.db"), settings(server.url()), RuntimePlatform::IPhone);
    launch.init();
    ASSERT_TRUE(step_until(launch.world, [&] { return log.count_containing(kLoaded) == 1; })) << log.all();

    PrefStore& prefs = launch.world.prefs();
    expect_nineteen_typed_keys(prefs);
    EXPECT_EQ(prefs.get_float("interstitial_after_attempt"), 3.0f);
    EXPECT_EQ(prefs.get_string("show_banner_ad"), "false");
    // Served under neither name, so this comes from the default registered under the ios_ name.
    EXPECT_EQ(prefs.get_string("show_mrec_ad"), "false");
    EXPECT_EQ(prefs.get_float("banner_ad_retry_delay"), 20.0f);
    EXPECT_FALSE(launch.ads->show_banner_ad);
    for (auto& [key, value] : launch.manager->defaultValues) EXPECT_EQ(key.rfind("ios_", 0), 0u) << key;
    EXPECT_EQ(launch.service->all_values().count("show_mrec_ad"), 0u) << "a plain default on iOS";
    EXPECT_EQ(log.count_exact("DEBUG: IOS-Enter"), 1);
    EXPECT_EQ(log.count_containing("Android-Enter"), 0);
}

TEST_F(RemoteConfigManagerTest, OnAnotherPlatformNothingIsCopiedButAdsManagerReadsTheEmptyCache) {
    LogCapture log;
    // Uses a platform that is neither Android nor iPhone, for which the manager has no key names
    // to register or copy.
    Launch launch(dir.file("prefs.db"), offline(), RuntimePlatform::Other);
    launch.init();
    ASSERT_TRUE(step_until(launch.world, [&] { return log.count_exact(kFetchFailed) == 1; })) << log.all();
    launch.world.run_frames(3);

    // Only the skip counter's seeding, from the absent (0) seed.
    EXPECT_EQ(launch.world.prefs().values().size(), 2u);
    EXPECT_EQ(launch.world.prefs().get_float("Interstitial_Call_After"), 0.0f);
    EXPECT_TRUE(launch.manager->defaultValues.empty());
    // AdsManager is told even though nothing was copied, so it replaces its fields with what
    // absent keys read as: 0 for delays and empty text for switches.
    EXPECT_EQ(launch.ads->updatedRemoteKeysCount, 1);
    EXPECT_TRUE(launch.ads->show_banner_ad);
    EXPECT_TRUE(launch.ads->show_mrec_ad) << "an absent key reads as empty text, so its format is on";
    EXPECT_EQ(launch.ads->banner_ad_retry_delay, 0.0f);
    EXPECT_EQ(launch.ads->mrec_ad_refresh_rate, 0.0f);
    EXPECT_EQ(log.count_containing("-Enter"), 0);
}

TEST_F(RemoteConfigManagerTest, ValuesSurviveARestartWithoutNetwork) {
    server.serve(R"({"show_banner_ad": false, "banner_ad_refresh_rate": 42, "cross_promo_game_id": "com.example"})");
    {
        LogCapture log;
        // Lives in its own block, so its world and service are gone before the second launch opens
        // the same state file.
        Launch first(dir.file("prefs.db"), settings(server.url()), RuntimePlatform::Android);
        first.init();
        ASSERT_TRUE(step_until(first.world, [&] { return log.count_containing(kLoaded) == 1; })) << log.all();
    }
    // A new preference file: whatever the second launch stores comes from the service's state.
    LogCapture log;
    // The server from the first launch is still up, but these settings point elsewhere, so no
    // fetch can supply the values.
    Launch second(dir.file("prefs-second.db"), offline(), RuntimePlatform::Android);
    second.init();
    ASSERT_TRUE(step_until(second.world, [&] { return log.count_exact(kFetchFailed) == 1; })) << log.all();

    PrefStore& prefs = second.world.prefs();
    expect_nineteen_typed_keys(prefs);
    EXPECT_EQ(prefs.get_string("show_banner_ad"), "false");
    EXPECT_EQ(prefs.get_float("banner_ad_refresh_rate"), 42.0f);
    EXPECT_EQ(prefs.get_string("cross_promo_game_id"), "com.example");
    // The server never sent this key, so its default is used beside the restored values.
    EXPECT_EQ(prefs.get_float("banner_ad_retry_delay"), 20.0f);
    EXPECT_FALSE(second.ads->show_banner_ad);
    EXPECT_EQ(second.ads->banner_ad_refresh_rate, 42.0f);
    // The restored values are already part of the first copy; the failed fetch brings no second
    // one.
    EXPECT_EQ(second.ads->updatedRemoteKeysCount, 1);
}

TEST_F(RemoteConfigManagerTest, WithoutTheServiceTheManagerLogsOnceAndDoesNothing) {
    // The offline settings go unused here, because the service that would take them is not
    // created.
    Launch launch(dir.file("prefs.db"), offline(), RuntimePlatform::Android, /*with_service=*/false);
    LogCapture log;
    launch.init();
    // A second way into the manager, called after the first has already logged, to show that the
    // line is not repeated.
    launch.manager->FetchDataAsync();
    launch.world.run_frames(3);
    EXPECT_EQ(log.count_containing("no remote configuration service"), 1) << log.all();
    EXPECT_EQ(log.lines().size(), 1u) << log.all();
    EXPECT_TRUE(launch.world.prefs().values().empty());
    // Without the service AdsManager gets no notice at all, unlike on another platform, where it
    // is told about an empty cache.
    EXPECT_EQ(launch.ads->updatedRemoteKeysCount, 0);
}

TEST_F(RemoteConfigManagerTest, WithoutAdsManagerTheValuesAreStillCopied) {
    LogCapture log;
    Launch launch(dir.file("prefs.db"), offline(), RuntimePlatform::Android, true, /*with_ads=*/false);
    launch.init();
    ASSERT_TRUE(step_until(launch.world, [&] { return log.count_exact(kFetchFailed) == 1; })) << log.all();
    // A static pointer, so it must also have been cleared when the worlds of earlier tests in this
    // process went away.
    EXPECT_EQ(AdsManager::instance, nullptr);
    expect_defaults(launch.world.prefs());
}

TEST_F(RemoteConfigManagerTest, DestroyingTheManagerEndsTheUpdates) {
    server.serve(R"({"banner_ad_refresh_rate": 5})");
    LogCapture log;
    // The short poll interval matters: without polling, the quiet period checked below would prove
    // nothing.
    Launch launch(dir.file("prefs.db"), settings(server.url(), 0.05), RuntimePlatform::Android);
    launch.init();
    ASSERT_TRUE(step_until(launch.world, [&] { return log.count_containing(kLoaded) == 1; })) << log.all();
    launch.world.destroy(launch.manager->object());
    // A frame passes after the destruction before the server's answer changes, so the new value is
    // offered only once the manager is gone.
    launch.world.step();

    server.serve(R"({"banner_ad_refresh_rate": 30})");
    test::step_for(launch.world, 0.1);  // a poll already under way may still arrive
    // Counted after the grace period, so a request that was already on its way is not taken for a
    // new one.
    int requests = server.config_requests();
    // Six poll intervals of 0.05 seconds fit into this wait, so a poll that went on would raise
    // the count.
    test::step_for(launch.world, 0.3);
    EXPECT_EQ(server.config_requests(), requests) << "still polling for nobody";
    // The server now offers 30, so the 5 shows that no later answer was copied.
    EXPECT_EQ(launch.world.prefs().get_float("banner_ad_refresh_rate"), 5.0f);
    EXPECT_EQ(launch.ads->updatedRemoteKeysCount, 2);
}

}  // namespace
}  // namespace lacq::game
