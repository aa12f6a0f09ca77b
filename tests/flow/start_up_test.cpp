// The start-up scenes as the game ships them: the splash waits for consent, each consent press
// runs its own 6 s + 4 s routine, pre-loading always ends in the menu a second later, and the
// persistent singletons outlive every scene (a second splash's copies destroy themselves).
#include "tests/flow/flow_fixture.h"

#include "game/shell/MusicManager.h"
#include "game/shell/PopUpManager.h"
#include "game/shell/SoundManager.h"
#include "engine/ui/canvas.h"

namespace lacq::game::test_flow {
namespace {

TEST_F(FlowTest, TheSplashWaitsForConsentAndTheDeclineButtonChangesNothing) {
    start_at(0);
    EXPECT_EQ(count("HideBanner"), 1) << "the splash hides the banner on its first frame";
    EXPECT_FALSE(active("SplashCanvas/loading"));
    press("consentNotGiven");
    run_for(30);
    EXPECT_EQ(world.scene_index(), 0);
    EXPECT_FALSE(active("SplashCanvas/loading"));
    EXPECT_TRUE(active("consentGiven"));
    EXPECT_EQ(count("ShowAppOpenAd"), 0);
    EXPECT_EQ(ad_calls().size(), 1u) << "nothing but the banner call";
}

TEST_F(FlowTest, ConsentShowsLoadingOffersAnAppOpenAdAfterSixSecondsAndLoadsPreLoadingFourLater) {
    start_at(0);
    world.time().set_time_scale(1);
    press("consentGiven");
    EXPECT_TRUE(active("SplashCanvas/loading")) << "the loading indicator comes up at once";
    run_for(5.9);
    EXPECT_EQ(count("ShowAppOpenAd"), 0);
    run_for(0.2);
    EXPECT_EQ(count("ShowAppOpenAd"), 1);
    run_for(3.8);
    EXPECT_EQ(world.scene_index(), 0);
    run_for(0.2);
    EXPECT_EQ(world.scene_index(), 1);
}

// The consent button stays live: a second press 3 s after the first asks for a second app-open
// ad at 9 s, but the first routine's load at 10 s ends the second one, which never loads.
TEST_F(FlowTest, ASecondConsentPressWithinFourSecondsGivesASecondAppOpenCallButOneSceneChange) {
    start_at(0);
    size_t log_start = Log::line_count();
    press("consentGiven");
    run_for(3);
    // The loading screen covers the button by now; the binding is what a second tap would run.
    world.find_path("SplashCanvas/consentGiven")->get<ui::Button>()->click();
    run_for(6.5);
    EXPECT_EQ(count("ShowAppOpenAd"), 2);
    EXPECT_EQ(world.scene_index(), 0);
    run_for(0.6);
    EXPECT_EQ(world.scene_index(), 1);
    run_for(10);
    EXPECT_EQ(world.scene_index(), 2) << "pre-loading went on to the menu and nothing came back";
    int preloading_loads = 0;
    for (const std::string& line : Log::lines_since(log_start))
        preloading_loads += line.find("scene 1 'preloading' loaded") != std::string::npos;
    EXPECT_EQ(preloading_loads, 1);
    EXPECT_EQ(count("ShowAppOpenAd"), 2);
}

TEST_F(FlowTest, PreLoadingAlwaysReachesTheMenuAfterOneSecondWhateverTheTimeScale) {
    for (float scale : {1.0f, 0.0f, 0.25f, 4.0f}) {
        SCOPED_TRACE(scale);
        world.time().set_time_scale(scale);
        world.load_scene_now(1);
        double start = world.time().real_time();
        while (world.scene_index() == 1 && world.time().real_time() - start < 5) world.step();
        double took = world.time().real_time() - start;
        EXPECT_EQ(world.scene_index(), 2);
        EXPECT_NEAR(took, 1.0, 2.5 / 60) << "one second, give or take the frames of the load";
        EXPECT_EQ(world.time().time_scale(), 1.0f);
    }
}

TEST_F(FlowTest, TheTransitSceneForwardsToPreLoadingAfterOneSecondAndLeavesTheTimeScale) {
    world.time().set_time_scale(2);
    world.load_scene_now(4);
    run_for(0.9);  // of game time, in under half a second at double speed
    EXPECT_EQ(world.scene_index(), 4);
    EXPECT_EQ(world.time().time_scale(), 2.0f);
    run_for(0.2);
    EXPECT_EQ(world.scene_index(), 1);
}

// The persistent objects of the splash live on through every scene; loading the splash again
// (the painting panel's restart) makes second copies that destroy themselves at once, so the
// music and the mute state carry on and the pop-up is the same one.
TEST_F(FlowTest, TheSingletonsOutliveEverySceneAndASecondSplashsCopiesDestroyThemselves) {
    reach_menu();
    SceneObject* popup = world.find("PopupCanvas");
    ASSERT_NE(popup, nullptr);
    PopUpManager* manager = PopUpManager::instance;
    MusicManager* music_manager = MusicManager::instance;
    SoundManager* sound_manager = SoundManager::instance;
    ASSERT_EQ(popup->get<PopUpManager>(), manager);
    press("soundBtn");  // muted
    run_for(0.5);
    ASSERT_TRUE(music().is_playing());
    double position = music().time();
    AudioClipRef song = music().clip();

    for (int scene : {3, 0}) {
        world.load_scene(scene);
        world.step();
        ASSERT_EQ(world.scene_index(), scene);
        EXPECT_EQ(world.find("PopupCanvas"), popup);
        EXPECT_EQ(PopUpManager::instance, manager);
        EXPECT_EQ(MusicManager::instance, music_manager);
        EXPECT_EQ(SoundManager::instance, sound_manager);
        // One of each: the second splash's copies are gone, not merely hidden.
        EXPECT_EQ(world.find_objects_of_type<PopUpManager>().size(), 1u);
        EXPECT_EQ(world.find_objects_of_type<MusicManager>().size(), 1u);
        // The pop-up draws above every canvas of the scene (the services' own panels, ads and
        // the consent form go above it, and they are kept alive, not the scene's).
        for (ui::Canvas* canvas : world.find_objects_of_type<ui::Canvas>()) {
            if (&canvas->object() == popup || canvas->object().scene_index() == SceneObject::kPersistent) continue;
            EXPECT_LT(canvas->sort_order, popup->get<ui::Canvas>()->sort_order) << canvas->object().path();
        }
    }
    EXPECT_TRUE(active("consentGiven")) << "back on the splash with its consent buttons";
    EXPECT_EQ(music().clip(), song);
    EXPECT_GT(music().time(), position) << "the music went on, it did not restart";
    EXPECT_TRUE(music().mute());
    EXPECT_TRUE(effects().mute());
}

}  // namespace
}  // namespace lacq::game::test_flow
