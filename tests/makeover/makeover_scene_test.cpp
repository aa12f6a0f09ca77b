// The makeover scene as the game ships it (assets/scenes/makeover.json, build index 3), loaded
// into the game's host and played through GameManager's operations the way its widgets call
// them: the scene start, the interstitial counter, the hand and nail choices, the views, the
// welcome and tutorial routines, the rings, the unlock step and the in-game menu. No ad
// manager is live, so ad calls show as their log lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/anim/animation.h"
#include "engine/automation/screen_rect.h"
#include "engine/anim/tween_animation.h"
#include "engine/audio/audio_player.h"
#include "engine/core/log.h"
#include "engine/core/type_registry.h"
#include "engine/core/transform.h"
#include "engine/ui/image.h"
#include "game/makeover/GameManager.h"
#include "game/makeover/subManager.h"
#include "game/makeover/unlock_order.h"
#include "game/scenes/scenes.h"
#include "game/shell/catalogue.h"
#include "tests/makeover/makeover_fixture.h"

namespace lacq::test {
namespace {

using game::GameManager;

// Fixture for playing the makeover scene. A test calls start to write the saved state, load the
// scene and run one frame, then acts through the returned GameManager and reads the results back
// from scene objects, saved keys and log lines. The returned reference belongs to the scene just
// loaded, so a test that calls start again, or whose actions load a scene, has to take a new one
// from start or manager.
class MakeoverTest : public MakeoverSceneTest {
protected:
    // Googletest runs this once before the first test of the suite, while SetUp registers the
    // scenes again before each test.
    static void SetUpTestSuite() { open_host(540, 960); }

    // The first run's saved state with `changes` over it, then the scene and its first frame.
    GameManager& start(const std::map<std::string, int>& changes = {}) {
        // The tutorial flag 0 is only a default, because `changes` is written afterwards and may
        // hold "tutorial" too. Only the keys first_run_state writes go back to first-run values
        // here: "Image" and "ringtutorial" are not among them, so a test that calls start
        // repeatedly has to pass them itself where they matter.
        first_run_state(0);
        for (const auto& [key, value] : changes) world->prefs().set_int(key, value);
        // The keys have to be in place before the load, since the scene's start reads them to pick
        // the tutorial or the welcome panel, the sound switch and the lock badges. A key changed
        // later shows only once some operation reads it.
        world->load_scene_now(game::kMakeoverScene);
        world->step();
        return manager();
    }
    // Looks the object up by name on every call, so after a reload it gives the new scene's
    // component. Tests compare its address with an older reference to tell whether the scene was
    // loaded again.
    GameManager& manager() {
        SceneObject* o = world->find("GameManager");
        EXPECT_NE(o, nullptr);
        return *o->get<GameManager>();
    }
    // An object without an Image gives an empty name, so a comparison with a sprite name fails as
    // an ordinary expectation instead of dereferencing null.
    std::string sprite(const std::string& path) {
        auto* image = at(path).get<ui::Image>();
        return image ? image->sprite.name : "";
    }
    // Counts the log lines written since the mark `since`, a Log::line_count() taken before the
    // action. Each line adds 0 or 1 from the comparison, so a line that holds the text twice still
    // counts once.
    static size_t lines_with(size_t since, const std::string& what) {
        size_t n = 0;
        for (const std::string& line : Log::lines_since(since)) n += line.find(what) != std::string::npos;
        return n;
    }
    // Finger slot `finger` of a decoration container ("nailart3", 2).
    SceneObject& finger_slot(const std::string& container, int finger) {
        // The slot is searched for below its container, because every container names its slots
        // alike, "finger0" to "finger4". A missing one records a failure and hands back a
        // placeholder object, so the test runs on to its other checks.
        Transform* t = at(container).transform().find_child("finger" + std::to_string(finger));
        if (!t) ADD_FAILURE() << container << " has no slot " << finger;
        return t ? t->object() : world->create("missing");
    }
    // Reads the slot's own flag and not its visibility on screen: a slot can be true here while
    // its container is hidden. The nail design test depends on that difference.
    bool slot(const std::string& container, int finger) { return finger_slot(container, finger).active_self(); }
};

// --- scene start ---------------------------------------------------------------------------

TEST_F(MakeoverTest, TheSceneStartsWithTheTutorialOrTheWelcomePanelAndTheSavedSoundSwitch) {
    // `image` is the saved value of the "Image" key, where 0 means sound on and 1 means muted. The
    // other fields are what the scene has to show for that pair of keys.
    struct Case {
        int tutorial, image;
        bool tutorial_shown, welcome_shown;
        const char* sound_sprite;
        bool muted;
    };
    const Case cases[] = {
        {0, 0, true, false, "btn_music_on", false},
        {1, 1, false, true, "btn_music_off", true},
        // Any other value leaves the button and both players as the scene made them.
        {1, 2, false, true, "btn_music_on", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("tutorial " + std::to_string(c.tutorial) + ", Image " + std::to_string(c.image));
        // Skin tone 3 is stored on purpose, so that reading 0 after the load proves the start
        // overwrote it and did not merely find it so.
        GameManager& gm = start({{"tutorial", c.tutorial}, {"Image", c.image}, {"skintone", 3}});
        EXPECT_EQ(gm.tut, c.tutorial);
        EXPECT_EQ(shown("tutorialCanvas"), c.tutorial_shown);
        EXPECT_EQ(shown("handPointingFootSlider"), c.tutorial_shown);
        EXPECT_EQ(shown("welcomepanel"), c.welcome_shown);
        EXPECT_EQ(sprite("soundBtn"), c.sound_sprite);
        EXPECT_EQ(player("MusicManager").mute(), c.muted);
        EXPECT_EQ(player("SoundManager").mute(), c.muted);
        EXPECT_FLOAT_EQ(player("MusicManager").volume(), 0.5f);
        EXPECT_EQ(world->prefs().get_int("skintone"), 0) << "every start stores skin tone 0";
        EXPECT_EQ(shown_of("fingerpos", 5), std::vector<int>{});
        // The first run's locks show on the whole hand's badges and on the close-up's.
        EXPECT_EQ(shown_of("bg_lock", 6), (std::vector<int>{3, 4, 5}));
        // Twenty colours with the first four open leave badges 4 to 19, which makes 16.
        EXPECT_EQ(shown_of("color_lock", 20).size(), 16u);
        EXPECT_FALSE(shown("ApplyBtn"));
        // The next case starts in a fresh process's world: the players keep what a case did.
        world = &s_host->reset_world();
        // Registration belongs to a world, and SetUp did it only for the one just replaced.
        // Without this the next case's start would have no makeover scene to load.
        game::register_scenes(*world);
    }
}

// --- the interstitial counter and the locked-item rule --------------------------------------

TEST_F(MakeoverTest, TheSecondSelectionOfACyclePreloadsAnInterstitialAndTheEighthShowsOne) {
    GameManager& gm = start({{"tutorial", 1}});
    // Ten selections, the fourth of a locked background: it counts all the same.
    struct Pick {
        const char* op;
        int index;
        const char* line;  // the handler's diagnostic line at count 2
    };
    // The five operations take turns so that the count is seen to be shared: selection 2 is a skin
    // tone and selection 10 a nail design, yet both meet the counter at 2, and each logs its own
    // line.
    const Pick picks[] = {
        {"bg_img_change", 1, "bg image show add"},
        {"skinToneSelection", 1, "skintone select show add"},
        {"simplenalSelection", 2, "simple nail show add"},
        {"bg_img_change", 4, "bg image show add"},
        {"naildesginsSelection", 0, "nail design show add"},
        {"ringbtn", 1, "ring show add"},
        {"bg_img_change", 0, "bg image show add"},
        {"skinToneSelection", 0, "skintone select show add"},
        {"simplenalSelection", 1, "simple nail show add"},
        {"naildesginsSelection", 2, "nail design show add"},
    };
    // The score expected after each selection. The eighth brings it back to 0 instead of 8, so the
    // ninth gives 1 and the tenth 2 again.
    const int scores[] = {1, 2, 3, 4, 5, 6, 7, 0, 1, 2};
    for (size_t k = 0; k < std::size(picks); ++k) {
        SCOPED_TRACE("selection " + std::to_string(k + 1));
        size_t before = Log::line_count();
        call(gm, picks[k].op, picks[k].index);
        EXPECT_EQ(gm.score, scores[k]);
        // Count 2 comes up at selections 2 and 10, that is 2 and 8 + 2. The ad is requested there
        // and shown at selection 8, six selections after the request.
        bool preload = k + 1 == 2 || k + 1 == 10;
        EXPECT_EQ(lines_with(before, "RequestInterstitial"), preload ? 1u : 0u);
        EXPECT_EQ(lines_with(before, picks[k].line), preload ? 1u : 0u);
        EXPECT_EQ(lines_with(before, "ShowInterstitial"), k + 1 == 8 ? 1u : 0u);
    }
    EXPECT_EQ(shown_of("bg_images", 6), std::vector<int>{0}) << "the locked background changed nothing";
}

TEST_F(MakeoverTest, EachHandAndNailChoicePlaysItsSoundsAndALockedItemChangesNothing) {
    // `pictures` and `count` give the list in which the choice shows. `locked` and `unlocked` are
    // indices into it that must match the first-run locks: skin tones lock from 2, backgrounds,
    // nail shapes and nail designs from 3.
    struct Case {
        const char* op;
        const char* pictures;
        int count;
        int locked, unlocked;
    };
    const Case cases[] = {
        {"bg_img_change", "bg_images", 6, 3, 2},
        {"skinToneSelection", "skincolorimg", 4, 2, 1},
        {"simplenalSelection", "simplenails", 10, 7, 2},
        {"naildesginsSelection", "naildesginsimg", 10, 5, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.op);
        GameManager& gm = start({{"tutorial", 1}});
        // The shown pictures are recorded rather than assumed, since the lists differ in what the
        // scene shows before any choice. The locked tap has to leave exactly this set.
        std::vector<int> before = shown_of(c.pictures, c.count);
        call(gm, c.op, c.locked);
        EXPECT_EQ(effect(), "lock");
        EXPECT_EQ(shown_of(c.pictures, c.count), before);
        EXPECT_EQ(world->prefs().get_int("skintone"), 0);
        EXPECT_EQ(sprite("secondCanvsBg"), "bg0");
        call(gm, c.op, c.unlocked);
        EXPECT_EQ(effect(), "object");
        EXPECT_EQ(shown_of(c.pictures, c.count), std::vector<int>{c.unlocked});
        // Loading the scene afresh for each case starts the score at 0, so 2 means that the locked
        // tap was counted along with the unlocked one.
        EXPECT_EQ(gm.score, 2);
    }
    // What each choice does besides: the close-up's background follows, the skin tone is
    // stored and the tutorial's hand hint swaps.
    GameManager& gm = start({{"tutorial", 0}});
    // Opening a tab first brings up the skin slider's pointing hand. Without this step the later
    // check that choosing a skin tone hides that hand would prove nothing.
    gm.footersliderSelection(0);
    gm.bg_img_change(2);
    EXPECT_EQ(sprite("secondCanvsBg"), "bg2");
    gm.skinToneSelection(1);
    EXPECT_EQ(world->prefs().get_int("skintone"), 1);
    EXPECT_FALSE(shown("tutHandSkin1"));
    EXPECT_TRUE(shown("tutHandSkin2"));
    EXPECT_FALSE(shown("handPointingSkinSlider"));
    EXPECT_TRUE(shown("handPointingNailPolish"));
    // Going back to tone 0 separates two kinds of hint: the tutHandSkin pair follows the tone both
    // ways, while the pointing hands moved on at the first choice and do not return.
    gm.skinToneSelection(0);
    EXPECT_TRUE(shown("tutHandSkin1"));
    EXPECT_FALSE(shown("tutHandSkin2"));
    EXPECT_TRUE(shown("handPointingNailPolish")) << "the pointing hands stay where they are";
}

TEST_F(MakeoverTest, ANailDesignHidesEveryDecorationWhileTheirFingerSlotsKeepTheirState) {
    GameManager& gm = start({{"tutorial", 1}});
    // Polish 4 on finger 2 and sticker 2 on fingers 0 and 4, as finished fingers leave them.
    finger_slot("nailcolor4", 2).set_active(true);
    for (int finger : {0, 4}) finger_slot("stickerpanels2", finger).set_active(true);
    gm.naildesginsSelection(1);
    // The first five of each list are enough here, as they include the containers whose slots were
    // set above, nailcolor4 and stickerpanels2.
    for (const char* list : {"nailcolor", "pattrendesgin", "nailart", "stickerpanels", "stonepanel"})
        EXPECT_EQ(shown_of(list, 5), std::vector<int>{}) << list;
    EXPECT_EQ(shown_of("simplenails", 10), std::vector<int>{});
    EXPECT_EQ(shown_of("defaultnails", 5), std::vector<int>{});
    EXPECT_EQ(shown_of("naildesginsimg", 10), std::vector<int>{1});
    EXPECT_TRUE(slot("nailcolor4", 2));
    EXPECT_TRUE(slot("stickerpanels2", 0));
    EXPECT_TRUE(slot("stickerpanels2", 4));
    EXPECT_FALSE(slot("stickerpanels2", 1));
    // A nail shape after it hides the design in turn.
    gm.simplenalSelection(0);
    EXPECT_EQ(shown_of("naildesginsimg", 10), std::vector<int>{});
    EXPECT_EQ(shown_of("simplenails", 10), std::vector<int>{0});
}

// --- the two views -------------------------------------------------------------------------

TEST_F(MakeoverTest, TheCloseUpShowsTheStoredSkinToneAndTheWayBackPutsItsChoicesOnEveryFinger) {
    GameManager& gm = start({{"tutorial", 1}});
    gm.skinToneSelection(1);
    // The close-up takes the tone from the "skintone" key. The start stored 0 there and the
    // selection above stored 1, so fingerskin1 has to be the only one shown.
    gm.gotoCanvas();
    EXPECT_FALSE(shown("maincanvas"));
    EXPECT_TRUE(shown("secondCanvas"));
    EXPECT_EQ(shown_of("fingerskin", 4), std::vector<int>{1});

    // Art 3 chosen on the close-up; no other family has a choice.
    auto* sub = at("S_Canvas").get<game::subManager>();
    // The field is written directly, in place of a tap on the close-up. It is all the way back
    // needs: index 3 selects the container nailart3, and the value 0 stands for no choice, as the
    // end of this test uses it.
    sub->nailartselection = 3;
    // A slot left on in another container of the same family. The way back must still show
    // container 3 alone, with all five of its slots on.
    finger_slot("nailart5", 1).set_active(true);
    // Opens a footer tab so that the way back has one to close.
    gm.footersliderSelection(2);
    gm.gotoCanvasBack();
    EXPECT_TRUE(shown("maincanvas"));
    EXPECT_FALSE(shown("secondCanvas"));
    EXPECT_EQ(shown_of("nailart", 15), std::vector<int>{3});
    for (int finger = 0; finger < 5; ++finger) EXPECT_TRUE(slot("nailart3", finger)) << finger;
    for (const char* list : {"nailcolor", "pattrendesgin", "stickerpanels", "stonepanel"})
        EXPECT_EQ(shown_of(list, 5), std::vector<int>{}) << list;
    for (const char* list : {"touchingfinger", "footerslider", "simplenails", "naildesginsimg"})
        EXPECT_EQ(shown_of(list, 5), std::vector<int>{}) << list;

    // With no choice in any family nothing of the hand's decorations stays.
    sub->nailartselection = 0;
    gm.gotoCanvasBack();
    EXPECT_EQ(shown_of("nailart", 15), std::vector<int>{});
}

// --- welcome and tutorial ------------------------------------------------------------------

TEST_F(MakeoverTest, TheWelcomeOkClosesThePanelAndRunsTheNailPopUpToItsEndWhateverAFingerTapDid) {
    for (bool tap : {false, true}) {
        SCOPED_TRACE(tap ? "a finger tapped at 2 s" : "no tap");
        GameManager& gm = start({{"tutorial", 1}});
        auto* tween = at("tutNailPopUp").get<TweenAnimation>();
        ASSERT_NE(tween, nullptr);
        // Taken before the OK, because every later moment is counted from it. The checks come in
        // pairs on either side of an expected change, so the pop-up has to appear between 0.05 and
        // 0.15 s and the panel to go between 0.65 and 0.75 s.
        double t0 = world->time().time();
        gm.welcomepnalok();
        EXPECT_FALSE(shown("strtpnel"));
        EXPECT_TRUE(shown("welcomepanel"));
        EXPECT_EQ(effect(), "button");
        wait(0.05);
        EXPECT_FALSE(shown("tutNailPopUp"));
        wait(0.1);  // 0.15 s
        EXPECT_TRUE(shown("tutNailPopUp"));
        wait(0.5);  // 0.65 s
        EXPECT_TRUE(shown("welcomepanel"));
        wait(0.1);  // 0.75 s
        EXPECT_FALSE(shown("welcomepanel"));
        wait(1.25);  // 2 s
        if (tap) {
            // What a finger tap does to a pop-up on screen: the tween backwards, and the pop-up
            // hidden 0.3 s later.
            tween->play_backwards();
            gm.invoke("tutpopfalse", 0.3f);
            // The pop-up must still show 0.25 s after the tap and be gone at 0.35 s, which
            // brackets the 0.3 s delay.
            wait(0.25);
            EXPECT_TRUE(shown("tutNailPopUp"));
            wait(0.1);
            EXPECT_FALSE(shown("tutNailPopUp"));
        }
        // Waits for what is left until a moment counted from the OK. The tap branch has used 0.35
        // s more by now, so until(9.5) waits about 7.15 s there and 7.5 s without a tap, and both
        // reach the routine's end at the same time.
        auto until = [&](double since_ok) { wait(t0 + since_ok - world->time().time()); };
        until(9.5);
        EXPECT_EQ(shown("tutNailPopUp"), !tap);
        if (!tap) {
            EXPECT_FLOAT_EQ(at("tutNailPopUp").transform().local_scale().x, 1.0f);
        }
        until(9.9);  // the routine played the tween backwards at 9.6 s
        EXPECT_EQ(shown("tutNailPopUp"), !tap) << "a hidden pop-up is not shown again";
        if (!tap) {
            EXPECT_LT(at("tutNailPopUp").transform().local_scale().x, 0.9f) << "shrinking";
        }
        // The backward tween needs time to be seen, so the pop-up must still be shown here, after
        // 9.6 s, and be hidden only by 10.2 s.
        until(10.05);
        EXPECT_EQ(shown("tutNailPopUp"), !tap);
        until(10.2);
        EXPECT_FALSE(shown("tutNailPopUp"));
    }
}

TEST_F(MakeoverTest, TheTutorialMovesItsHintsAndItsEndLoadsTheSceneAgainFourSecondsLater) {
    GameManager& gm = start({{"tutorial", 0}});
    EXPECT_FALSE(shown("bugintutorial"));
    gm.footersliderSelection(3);  // any tab
    EXPECT_TRUE(shown("handPointingSkinSlider"));
    EXPECT_FALSE(shown("handPointingFootSlider"));
    EXPECT_TRUE(shown("bugintutorial"));
    EXPECT_TRUE(shown("tutSkinSlider"));
    EXPECT_EQ(shown_of("footerslider", 5), std::vector<int>{3});

    // One mark serves the whole wait, so the later counts are totals since EndTutorial: the
    // request comes at once and the ad between 2.95 and 3.05 s.
    size_t before = Log::line_count();
    gm.EndTutorial();
    EXPECT_TRUE(shown("loading"));
    EXPECT_EQ(lines_with(before, "RequestInterstitial"), 1u);
    wait(2.95);
    EXPECT_EQ(lines_with(before, "ShowInterstitial"), 0u);
    wait(0.1);
    EXPECT_EQ(lines_with(before, "ShowInterstitial"), 1u);
    wait(0.9);  // 3.95 s
    EXPECT_EQ(&manager(), &gm) << "still the same scene";
    wait(0.1);
    // From here on `gm` refers to the scene that was left. Only its address may be used, and the
    // lookups by path already read the new scene.
    EXPECT_NE(&manager(), &gm) << "the scene was loaded again";
    EXPECT_EQ(world->scene_index(), game::kMakeoverScene);
    EXPECT_FALSE(shown("loading"));
}

// --- rings ---------------------------------------------------------------------------------

TEST_F(MakeoverTest, TheFirstRingPanelShowsTheHintAndARingGoesOnTheChosenFinger) {
    // Ring 4 is locked in a first run, where rings lock from 3, so its key is cleared to make the
    // tap a real choice.
    GameManager& gm = start({{"tutorial", 1}, {"ring4", 0}});
    EXPECT_FALSE(shown("ringtutoial"));
    gm.ringbtn(4);
    EXPECT_EQ(gm.score, 1);
    EXPECT_TRUE(shown("ringtutoial"));
    EXPECT_EQ(world->prefs().get_int("ringtutorial"), 1);
    EXPECT_EQ(shown_of("ringsetpanels", 10), std::vector<int>{0});
    EXPECT_EQ(gm.slectedRingset, 0);
    EXPECT_EQ(shown_of("fingerpos", 5), (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(gm.ringvalue, 4);
    EXPECT_EQ(effect(), "object");
    // Every ring of every set rests.
    for (int set = 1; set <= 10; ++set)
        EXPECT_TRUE(at("ringset" + std::to_string(set) + "_4").get<Animation>()->current() == "Ring2") << set;

    // Fingers count from 1 here, unlike the finger slots of the decorations, which count from 0.
    // The ring put on is the one ringbtn left in ringvalue, so ring 4 on finger 2 shows as
    // finger2rings4.
    gm.ringingcheck(2);
    EXPECT_EQ(shown_of("finger2rings", 10), std::vector<int>{4});
    EXPECT_TRUE(at("finger2rings4").get<Animation>()->is_playing("Ring1"));
    EXPECT_FALSE(shown("ringtutoial"));
    gm.ringbtn(1);
    gm.ringingcheck(2);
    EXPECT_EQ(shown_of("finger2rings", 10), std::vector<int>{1}) << "one ring a finger";
    // The replacement above is per finger: ring 1 goes on finger 5 while finger 2 keeps its own.
    gm.ringingcheck(5);
    EXPECT_EQ(shown_of("finger5rings", 10), std::vector<int>{1});
    EXPECT_EQ(shown_of("finger2rings", 10), std::vector<int>{1});
    EXPECT_FALSE(shown("ringtutoial")) << "the hint shows at the first opening only";

    // Fingers outside 1 to 5 do nothing.
    for (int b : {0, 6}) {
        // Fingers 2 and 5 wear a ring by now, so this also shows that an invalid finger takes none
        // off.
        gm.ringingcheck(b);
        for (int f = 1; f <= 5; ++f)
            EXPECT_EQ(shown_of("finger" + std::to_string(f) + "rings", 10).size(), f == 2 || f == 5 ? 1u : 0u);
    }
    gm.ringearseall();
    for (int f = 1; f <= 5; ++f) EXPECT_EQ(shown_of("finger" + std::to_string(f) + "rings", 10), std::vector<int>{});
}

// A locked item tapped as a player taps it shows more than a sound: its lock badge (the
// tutorial's own copy of the skin tones' badge in the tutorial) swells and wobbles once, then
// is exactly as it was.
TEST_F(MakeoverTest, ATappedLockedItemPulsesItsLockBadge) {
    struct Case {
        int tutorial, tab;
        const char* item;
        const char* badge;
    };
    for (Case c : {Case{1, 1, "bg_img_change_3", "bg_lock3"}, Case{0, 0, "tutSkin_2", "tutSkin_lock2"}}) {
        SCOPED_TRACE(c.item);
        GameManager& gm = start({{"tutorial", c.tutorial}});
        if (c.tutorial == 1) gm.welcomepnalok();
        // At 60 frames a second, 45 steps are 0.75 s, the moment by which the welcome test finds
        // the panel gone. A panel still on screen could take the tap meant for the item.
        for (int i = 0; i < 45; ++i) world->step();  // the welcome panel goes
        gm.footersliderSelection(c.tab);
        for (int i = 0; i < 30; ++i) world->step();  // the panel slides in
        SceneObject& badge = at(c.badge);
        // The badge's own flag would not do: a badge inside a closed panel can have it set, and
        // only the whole chain of parents being active means the player sees it.
        ASSERT_TRUE(badge.active_in_hierarchy());
        // The resting pose is read after the slide and before the tap. Taken any later it could
        // already hold part of the pulse.
        const Vec3 rest_scale = badge.transform().local_scale();
        const float rest_rotation = badge.transform().local_rotation();
        std::optional<Rect> r = automation::window_rect(*world, at(c.item));
        ASSERT_TRUE(r);
        // Press and release fall in separate frames and go through the input at the item's centre,
        // so this covers the widget's binding as well, which a direct call to the operation would
        // skip.
        input->pointer_down(r->center());
        world->step();
        input->pointer_up(r->center());
        world->step();
        EXPECT_EQ(effect(), "lock");
        float largest = 0, turned = 0;
        // The pulse is over quickly, so its peak is gathered over ten frames instead of read at
        // one moment. Scale is measured as a ratio to the resting scale, so 1.2 means a fifth
        // larger, and rotation as the distance from rest in either direction.
        for (int i = 0; i < 10; ++i) {
            world->step();
            largest = std::max(largest, badge.transform().local_scale().x / rest_scale.x);
            turned = std::max(turned, std::abs(badge.transform().local_rotation() - rest_rotation));
        }
        EXPECT_GT(largest, 1.2f);
        EXPECT_GT(turned, 4.0f);
        for (int i = 0; i < 30; ++i) world->step();
        // An exact comparison on purpose: the pulse has to put the stored values back, since a
        // small remainder would add up over repeated taps.
        EXPECT_EQ(badge.transform().local_scale(), rest_scale);
        EXPECT_EQ(badge.transform().local_rotation(), rest_rotation);
    }
}

TEST_F(MakeoverTest, ALockedRingStillOpensThePanelButOnlySounds) {
    GameManager& gm = start({{"tutorial", 1}});
    // A value other than the tapped index, so that a locked ring which was wrongly taken would
    // show as 7.
    gm.ringvalue = 2;
    gm.ringbtn(7);
    EXPECT_EQ(gm.score, 1);
    EXPECT_EQ(shown_of("ringsetpanels", 10), std::vector<int>{0});
    EXPECT_EQ(effect(), "lock");
    EXPECT_EQ(gm.ringvalue, 2);
    EXPECT_EQ(shown_of("fingerpos", 5), std::vector<int>{});
}

TEST_F(MakeoverTest, ARingOfTheOpenSetBouncesAndTheFirstSetClosesTheHint) {
    struct Case {
        int set;
        const char* ring;
        bool hint_after;
    };
    // The set index counts from 0 and the object names from 1, so set 0 is "ringset1" and set 4 is
    // "ringset5". Opening the panel stores "ringtutorial" as 1, so each case sets it back to 0 to
    // see the hint again.
    for (const Case& c : {Case{0, "ringset1_3", false}, Case{4, "ringset5_3", true}}) {
        SCOPED_TRACE(c.ring);
        GameManager& gm = start({{"tutorial", 1}, {"ringtutorial", 0}});
        gm.ringPanel();
        ASSERT_TRUE(shown("ringtutoial"));
        // ringsets1Selection takes only the ring's index and finds the set in this field, so it
        // has to be set before the call.
        gm.slectedRingset = c.set;
        gm.ringsets1Selection(3);
        EXPECT_TRUE(at(c.ring).get<Animation>()->is_playing("Ring1"));
        EXPECT_EQ(shown("ringtutoial"), c.hint_after);
    }
}

// --- progression ---------------------------------------------------------------------------

TEST_F(MakeoverTest, TheUnlockOrderOpensEveryFirstRunLockOnceFamilyByFamilyInIndexOrder) {
    // As the progression table lists it, row by row.
    const std::vector<std::string> table = {
        "skin2",       "bg3",         "simplenail3", "ring3",       "nail_des3",   "skin3",       "bg4",
        "simplenail4", "ring4",       "nail_des4",   "color4",      "pattren4",    "art4",        "stone3",
        "sticker3",    "bg5",         "ring5",       "ring6",       "ring7",       "nail_des5",   "nail_des6",
        "nail_des7",   "color5",      "color6",      "color7",      "stone4",      "stone5",      "stone6",
        "sticker4",    "sticker5",    "sticker6",    "art5",        "art6",        "art7",        "art8",
        "art9",        "art10",       "art11",       "art12",       "art13",       "ring8",       "ring9",
        "nail_des8",   "nail_des9",   "simplenail5", "simplenail6", "simplenail7", "simplenail8", "simplenail9",
        "color8",      "color9",      "color10",     "color11",     "color12",     "stone7",      "stone8",
        "stone9",      "stone10",     "stone11",     "sticker7",    "sticker8",    "sticker9",    "sticker10",
        "sticker11",   "color13",     "color14",     "color15",     "color16",     "color17",     "color18",
        "color19"};
    // An assertion, because the loop below indexes both lists by the same n.
    ASSERT_EQ(game::kUnlockOrder.size(), table.size());
    std::set<std::string> locked;
    // Builds the expected set from the catalogue, from each family's first locked index to its
    // end, so a family that grows without new rows in the unlock order fails the comparison below.
    for (const game::CatalogueFamily& f : game::kCatalogueFamilies)
        for (int i = f.first_locked; i < f.count; ++i) locked.insert(game::lock_key(f.prefix, i));
    std::set<std::string> seen;
    std::map<std::string, int> last_index;  // per family, the item opened last
    for (size_t n = 0; n < table.size(); ++n) {
        std::string key = game::kUnlockOrder[n];
        EXPECT_EQ(key, table[n]) << "play count " << n + 1;
        EXPECT_TRUE(locked.count(key)) << key << " is not locked at the first run";
        EXPECT_TRUE(seen.insert(key).second) << key << " twice";
        // The key splits at its first digit: "nail_des3" gives family "nail_des" and index 3. This
        // needs family prefixes without digits.
        size_t digits = key.find_first_of("0123456789");
        std::string family = key.substr(0, digits);
        int index = std::stoi(key.substr(digits));
        // The first item of a family has nothing before it to compare with. The final comparison
        // of the two sets covers it: with no gaps and every lock opened, a family can only begin
        // at its first locked index.
        if (last_index.count(family)) {
            EXPECT_EQ(index, last_index[family] + 1) << key;
        }
        last_index[family] = index;
    }
    EXPECT_EQ(seen, locked);

    // The scene's unlock pictures follow the same order.
    GameManager& gm = start();
    // The step that shows the unlock picture picks it by play count, so a list of another length
    // or order would show one item while opening another.
    ASSERT_EQ(gm.unlockingobj.size(), table.size());
    for (size_t n = 0; n < table.size(); ++n) EXPECT_EQ(gm.unlockingobj[n].name, table[n]);
}

TEST_F(MakeoverTest, TheUnlockStepClearsTheKeyOfItsCountShowsItsPictureAndRefreshesEveryBadge) {
    struct Case {
        int count;
        const char* key;    // cleared, or none
        const char* badge;  // its badge, hidden afterwards
    };
    // Play counts start at 1, so count 11 opens entry 10 of the order, "color4". The last entry
    // belongs to 71, and 0 and 72 lie just outside. Count 7 must not be added: it opens "bg4",
    // whose badge serves below as the sign of a refresh.
    const Case cases[] = {
        {1, "skin2", "skintone_lock2"},
        {11, "color4", "color_lock4"},
        {70, "color18", "color_lock18"},
        {71, "color19", "color_lock19"},
        {0, nullptr, nullptr},
        {72, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("play count " + std::to_string(c.count));
        GameManager& gm = start({{"tutorial", 1}, {"playingvalue", c.count}});
        // A badge set by hand tells whether the refresh ran: "bg4" is locked, so its badge
        // shows again after any refresh.
        at("bg_lock4").set_active(false);
        gm.unlockingobjects();
        if (c.key) {
            EXPECT_EQ(world->prefs().get_int(c.key), 0);
            EXPECT_FALSE(shown(c.badge));
            EXPECT_EQ(sprite("panelimg"), std::string(c.key));
            EXPECT_TRUE(shown("bg_lock4"));
        } else {
            EXPECT_EQ(sprite("panelimg"), "skin2") << "the scene's picture stays";
            EXPECT_FALSE(shown("bg_lock4")) << "no refresh either";
        }
    }
}

TEST_F(MakeoverTest, KeysOtherThanZeroAndOneLeaveTheirBadgesAndTheTutorialKeepsTheFirstTwoSkinTonesOpen) {
    // "bg4" starts with its badge shown, "bg1" with it hidden: a 5 leaves both as they are.
    start({{"tutorial", 1}, {"bg4", 5}, {"bg1", 5}});
    EXPECT_TRUE(shown("bg_lock4"));
    EXPECT_FALSE(shown("bg_lock1"));

    // In the tutorial a locked skin tone hides the badges of tones 0 and 1 and keeps its own as
    // the scene has it.
    GameManager& gm = start({{"tutorial", 0}, {"skin2", 1}});
    // Both badges are set opposite to the scene's state, so that the hiding of badge 0 and the
    // leaving alone of badge 2 can each be seen.
    at("skintone_lock0").set_active(true);
    at("skintone_lock2").set_active(false);
    gm.skinlock_checking();
    EXPECT_FALSE(shown("skintone_lock0"));
    EXPECT_FALSE(shown("skintone_lock1"));
    EXPECT_FALSE(shown("skintone_lock2"));
    // The check follows the manager's field and not the saved "tutorial" key, which is still 0
    // here. Out of the tutorial the locked tone's badge shows again.
    gm.tut = 1;
    gm.skinlock_checking();
    EXPECT_TRUE(shown("skintone_lock2"));
}

TEST_F(MakeoverTest, TheUnlockPanelsOkAsksForAnInterstitialAndOpensTheMenu) {
    GameManager& gm = start({{"tutorial", 1}});
    at("unlockpanel").set_active(true);
    size_t before = Log::line_count();
    gm.unlockok();
    EXPECT_FALSE(shown("unlockpanel"));
    EXPECT_EQ(effect(), "button");
    EXPECT_EQ(lines_with(before, "ShowInterstitial"), 1u);
    // The change of scene takes effect with a frame, so the index is read after a step.
    world->step();
    EXPECT_EQ(world->scene_index(), game::kMainMenuScene);
}

// --- the in-game menu ----------------------------------------------------------------------

TEST_F(MakeoverTest, TheSettingsButtonSlidesTheMenuOutAndBackIn) {
    GameManager& gm = start({{"tutorial", 1}});
    // The three arrays run in parallel. Clip names do not always match their buttons: storeBtn
    // plays the moreBtn clips, and the sound button's clips begin with a capital.
    const char* buttons[] = {"homeBtn", "replayBtn", "storeBtn", "soundBtn"};
    const char* out[] = {"homeBtnOut", "replayBtnOut", "moreBtnOut", "SoundBtnOut"};
    const char* in[] = {"homeBtnIn", "replayBtnIn", "moreBtnIn", "SoundBtnIn"};
    float home_x = at("homeBtn").transform().local_position().x;
    gm.settingBtnPressed();
    EXPECT_EQ(gm.pressedCounter, 1);
    EXPECT_EQ(sprite("settingBtn"), "btn_settings_close");
    for (int k = 0; k < 4; ++k) EXPECT_TRUE(at(buttons[k]).get<Animation>()->is_playing(out[k])) << buttons[k];
    wait(0.5);
    EXPECT_GT(at("homeBtn").transform().local_position().x, home_x + 100) << "the home button came out";
    gm.settingBtnPressed();
    EXPECT_EQ(gm.pressedCounter, 0);
    EXPECT_EQ(sprite("settingBtn"), "btn_settings");
    for (int k = 0; k < 4; ++k) EXPECT_TRUE(at(buttons[k]).get<Animation>()->is_playing(in[k])) << buttons[k];
    wait(0.5);
    // The resting position was read before the first press, so an in clip that ends anywhere else
    // fails here.
    EXPECT_FLOAT_EQ(at("homeBtn").transform().local_position().x, home_x);
    EXPECT_EQ(effect(), "button");
    // Any other value only clicks.
    gm.pressedCounter = 2;
    gm.settingBtnPressed();
    EXPECT_EQ(gm.pressedCounter, 2);
    EXPECT_EQ(sprite("settingBtn"), "btn_settings");
}

TEST_F(MakeoverTest, TheSoundButtonSwitchesMusicAndEffectsOffAndOnWithoutSavingAtOnce) {
    GameManager& gm = start({{"tutorial", 1}, {"Image", 0}});
    // Empties the list of unsaved changes left by the setup, so the count of 1 below can only be
    // the "Image" key.
    world->prefs().save();
    gm.musicBtnPressed();
    EXPECT_EQ(world->prefs().get_int("Image"), 1);
    EXPECT_EQ(world->prefs().pending_changes(), 1u) << "stored, written with the next save";
    EXPECT_EQ(sprite("soundBtn"), "btn_music_off");
    EXPECT_TRUE(player("MusicManager").mute());
    EXPECT_TRUE(player("SoundManager").mute());
    gm.musicBtnPressed();
    EXPECT_EQ(world->prefs().get_int("Image"), 0);
    EXPECT_EQ(sprite("soundBtn"), "btn_music_on");
    EXPECT_FALSE(player("MusicManager").mute());
    EXPECT_FALSE(player("SoundManager").mute());
    // Any other value: nothing at all.
    world->prefs().set_int("Image", 3);
    gm.musicBtnPressed();
    EXPECT_EQ(world->prefs().get_int("Image"), 3);
    EXPECT_EQ(sprite("soundBtn"), "btn_music_on");
}

TEST_F(MakeoverTest, HomeOpensTheMenuAfterAnInterstitialAndReplayStartsTheMakeoverAgain) {
    GameManager& gm = start({{"tutorial", 1}, {"playingvalue", 4}});
    size_t before = Log::line_count();
    gm.homebtn();
    EXPECT_EQ(lines_with(before, "RequestInterstitial"), 1u);
    EXPECT_EQ(lines_with(before, "ShowInterstitial"), 1u);
    world->step();
    EXPECT_EQ(world->scene_index(), game::kMainMenuScene);

    GameManager& again = start({{"tutorial", 1}, {"playingvalue", 4}});
    // Moves the background off 0, so that finding 0 after the replay shows a new scene and not an
    // untouched one.
    again.bg_img_change(1);
    again.replay();
    world->step();
    EXPECT_EQ(world->scene_index(), game::kMakeoverScene);
    // One step makes the change of scene, and a second runs a frame in the new scene before it is
    // looked at.
    world->step();
    EXPECT_NE(&manager(), &again);
    EXPECT_EQ(shown_of("bg_images", 6), std::vector<int>{0}) << "the makeover starts afresh";
    EXPECT_EQ(world->prefs().get_int("playingvalue"), 4) << "nothing of it is counted";
}

// --- indices outside their lists -----------------------------------------------------------

TEST_F(MakeoverTest, AnIndexOutsideItsListIsIgnoredWithOneLineNamingTheOperation) {
    GameManager& gm = start({{"tutorial", 1}});
    struct Case {
        const char* op;
        int arg;
    };
    // Most of these are the first index past the end, such as 6 for six backgrounds, where an
    // off-by-one check would let it through. The -1 covers the lower end.
    const Case cases[] = {
        {"bg_img_change", 6},   {"bg_img_change", -1},        {"skinToneSelection", 4}, {"simplenalSelection", 10},
        {"naildesginsSelection", 99}, {"ringbtn", 10},        {"ringsets1Selection", 5},
        {"footersliderSelection", 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.op) + "(" + std::to_string(c.arg) + ")");
        size_t before = Log::line_count();
        Log::set_stderr_enabled(false);
        call(gm, c.op, c.arg);
        // Switched back on before the assertion below, which would leave the test at once and keep
        // the output silent for those that follow.
        Log::set_stderr_enabled(true);
        std::vector<std::string> lines = Log::lines_since(before);
        ASSERT_EQ(lines_with(before, std::string(c.op) + ": index " + std::to_string(c.arg)), 1u);
        // A locked item is counted, but an index outside the list is not, so the range check has
        // to come before the counter.
        EXPECT_EQ(gm.score, 0) << "not counted either";
    }
    // A ring design the fingers do not carry, put on a finger.
    gm.ringvalue = 12;
    size_t before = Log::line_count();
    Log::set_stderr_enabled(false);
    gm.ringingcheck(3);
    Log::set_stderr_enabled(true);
    // The index reported is the ring's, 12, and not the finger's: finger 3 is valid, but each
    // finger carries only rings 0 to 9.
    EXPECT_EQ(lines_with(before, "ringingcheck: index 12"), 1u);
    EXPECT_EQ(shown_of("finger3rings", 10), std::vector<int>{});
    EXPECT_EQ(shown_of("bg_images", 6), std::vector<int>{0});
}

}  // namespace
}  // namespace lacq::test
