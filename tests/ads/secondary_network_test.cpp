// The secondary network: initialisation by game id, placements loaded and shown through their
// listeners, completion states, every failure path, and listeners whose object is gone.
#include "engine/core/component.h"
#include "engine/ui/text.h"
#include "tests/ads/ads_fixture.h"

namespace lacq::test {
namespace {

// Records every listener call as "<call> <placement> <detail>".
struct Listener : SecondaryInitializationListener, SecondaryLoadListener, SecondaryShowListener {
    // Not owned, and each call below writes through it unchecked, so it must be set before the
    // listener goes to a network: SetUp() does that for the fixture's listener, a test for one it
    // makes itself.
    Recorder* rec = nullptr;
    void on_initialization_complete() override { rec->add("init complete"); }
    void on_initialization_failed(SecondaryInitializationError e, const std::string&) override {
        rec->add(std::string("init failed ") + secondary_error_name(e));
    }
    void on_ad_loaded(const std::string& p) override { rec->add("loaded " + p); }
    void on_ad_failed_to_load(const std::string& p, SecondaryLoadError e, const std::string&) override {
        rec->add("load failed " + p + " " + secondary_error_name(e));
    }
    void on_show_failure(const std::string& p, SecondaryShowError e, const std::string&) override {
        rec->add("show failed " + p + " " + secondary_error_name(e));
    }
    void on_show_start(const std::string& p) override { rec->add("start " + p); }
    void on_show_click(const std::string& p) override { rec->add("click " + p); }
    void on_show_complete(const std::string& p, ShowCompletionState s) override {
        rec->add("complete " + p + " " + completion_state_name(s));
    }
};

// The same listener as a behaviour on a scene object, as AdsManager is.
struct ListenerBehaviour : Behaviour, Listener {};

class SecondaryNetworkTest : public AdsTest {
protected:
    void SetUp() override {
        AdsTest::SetUp();
        listener.rec = &rec;
    }
    // Gives a network past its initialisation: 0.2 s is longer than that takes, and clearing the
    // events leaves a test only the calls of its own making. Calling it again in one test replaces
    // the network with one on the new settings. EXPECT is used because googletest's ASSERT macros
    // need a function returning void.
    SecondaryAdNetwork& ready(const HouseAdsSettings& s = settings()) {
        make_secondary(s);
        secondary->initialize("1234567", false, &listener);
        run_for(0.2);
        EXPECT_TRUE(secondary->is_initialized());
        rec.events.clear();
        return *secondary;
    }
    // Empty when nothing was recorded, so a call that never came fails a comparison instead of
    // reading the back of an empty vector.
    std::string last() const { return rec.events.empty() ? "" : rec.events.back(); }
    Listener listener;
};

TEST_F(SecondaryNetworkTest, InitialisesByGameIdAfterItsInitialisationTime) {
    make_secondary();
    EXPECT_FALSE(secondary->is_initialized());
    secondary->initialize("1234567", true, &listener);
    // The answer must not come from inside initialize(); the checks below place it between 0.05 s
    // and 0.15 s later.
    EXPECT_TRUE(rec.events.empty());
    run_for(0.05);
    EXPECT_FALSE(secondary->is_initialized());
    run_for(0.1);
    EXPECT_TRUE(secondary->is_initialized());
    EXPECT_EQ(rec.events, (std::vector<std::string>{"init complete"}));
    EXPECT_EQ(secondary->game_id(), "1234567");
    EXPECT_TRUE(secondary->test_mode());
    // Initialising again is answered again, and within one frame: a network already up does not
    // wait its initialisation time twice.
    secondary->initialize("1234567", true, &listener);
    frames(1);
    EXPECT_EQ(rec.count("init complete"), 2u);
    EXPECT_FALSE(rec.off_main_thread);
}

TEST_F(SecondaryNetworkTest, InitialisationFailsForAnEmptyGameIdOrWhenTheSettingsSaySo) {
    make_secondary();
    {
        QuietLog quiet;
        secondary->initialize("", false, &listener);
    }
    frames(1);
    EXPECT_EQ(last(), "init failed INVALID_ARGUMENT");
    EXPECT_FALSE(secondary->is_initialized());

    HouseAdsSettings s = settings();
    s.secondary.initialization_fails = true;
    make_secondary(s);
    secondary->initialize("1234567", false, &listener);
    run_for(0.2);
    EXPECT_EQ(last(), "init failed INTERNAL_ERROR");
    EXPECT_FALSE(secondary->is_initialized());
    // The same failed state has two names: a load answers INITIALIZE_FAILED, a show
    // NOT_INITIALIZED.
    secondary->load("Interstitial_Android", &listener);
    frames(1);
    EXPECT_EQ(last(), "load failed Interstitial_Android INITIALIZE_FAILED") << "loads refuse before initialisation";
    secondary->show("Interstitial_Android", &listener);
    frames(1);
    EXPECT_EQ(last(), "show failed Interstitial_Android NOT_INITIALIZED");
}

struct PlacementCase {
    const char* name;
    const char* placement;
    // Must agree with the format the settings give the placement. The network never sees this
    // flag, but format() picks the settings to change by it, and the tests take the expected
    // overlay kind and their waits from it.
    bool rewarded;
};

// Named in test listings by its name, not its bytes.
void PrintTo(const PlacementCase& c, std::ostream* out) { *out << c.name; }

class SecondaryPlacementTest : public SecondaryNetworkTest, public ::testing::WithParamInterface<PlacementCase> {
protected:
    std::string placement() const { return GetParam().placement; }
    AdFormatSettings& format(HouseAdsSettings& s) const {
        return GetParam().rewarded ? s.secondary.rewarded : s.secondary.interstitial;
    }
    void load_and_show() {
        secondary->load(placement(), &listener);
        ASSERT_TRUE(run_until([&] { return rec.has("loaded " + placement()); }, 1));
        secondary->show(placement(), &listener);
        frames(1);
        ASSERT_TRUE(overlay());
    }
};

TEST_P(SecondaryPlacementTest, LoadsShowsAndCompletes) {
    ready();
    secondary->load(placement(), &listener);
    EXPECT_TRUE(rec.events.empty());
    // 0.45 s is too early and 0.55 s is enough, which is why the other tests wait 0.55 s after a
    // load.
    run_for(0.45);
    EXPECT_TRUE(rec.events.empty());
    run_for(0.1);
    EXPECT_EQ(last(), "loaded " + placement());
    EXPECT_TRUE(secondary->is_loaded(placement()));

    secondary->show(placement(), &listener);
    // The overlay is up as soon as show() returns, with no frame stepped, and the placement is
    // spent by then too; the start call is looked for only after a frame.
    ASSERT_TRUE(overlay());
    EXPECT_EQ(overlay()->content().kind, GetParam().rewarded ? detail::FullScreenContent::Kind::Rewarded
                                                          : detail::FullScreenContent::Kind::Interstitial);
    EXPECT_FALSE(secondary->is_loaded(placement())) << "a show uses the placement up";
    frames(1);
    EXPECT_EQ(last(), "start " + placement());
    run_for(1.0);
    tap(overlay_part("Creative")->transform().find_child("CallToAction")->object());
    EXPECT_EQ(last(), "click " + placement());
    EXPECT_EQ(links.size(), 1u);
    // With the second already run this makes about 5.1 s for the rewarded ad, past the end of its
    // countdown, and 2.1 s for the interstitial, which only needs its close button. Closing the
    // rewarded ad earlier would give SKIPPED.
    run_for(GetParam().rewarded ? 4.1 : 1.1);
    tap(*overlay_part("CloseButton"));
    EXPECT_FALSE(overlay());
    EXPECT_EQ(last(), "complete " + placement() + " COMPLETED");
    EXPECT_FALSE(rec.off_main_thread);

    secondary->show(placement(), &listener);
    frames(1);
    EXPECT_EQ(last(), "show failed " + placement() + " NOT_READY");
}

TEST_P(SecondaryPlacementTest, FillZeroAndLoadFailuresAnswerThroughTheLoadListener) {
    HouseAdsSettings s = settings();
    format(s).fill_rate = 0;
    ready(s);
    secondary->load(placement(), &listener);
    run_for(0.55);
    EXPECT_EQ(last(), "load failed " + placement() + " NO_FILL");
    EXPECT_FALSE(secondary->is_loaded(placement()));

    // Filling is put back to 1 so that the load failure alone decides the answer.
    format(s).fill_rate = 1;
    format(s).load_failure_rate = 1;
    ready(s);
    secondary->load(placement(), &listener);
    run_for(0.55);
    EXPECT_EQ(last(), "load failed " + placement() + " INTERNAL_ERROR");

    // An empty placement is refused within a frame, ahead of the failure rate that would answer
    // INTERNAL_ERROR. The two spaces expected below are the separators around the empty name.
    secondary->load("", &listener);
    frames(1);
    EXPECT_EQ(last(), "load failed  INVALID_ARGUMENT");
}

TEST_P(SecondaryPlacementTest, AShowFailureLeavesThePlacementLoaded) {
    HouseAdsSettings s = settings();
    format(s).show_failure_rate = 1;
    ready(s);
    secondary->load(placement(), &listener);
    run_for(0.55);
    secondary->show(placement(), &listener);
    // The failure is decided before anything is drawn, so the listener hears of no start, and a
    // later show needs no new load.
    EXPECT_FALSE(overlay());
    frames(1);
    EXPECT_EQ(last(), "show failed " + placement() + " VIDEO_PLAYER_ERROR");
    EXPECT_TRUE(secondary->is_loaded(placement()));
    EXPECT_FALSE(rec.has("start " + placement()));
}

TEST_P(SecondaryPlacementTest, AnOverlayRemovedByOthersCompletesUndetermined) {
    ready();
    load_and_show();
    // Takes the overlay away without its close button, so the ad was neither finished nor skipped;
    // the listener must still get its one closing answer.
    world->destroy(overlay()->object());
    frames(2);
    EXPECT_FALSE(overlay());
    EXPECT_EQ(last(), "complete " + placement() + " UNDETERMINED");
}

TEST_P(SecondaryPlacementTest, AShowWhileAnotherAdIsUpFailsAsAlreadyShowing) {
    ready();
    secondary->load(placement(), &listener);
    // Placements load side by side: both are ready after a single load time. The second show is
    // then refused while the first overlay is up, and keeps its ad.
    secondary->load("Other_" + placement(), &listener);
    run_for(0.55);
    secondary->show(placement(), &listener);
    secondary->show("Other_" + placement(), &listener);
    frames(1);
    EXPECT_EQ(last(), "show failed Other_" + placement() + " ALREADY_SHOWING");
    EXPECT_TRUE(secondary->is_loaded("Other_" + placement()));
}

// The last argument makes listings end in /Interstitial and /Rewarded instead of /0 and /1. A
// case's name must therefore be unique and hold only letters, digits and underscores, as
// googletest requires.
INSTANTIATE_TEST_SUITE_P(Placements, SecondaryPlacementTest,
                         ::testing::Values(PlacementCase{"Interstitial", "Interstitial_Android", false},
                                           PlacementCase{"Rewarded", "Rewarded_Android", true}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

TEST_F(SecondaryNetworkTest, ARewardedAdClosedBeforeItsCountdownIsSkipped) {
    ready();
    secondary->load("Rewarded_Android", &listener);
    run_for(0.55);
    secondary->show("Rewarded_Android", &listener);
    // By now the close button works but the reward is not earned. With a countdown of 5 s, 2.9 s
    // are left, which the label rounds up to 3.
    run_for(2.1);
    EXPECT_EQ(overlay_part("RewardTimer")->transform().child(0)->object().get<ui::Text>()->text(), "Reward in 3 s");
    tap(*overlay_part("CloseButton"));
    EXPECT_EQ(last(), "complete Rewarded_Android SKIPPED");
    // Not used up, as on a real network: it shows again without another load.
    EXPECT_TRUE(secondary->is_loaded("Rewarded_Android"));
    run_for(0.1);
    secondary->show("Rewarded_Android", &listener);
    frames(1);
    EXPECT_TRUE(overlay());
    EXPECT_EQ(last(), "start Rewarded_Android");
}

TEST_F(SecondaryNetworkTest, TestModeMarksTheAdAndPlacementsTakeTheirFormatFromTheSettings) {
    HouseAdsSettings s = settings();
    // Replaces the whole list. The name "video" gives no hint of a format, so only this entry can
    // make it rewarded. ready() is not used here because it initialises with test mode off.
    s.secondary.placements = {{"video", SecondaryFormat::Rewarded}};
    make_secondary(s);
    secondary->initialize("1234567", true, &listener);
    run_for(0.2);
    secondary->load("video", &listener);
    run_for(0.55);
    secondary->show("video", &listener);
    ASSERT_TRUE(overlay());
    EXPECT_EQ(overlay()->content().kind, detail::FullScreenContent::Kind::Rewarded);
    EXPECT_EQ(overlay_part("AdBadge")->transform().child(0)->object().get<ui::Text>()->text(), "Test Ad");
    // Neither name is in the list, so the name itself decides, and its upper or lower case does
    // not matter.
    EXPECT_EQ(s.secondary.format_of("Some_REWARDED_id"), SecondaryFormat::Rewarded);
    EXPECT_EQ(s.secondary.format_of("Interstitial_Android"), SecondaryFormat::Interstitial);
}

TEST_F(SecondaryNetworkTest, CallsForAListenerWhoseObjectIsGoneAreDroppedAndLogged) {
    ready();
    SceneObject& o = world->create("AdsManager");
    auto& manager = o.add<ListenerBehaviour>();
    manager.rec = &rec;
    secondary->load("Interstitial_Android", &manager);
    // The object goes while the load is under way, and the 1 s run below outlasts the load time,
    // so the answer falls due with nobody to take it. Do not use manager after this.
    world->destroy(o);
    size_t first = Log::line_count();
    QuietLog quiet;
    run_for(1);
    EXPECT_FALSE(rec.has("loaded Interstitial_Android"));
    EXPECT_NE(log_since(first).find("its listener's object is gone"), std::string::npos);
}

TEST_F(SecondaryNetworkTest, DestroyingTheNetworkTakesItsAdOffTheScreenSilently) {
    ready();
    secondary->load("Interstitial_Android", &listener);
    run_for(0.55);
    secondary->show("Interstitial_Android", &listener);
    ASSERT_TRUE(overlay());
    // Counted before the network goes: reset() must clear the overlay without a frame being
    // stepped, and no start or completion may reach the listener afterwards.
    size_t seen = rec.events.size();
    secondary.reset();
    EXPECT_FALSE(overlay());
    frames(3);
    EXPECT_EQ(rec.events.size(), seen);
}

}  // namespace
}  // namespace lacq::test
