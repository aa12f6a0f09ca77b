// AdsManager's start-up: the orders of consent, analytics and the two networks, the events, the
// links, the persistent object with its panels across scene loads.
#include <fstream>
#include <sstream>

#include "engine/ui/event_system.h"
#include "game/ads/GDPRScript.h"
#include "game/ads/ads_calls.h"
#include "platform/ads/secondary_ad_network.h"
#include "platform/consent/consent_service.h"
#include "tests/ads_manager/ads_manager_fixture.h"

namespace lacq::test {
namespace {

// A file that cannot be opened gives an empty string, just as an empty file does. A check that
// some text is absent therefore passes without a file, and only a check that text is present
// proves the file was written.
std::string read_file(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

using StartUpTest = AdsManagerTest;

TEST_F(StartUpTest, ReturningUserStartsBothNetworksOnTheFirstFrameAndAgainAfterTheRefresh) {
    // The mark is taken before the launch, so lines logged while the scene starts are counted too.
    size_t first = Log::line_count();
    launch();
    EXPECT_TRUE(world().application().keep_awake());
    frames(1);
    // Consent stored earlier: the networks start before the refresh has answered.
    EXPECT_EQ(log_count(first, "DEBUG: InitializeSDK-FROMAdsManager"), 1);
    EXPECT_TRUE(log_has(first, "DEBUG: TrueCanRequestAd-0"));
    ASSERT_TRUE(run_until([&] { return ads->isPrimaryInitialized; }));
    // The ads are asked for only once the network is ready, so the checks on loaded ads below need
    // this further second of frames.
    run_for(1.0);
    EXPECT_TRUE(log_has(first, "DEBUG: Primary ad network consent status: Obtained"));
    EXPECT_TRUE(log_has(first, "DEBUG: Adapter: com.lacqueria.houseads.HouseAdapter is initialized."));
    EXPECT_TRUE(world().service<platform::SecondaryAdNetwork>()->is_initialized());
    // The requests the ready network schedules: an interstitial and the banner (hidden, since
    // nobody asked to show it); both secondary placements.
    EXPECT_TRUE(ads->interstitial && ads->interstitial->can_show_ad());
    EXPECT_TRUE(ads->isBannerLoaded);
    EXPECT_FALSE(banner_drawn());
    EXPECT_TRUE(ads->isSecondaryInterstitialLoaded);
    EXPECT_TRUE(ads->isSecondaryRewardedLoaded);
    EXPECT_FALSE(ads->bannerMREC) << "usingMREC is off in the prefab";
    // The remote cache was copied and read: the skip counter seeded once.
    EXPECT_GE(ads->updatedRemoteKeysCount, 1);
    EXPECT_EQ(prefs().get_int("firsttimeenter"), 1);
    // 20 s is the remote default for the retry delay, the same 20 that the 5 + 20 s wait in
    // views_test.cpp counts on.
    EXPECT_EQ(ads->banner_ad_retry_delay, 20.0f);
}

TEST_F(StartUpTest, FirstLaunchWaitsForTheFormAndStartsTheNetworksOnConsent) {
    size_t first = Log::line_count();
    launch({}, Consent::Required);
    // The form stays unanswered for these two seconds. The networks have to be idle at the end of
    // them, and the zero count of start lines shows that the start for stored consent did not run
    // either.
    run_for(2.0);
    EXPECT_TRUE(world().service<platform::ConsentService>()->is_form_showing());
    EXPECT_FALSE(ads->isPrimaryInitialized);
    EXPECT_FALSE(world().service<platform::SecondaryAdNetwork>()->is_initialized());
    EXPECT_EQ(log_count(first, "DEBUG: InitializeSDK-FROMAdsManager"), 0);
    // The form takes the game's taps meanwhile.
    tap("ConsentForm/ConsentCard/consentAccept");
    ASSERT_TRUE(run_until([&] { return ads->isPrimaryInitialized; }));
    // This line ties the start to the completed consent request, as opposed to the start for
    // stored consent that the count above ruled out.
    EXPECT_TRUE(log_has(first, "DEBUG: Can-Request-Ad-FROM GDPR-Completeed"));
    EXPECT_TRUE(log_has(first, "DEBUG: Primary ad network consent status: Obtained"));
}

TEST_F(StartUpTest, RefusedConsentStartsNoNetworkAndEveryAdOperationRefusesQuietly) {
    launch({}, Consent::Required);
    run_for(1.0);
    tap("ConsentForm/ConsentCard/consentDecline");
    run_for(2.0);
    EXPECT_FALSE(ads->isPrimaryInitialized);
    EXPECT_FALSE(world().service<platform::SecondaryAdNetwork>()->is_initialized());

    // Each call has to return without effect when consent was refused. They run back to back, so a
    // leftover of any one of them shows in the shared checks below.
    ads->RequestInterstitial();
    ads->ShowInterstitial();
    ads->ShowBanner();
    ads->ShowAppOpenAd();
    ads->RequestBanner();
    // 8 s is longer than the 7.5 s that the loading panel may wait at most, so what the checks see
    // is the state after any such wait has run out.
    run_for(8.0);
    EXPECT_FALSE(panel_up());
    EXPECT_FALSE(ad_on_screen());
    EXPECT_FALSE(ads->bannerView);
    EXPECT_FALSE(ads->isInterstitial1Loading);

    // The rewarded attempt says so: the no-ad panel for 1.5 s, at once.
    ads->FetchAndCheckRewardedAd("hint");
    frames(1);
    EXPECT_TRUE(no_ad_panel_up());
    EXPECT_FALSE(panel_up());
    // With the frame already stepped this goes just past the panel's 1.5 s, so a panel that stays
    // longer fails here.
    run_for(1.6);
    EXPECT_FALSE(no_ad_panel_up());
    EXPECT_FALSE(ads->userGrantedReward);
}

TEST_F(StartUpTest, ConsentCompletionComesOnceOnEveryPath) {
    // Consent not required: ads allowed at once; required: after the form; the form already
    // up: an error, still once.
    launch({}, Consent::NotRequired);
    game::GDPRScript* gdpr = ads->_consentController.get();
    ASSERT_NE(gdpr, nullptr);
    // Start-up gets half a second to settle before the test asks the manager's own controller for
    // consent again.
    run_for(0.5);
    EXPECT_TRUE(gdpr->CanRequestAd());
    int calls = 0;
    // Starting from a value that is not empty tells a completion without an error from a
    // completion that never came: only the callback can turn this into nullopt.
    std::optional<std::string> error = "unset";
    gdpr->GatherConsent([&](const std::optional<std::string>& e) {
        ++calls;
        error = e;
    });
    // The frames after the call leave time for a second completion to arrive, which would make the
    // count 2.
    run_for(1.0);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(error, std::nullopt);
}

TEST_F(StartUpTest, ConsentErrorIsReportedAndTheNetworksStillStartWhenAllowed) {
    // A form already on screen when the manager asks: its completion fails, yet the stored
    // consent lets the networks start.
    size_t first = Log::line_count();
    launch({}, Consent::Required);
    // Half a second is enough for the manager's own request to put the form up, so the request
    // below finds it on screen.
    run_for(0.5);
    int calls = 0;
    // This starts empty, unlike in the test above, because here the callback is expected to fill
    // it in.
    std::optional<std::string> error;
    ads->_consentController->GatherConsent([&](const std::optional<std::string>& e) {
        ++calls;
        error = e;
    });
    run_for(0.5);
    ASSERT_EQ(calls, 1);
    ASSERT_TRUE(error.has_value());
    tap("ConsentForm/ConsentCard/consentAccept");
    run_for(0.5);
    EXPECT_TRUE(log_has(first, "DEBUG: Can-Request-Ad-FROM GDPR-Completeed"));
    // Accepting the form must not complete the failed request a second time: its count stays at 1
    // while the manager goes on to start the networks.
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(run_until([&] { return ads->isPrimaryInitialized; }));
}

TEST_F(StartUpTest, EventsAreDroppedBeforeTheAnalyticsCheckAndWrittenAfter) {
    launch();
    // Before the first frame no check has run.
    ads->LogEvent("menu_open");
    ads->LogEventInGame("early");
    ASSERT_TRUE(run_until([&] { return ads->IsAnalyticsInitialized.load(); }));
    EXPECT_NE(ads->app.load(), nullptr);
    size_t first = Log::line_count();
    ads->LogEvent("play_pressed");
    ads->LogEventInGame("level_start", "level", "3");
    ads->LogEventInGame("tutorial_done");
    // The log line joins event, parameter and value with nothing between them: level_start, level
    // and 3 become level_startlevel3.
    EXPECT_TRUE(log_has(first, "DEBUG: level_startlevel3 (analytics event)"));
    std::string events = read_file(data() + "/analytics.jsonl");
    // The two early events must still be missing after the check has succeeded, which shows they
    // were dropped and not kept for later. The searches that follow prove the file was really
    // read.
    EXPECT_EQ(events.find("menu_open"), std::string::npos);
    EXPECT_EQ(events.find("early"), std::string::npos);
    EXPECT_NE(events.find(R"("name":"play_pressed")"), std::string::npos);
    // No call in this test passes this name, so the manager has to write the event by itself while
    // logging.
    EXPECT_NE(events.find(R"("name":"user_clicked_ad")"), std::string::npos);
    // This searches the raw text, so it holds only while the file is written without spaces and
    // with name ahead of value.
    EXPECT_NE(events.find(R"("parameter":{"name":"level","value":"3"})"), std::string::npos);
    EXPECT_NE(events.find(R"("name":"tutorial_done")"), std::string::npos);
}

TEST_F(StartUpTest, AnalyticsUnavailableLeavesEventsSilentAndStillStartsTheRemoteConfiguration) {
    size_t first = Log::line_count();
    launch({{"analytics", {{"enabled", false}}}});
    // The remote values must arrive although the analytics check fails, so neither may wait for
    // the other's success.
    ASSERT_TRUE(run_until([&] { return ads->updatedRemoteKeysCount > 0; }));
    EXPECT_TRUE(log_has(first, "ERROR: Could not resolve all analytics dependencies: UnavailableDisabled"));
    EXPECT_FALSE(ads->IsAnalyticsInitialized);
    ads->LogEvent("play_pressed");
    // Both outcomes are fine here: no event file at all, or one without this event. The file is
    // read only if it exists.
    EXPECT_FALSE(std::filesystem::exists(data() + "/analytics.jsonl") &&
                 read_file(data() + "/analytics.jsonl").find("play_pressed") != std::string::npos);
}

// One launch and the addresses it should open, in the order the test calls for them: privacy, more
// games, rate. A null rate shortens the expected list to two, so RateUs must not reach the opener
// at all.
struct LinkCase {
    RuntimePlatform platform;
    int store;
    const char* privacy;
    const char* more_games;
    const char* rate;  // null: nothing opened
};

TEST_F(StartUpTest, LinksFollowTheAccountAndThePlatform) {
    const LinkCase cases[] = {
        {RuntimePlatform::Android, 3, "https://lacqueria.example/privacy/account3",
         "https://lacqueria.example/games/account3",
         "https://play.google.com/store/apps/details?id=com.lacqueria.nailart"},
        {RuntimePlatform::Android, 10, "https://lacqueria.example/privacy/account10",
         "https://lacqueria.example/games/account10", "https://play.google.com/store/apps/details?id=com.lacqueria.nailart"},
        {RuntimePlatform::Android, 11, "", "", "https://play.google.com/store/apps/details?id=com.lacqueria.nailart"},
        {RuntimePlatform::Android, -1, "", "", "https://play.google.com/store/apps/details?id=com.lacqueria.nailart"},
        {RuntimePlatform::IPhone, 0, "https://lacqueria.example/privacy/account0",
         "https://lacqueria.example/games/account0", nullptr},
    };
    for (const LinkCase& c : cases) {
        SCOPED_TRACE(c.store);
        // The previous launch is torn down first, because the account and the platform are handed
        // over at launch and each case needs its own.
        host.reset();
        launch({{"links", {{"select_store", c.store}}}}, Consent::Stored, c.platform);
        std::vector<std::string> opened;
        // The opener records addresses in place of opening them. Comparing the whole list then
        // checks the order and the number of calls as well as the text.
        world().application().set_url_opener([&](const std::string& url) { opened.push_back(url); });
        ads->PrivacyPolicy();
        ads->MoreGames();
        ads->RateUs();
        std::vector<std::string> expected = {c.privacy, c.more_games};
        if (c.rate) expected.push_back(c.rate);
        EXPECT_EQ(opened, expected);
    }
}

TEST_F(StartUpTest, TheManagerAndItsPanelsOutliveSceneLoadsAndASecondCopyGoes) {
    launch_ready();
    // The pointer is kept apart from the fixture's own, so the later checks compare against the
    // manager of the first scene.
    game::AdsManager* first = ads;
    world().load_scene(1);
    frames(2);
    EXPECT_EQ(world().scene_name(), "next");
    EXPECT_EQ(game::AdsManager::instance, first);
    ASSERT_TRUE(first->loadingAdPanel);
    ASSERT_TRUE(first->noAdAvailablePanel);
    // The splash again: its copy destroys itself and the first one stays.
    world().load_scene(kFixtureScene);
    // The second copy has to be gone within two frames of the load, since the search below must
    // find exactly one manager.
    frames(2);
    EXPECT_EQ(game::AdsManager::instance, first);
    EXPECT_EQ(world().find_objects_of_type<game::AdsManager>().size(), 1u);
    // The panels still show over the new scene.
    first->ShowInterstitial();
    frames(1);
    EXPECT_TRUE(panel_up());
}

TEST_F(StartUpTest, TheSeamGoesToTheLiveManager) {
    launch_ready();
    game::ads::ShowBanner();
    // The flag is read with no frame in between, so the free function has to reach the manager
    // during the call itself. The loading panel further down is given one frame.
    EXPECT_TRUE(ads->isBannerShowing);
    game::ads::HideBanner();
    EXPECT_FALSE(ads->isBannerShowing);
    game::ads::ShowInterstitial();
    frames(1);
    EXPECT_TRUE(panel_up());
}

}  // namespace
}  // namespace lacq::test
