// The close-up of the shipped makeover scene, played through the operations its widgets call:
// the palette's colour chain, the painting panel's read-outs and apply button, the decoration
// panels, and the finger taps and finishes that carry the close-up onto the whole hand.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/audio/audio_player.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/core/type_registry.h"
#include "engine/input/input.h"
#include "engine/render/material.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "engine/ui/rect_transform.h"
#include "game/makeover/DragingScript.h"
#include "game/makeover/GameManager.h"
#include "game/makeover/subManager.h"
#include "game/painting/ScratchDemoUI.h"
#include "game/painting/Tintaro.h"
#include "game/painting/TintaroManager.h"
#include "game/scenes/scenes.h"
#include "game/shell/catalogue.h"
#include "tests/makeover/makeover_fixture.h"

namespace lacq::test {
namespace {

using game::GameManager;
using game::ScratchDemoUI;
using game::subManager;
using game::TintaroManager;

// The helpers below find scene objects by path on every call, so after start() loads the scene
// again, as the table tests do for each row, they give the objects of the new scene. A reference
// or pointer kept from one of them should therefore not be carried across a start().
class CloseupTest : public MakeoverSceneTest {
protected:
    // One host serves the whole suite. The sticker test turns screen heights into window heights
    // with the literal 960, so a change of size here has to be made there too.
    static void SetUpTestSuite() { open_host(540, 960); }

    // The first run's saved state, the tutorial behind the player unless `tutorial` is 0, with
    // colours 5 and 6 unlocked as a few makeovers would.
    void start(int tutorial = 1) {
        // The saved state goes in before the scene is loaded, so whatever the scene reads while it
        // sets itself up already sees it. The keys count from zero while colour() counts from one:
        // color4 is colour 5, and 0 is the unlocked value.
        first_run_state(tutorial);
        PrefStore& prefs = world->prefs();
        prefs.set_int("color4", 0);
        prefs.set_int("color5", 0);
        world->load_scene_now(game::kMakeoverScene);
        world->step();
    }
    template <typename T>
    T& component(const std::string& path) {
        SceneObject& o = at(path);
        T* c = o.get<T>();
        if (!c) ADD_FAILURE() << path << " has no such component";
        return *c;
    }
    GameManager& gm() { return component<GameManager>("GameManager"); }
    subManager& sub() { return component<subManager>("S_Canvas"); }
    TintaroManager& tintaro() { return component<TintaroManager>("Tintaro"); }
    ScratchDemoUI& painting() { return component<ScratchDemoUI>("Tintaro/paintingpanel"); }
    std::string sprite(const std::string& path) { return component<ui::Image>(path).sprite.name; }
    // Here k counts from one, and colour 2 is the odd one out, with an operation named c2. The
    // temporary string behind c_str() lives until the whole call expression ends, so the pointer
    // stays valid while the operation runs.
    void colour(int k) { call(tintaro(), k == 2 ? "c2" : ("color" + std::to_string(k)).c_str()); }
    // Reads the slot's own active flag, not whether it can be seen: a slot that is on inside a
    // hidden container still counts. Tests that care about the container check it separately with
    // shown().
    bool slot(const std::string& container, int finger) {
        Transform* t = at(container).transform().find_child("finger" + std::to_string(finger));
        if (!t) ADD_FAILURE() << container << " has no slot " << finger;
        return t && t->object().active_self();
    }
    // The fingers whose slot of a hand container is shown.
    std::vector<int> slots(const std::string& container) {
        std::vector<int> out;
        for (int f = 0; f < 5; ++f)
            if (slot(container, f)) out.push_back(f);
        return out;
    }
    // The order matters: from the second tap on, fingersclick sets the chosen colour back to 0, so
    // the colour has to be picked after the tap and before the finish that carries it to the hand.
    void finish_finger(int finger, int colour_number) {
        call(gm(), "fingersclick", finger);
        colour(colour_number);
        call(gm(), "singlefinger");
    }
};

// --- the palette ---------------------------------------------------------------------------

TEST_F(CloseupTest, EachColourCoversTheNailWithTheColourChosenBeforeIt) {
    // One row is a run of colour choices on a fresh scene and the state expected after the last of
    // them. The covering lags one choice behind: it is the nail held in temp1 from the choice
    // before, while temp1 already holds the newest colour's nail.
    struct Case {
        const char* name;
        std::vector<int> colours;
        const char* covering;  // the host's sprite after the last choice
        const char* next;      // temp1 after it
        bool checks;
    };
    // Colour k's nail is named nailcolor(k-1). For {3, 5}: colour 3 covers with nail0 and leaves
    // nailcolor2 in temp1; colour 5 then covers with nailcolor2 and leaves nailcolor4.
    const Case cases[] = {
        {"colour 1 first keeps the set-up's covering", {1}, "nail0", "nailcolor0", true},
        {"colour 5 after 3 covers with colour 3's nail", {3, 5}, "nailcolor2", "nailcolor4", true},
        {"the same colour twice covers with its own nail", {4, 4}, "nailcolor3", "nailcolor3", true},
        // Colour 2 leaves checks false, so colour 1 shows what colour 2 covered with, not its nail.
        {"colour 2 then colour 1", {2, 1}, "nail0", "nailcolor0", true},
        {"colour 2 alone", {2}, "nail0", "nailcolor1", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row needs a new scene, since the chain would otherwise go on from the temp1 the
        // previous row left.
        start();
        for (int k : c.colours) colour(k);
        int last = c.colours.back();
        EXPECT_EQ(sprite("ImageCard"), c.covering);
        EXPECT_EQ(tintaro().temp1.name, c.next);
        EXPECT_EQ(tintaro().checks, c.checks);
        EXPECT_EQ(tintaro().nailcolorSelection, last);
        EXPECT_TRUE(tintaro().scratchAllow);
        EXPECT_TRUE(gm().nailcolorcheckk);
        // Exactly one of the twenty polish pictures may be on, at the zero-based index of the last
        // colour, so the picture of an earlier choice in the row must have gone off.
        EXPECT_EQ(shown_of("secondCanvas/nailcolor", 20), std::vector<int>{last - 1});
        EXPECT_EQ(tintaro().Card->Surface, &at("ImageCard").transform());
        EXPECT_EQ(component<ui::Image>("ImageCard").material, tintaro().scratchSurfaceMaterial);
    }
}

TEST_F(CloseupTest, ColourOnePaintsOnTheTutorialsHostAndMovesItsHints) {
    start(0);
    call(gm(), "fingersclick", 1);
    call(sub(), "panel", 0);
    // Checked before the colour is chosen, so that the hint's absence afterwards is known to be
    // the colour's doing.
    EXPECT_TRUE(shown("handPointingNailPolishChildSlider"));
    colour(1);
    EXPECT_EQ(tintaro().Card->Surface, &at("tutorialImageCard").transform());
    EXPECT_EQ(sprite("tutorialImageCard"), "nail0");
    EXPECT_FALSE(shown("handPointingNailPolishChildSlider"));
    EXPECT_TRUE(shown("handPointingPuttingNailpolish"));
    EXPECT_TRUE(shown("singlebutton"));
    // Choosing the colour is not enough for this hint; it waits for progress, as the read-out test
    // shows with its 1 % row.
    EXPECT_FALSE(shown("handPointingOnHandButton"));
    // Any other colour paints on the regular host.
    colour(3);
    EXPECT_EQ(tintaro().Card->Surface, &at("ImageCard").transform());
}

TEST_F(CloseupTest, ALockedColourOnlySounds) {
    start();
    colour(3);
    call(gm(), "fingersclick", 0);
    // The gate is closed by hand because colour 3 opened it and the first tap leaves it open. Only
    // from a closed gate can the test tell that a locked colour does not open it.
    tintaro().scratchAllow = false;
    colour(7);  // locked
    EXPECT_EQ(effect(), "lock");
    EXPECT_EQ(tintaro().nailcolorSelection, 3);
    EXPECT_FALSE(tintaro().scratchAllow);
    EXPECT_EQ(tintaro().temp1.name, "nailcolor2");
    // Colour 3 alone would leave {2} here, as the palette test shows. After the tap and the locked
    // choice, no polish picture is left on.
    EXPECT_EQ(shown_of("secondCanvas/nailcolor", 20), std::vector<int>{});
}

TEST_F(CloseupTest, TheFirstFreshPassOnlyNotesThatItRan) {
    start();
    colour(4);
    // Holding the old mask keeps it alive, so a new texture cannot be given the same address and
    // the pointer comparisons below mean what they say.
    std::shared_ptr<RenderTexture> mask = tintaro().Card->renderTexture;
    // The first btn() only sets c and leaves the mask and temp1 alone. The second replaces the
    // mask and puts both temp1 and the host's sprite back to nail0, which also restarts the colour
    // chain.
    tintaro().btn();
    EXPECT_TRUE(tintaro().c);
    EXPECT_EQ(tintaro().Card->renderTexture, mask);
    EXPECT_EQ(tintaro().temp1.name, "nailcolor3");
    tintaro().btn();
    EXPECT_NE(tintaro().Card->renderTexture, mask);
    EXPECT_EQ(tintaro().temp1.name, "nail0");
    EXPECT_EQ(sprite("ImageCard"), "nail0");
}

// --- the painting panel --------------------------------------------------------------------

TEST_F(CloseupTest, TheReadOutRoundsHalfToEvenAndShowsTheApplyButtonFrom97) {
    struct Case {
        float fraction;
        int tutorial;
        const char* text;
        bool apply, hand_hint;
    };
    // The fractions in 255ths lie on either side of a step: 246/255 is 96.47 % and reads 96,
    // 247/255 is 96.86 % and reads 97; 1/255 is 0.39 % and 2/255 is 0.78 %. The last two rows are
    // ties: 96.5 goes down to 96 and 97.5 up to 98. Rounding ties upwards would give 97 for the
    // first and show the button too early. The tutorial's text has no space before the percent
    // sign.
    const Case cases[] = {
        {246.f / 255, 1, "Nail Polish Progress: 96 %", false, false},
        {247.f / 255, 1, "Nail Polish Progress: 97 %", true, false},
        {1.f / 255, 0, "Nail Polish Progress: 0%", false, false},
        {2.f / 255, 0, "Nail Polish Progress: 1%", false, true},
        {1.f, 0, "Nail Polish Progress: 100%", true, true},
        {1.f, 1, "Nail Polish Progress: 100 %", true, false},
        {0.965f, 1, "Nail Polish Progress: 96 %", false, false},
        {0.975f, 1, "Nail Polish Progress: 98 %", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        start(c.tutorial);
        // The read-out of the other mode is remembered and compared afterwards, so a report that
        // wrote to both texts would fail.
        std::string other = c.tutorial == 0 ? "ProgressText" : "tutorialProgressText";
        std::string before = component<ui::Text>(other).text();
        painting().OnEraseProgress(c.fraction);
        EXPECT_EQ(component<ui::Text>(c.tutorial == 0 ? "tutorialProgressText" : "ProgressText").text(), c.text);
        EXPECT_EQ(component<ui::Text>(other).text(), before);
        EXPECT_EQ(shown("ApplyBtn"), c.apply);
        EXPECT_EQ(shown("tutApplybtn"), c.apply);
        EXPECT_EQ(shown("handPointingOnHandButton"), c.hand_hint);
    }
}

TEST_F(CloseupTest, EveryReportFrom97StartsItsOwnApplyHint) {
    start();
    // The reports come one frame apart, so their hides fall due one after another and the first of
    // them can be told from the rest.
    for (int i = 0; i < 3; ++i) {
        painting().OnEraseProgress(0.98f);
        world->step();
    }
    wait(9.0);
    EXPECT_TRUE(shown("tutApplybtn"));
    // The first of the three hides it 9.5 s after its report.
    wait(0.5);
    EXPECT_FALSE(shown("tutApplybtn"));
    // No frame runs between this report and the check, so a hide still due from the second or
    // third report cannot get in between.
    painting().OnEraseProgress(0.99f);
    EXPECT_TRUE(shown("tutApplybtn"));
}

TEST_F(CloseupTest, TheTogglesChooseTheBrushAndSwitchTheMeter) {
    start();
    component<ui::Toggle>("BrushToggle2").set_is_on(true);
    EXPECT_EQ(world->prefs().get_int("Brush"), 2);
    EXPECT_EQ(tintaro().eraserMaterial->main_texture(), painting().Brushes[2]);
    // Brush 0 is never switched off by the test; choosing brush 2 has to do that itself.
    EXPECT_FALSE(component<ui::Toggle>("BrushToggle0").is_on());

    // The saved value is the reverse of the toggle: off is stored as 1 and on as 0.
    component<ui::Toggle>("ProgressToggle").set_is_on(false);
    EXPECT_EQ(world->prefs().get_int("Toggle"), 1);
    EXPECT_FALSE(shown("Tintaro/ScratchProgress"));
    component<ui::Toggle>("ProgressToggle").set_is_on(true);
    EXPECT_EQ(world->prefs().get_int("Toggle"), 0);
    EXPECT_TRUE(shown("Tintaro/ScratchProgress"));
}

// --- decorations ---------------------------------------------------------------------------

TEST_F(CloseupTest, ThePolishPanelClosesTheGateFromItsSecondOpening) {
    start();
    // The gate is opened by hand, so the first panel call can be seen to leave it open. That call
    // sets checkig, and the next one closes the gate, although it opens panel 2 and not the polish
    // panel.
    tintaro().scratchAllow = true;
    call(sub(), "panel", 0);
    EXPECT_TRUE(tintaro().scratchAllow);
    EXPECT_TRUE(sub().checkig);
    // The card comes on with a delay: it is still off right after the call and on within half a
    // second.
    EXPECT_FALSE(shown("scratchcrdOn"));
    wait(0.5);
    EXPECT_TRUE(shown("scratchcrdOn"));
    EXPECT_EQ(shown_of("childpanel", 5), std::vector<int>{0});
    call(sub(), "panel", 2);
    EXPECT_FALSE(tintaro().scratchAllow);
    EXPECT_EQ(shown_of("childpanel", 5), std::vector<int>{2});
    // A colour opens it again.
    colour(1);
    EXPECT_TRUE(tintaro().scratchAllow);
}

TEST_F(CloseupTest, TheTutorialsPolishTabSwapsItsHints) {
    start(0);
    call(sub(), "panel", 0);
    EXPECT_FALSE(shown("tutorialSecondCanvas/tutNailPolishFootSliderPanel"));
    EXPECT_FALSE(shown("handPointingNailPolishFootSlider"));
    EXPECT_TRUE(shown("tutorialSecondCanvas/tutNailPolishSlider"));
    EXPECT_TRUE(shown("handPointingNailPolishChildSlider"));
}

TEST_F(CloseupTest, ADecorationChoicePutsOneItemOnTheNailUnlessItIsLocked) {
    // The pointers to members let one loop body read a different selection number and flag for
    // each kind of decoration. The pictures field is the name prefix of the items on the nail, and
    // count is how many of them are looked at.
    struct Case {
        const char* op;
        int item;
        const char* pictures;
        int count;
        int subManager::*selection;
        bool GameManager::*flag;
        bool locked;
    };
    const Case cases[] = {
        {"stickerselected", 1, "stickerpanel", 12, &subManager::stickerslected, &GameManager::stickercheckk, false},
        {"stoneSelected", 5, "stonePanel", 12, &subManager::stoneselection, &GameManager::stonechecks, true},
        {"pattrenimageselected", 2, "pattrenimg", 5, &subManager::pattrenSelection, &GameManager::pattrencheck, false},
        {"naildesginSelected", 0, "naildesgins", 14, &subManager::nailartselection, &GameManager::nailarts, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.op);
        start();
        // Item 0 goes on first so that the second choice has something to replace, or, when
        // locked, something to leave alone. In the last row both choices are item 0, which covers
        // choosing the same item twice.
        call(sub(), c.op, 0);
        call(sub(), c.op, c.item);
        int score = gm().score;
        EXPECT_EQ(score, 2);  // both choices count towards an interstitial, a locked one too
        if (c.locked) {
            EXPECT_EQ(effect(), "lock");
            EXPECT_EQ(shown_of(c.pictures, c.count), std::vector<int>{0});
            // Selection numbers count from one, with 0 for nothing chosen. Item 0 is stored as 1,
            // and the locked item 5 does not turn that into 6.
            EXPECT_EQ(sub().*c.selection, 1);
        } else {
            EXPECT_EQ(effect(), "object");
            EXPECT_EQ(shown_of(c.pictures, c.count), std::vector<int>{c.item});
            EXPECT_EQ(sub().*c.selection, c.item + 1);
        }
        // In the locked row this flag does not tell the two choices apart, since item 0 was
        // accepted before the locked one.
        EXPECT_TRUE(gm().*c.flag);
    }
}

TEST_F(CloseupTest, ARemovalClearsTheNailAndTheNumberButNotTheFlag) {
    start();
    call(sub(), "naildesginSelected", 3);
    call(sub(), "artremove");
    EXPECT_EQ(shown_of("naildesgins", 14), std::vector<int>{});
    EXPECT_EQ(sub().nailartselection, 0);
    // The flag outlives the removal while the number falls to 0. The finish then works with number
    // 0, which is what the test of the removed pattern relies on.
    EXPECT_TRUE(gm().nailarts);
    for (const char* op : {"pattrenremove", "stoneErase", "stickerrese"}) call(sub(), op);
    EXPECT_EQ(sub().pattrenSelection + sub().stoneselection + sub().stickerslected, 0);
}

TEST_F(CloseupTest, AFingerTapResetsTheSelectionsAndFromTheSecondOnTheColour) {
    start();
    // Chosen before any finger is tapped, so the first tap has a colour it could lose. The second
    // tap then clears the same colour, and the sticker with it.
    colour(3);
    call(gm(), "fingersclick", 0);
    EXPECT_EQ(tintaro().nailcolorSelection, 3);
    EXPECT_TRUE(tintaro().scratchAllow);  // the first tap leaves the gate as it was
    call(sub(), "stickerselected", 1);
    call(gm(), "fingersclick", 1);
    EXPECT_EQ(tintaro().nailcolorSelection, 0);
    EXPECT_EQ(sub().stickerslected, 0);
    EXPECT_FALSE(tintaro().scratchAllow);
    EXPECT_EQ(shown_of("stickerpanel", 12), std::vector<int>{});
}

// A draggable object without bounds sits at the pointer; the scene's stickers are bounded by
// the nail bed, so the same drag leaves one on the bed's edge, on the way to the pointer.
TEST_F(CloseupTest, AStickerFollowsTheFingerThatDragsItUpToTheEdgeOfTheNail) {
    start();
    // The welcome panel is switched off so that it cannot take the pointer in place of the
    // sticker.
    at("welcomepanel").set_active(false);
    call(gm(), "fingersclick", 0);
    call(sub(), "stickerselected", 0);
    SceneObject& sticker = at("stickerpanel0");
    // The ASSERT inside returns from the lambda only, so the test goes on after a failed drag and
    // later checks may fail as a result.
    auto drag = [&] {
        sticker.transform().set_position({100, 200, 0});
        world->step();
        // The drag means something only if the press lands on the sticker, so the hit is settled
        // before the pointer goes down.
        ASSERT_EQ(world->system<ui::EventSystem>()->raycast(*world, {100, 200}), &sticker);
        // Window points are y down; the drag's positions are screen points, y up.
        input->pointer_down({100, 960 - 200});
        world->step();
        // Four moves of 50 right and 37.5 down lead from (100, 200) to (300, 50) in screen points,
        // which is the release point below, given there as 960 - 50 in window points.
        for (int i = 1; i <= 4; ++i) {
            input->pointer_move({100 + 50.f * i, 960 - (200 - 37.5f * i)});
            world->step();
        }
        input->pointer_up({300, 960 - 50});
        world->step();
    };
    auto& script = component<game::DragingScript>("stickerpanel0");
    Ref<SceneObject> bed = script.Bounds;
    ASSERT_TRUE(bed);
    // The bounds are taken away for the first drag only, where the sticker must end exactly at the
    // pointer, and put back for the second.
    script.Bounds = Ref<SceneObject>();
    drag();
    Vec3 p = sticker.transform().position();
    EXPECT_NEAR(p.x, 300, 0.01);
    EXPECT_NEAR(p.y, 50, 0.01);
    EXPECT_EQ(p.z, 0);

    script.Bounds = bed;
    drag();
    p = sticker.transform().position();
    // The position is taken into the bed's own space and divided by half its width and height, so
    // the ellipse that fills its rectangle becomes a unit circle. A point at the middle of the
    // right side gives dx = 1 and dy = 0, a sum of 1: on the edge. Less would be inside and more
    // outside.
    Vec3 local = bed->transform().inverse_transform_point(p);
    Rect r = bed->get<ui::RectTransform>()->rect();
    float dx = (local.x - r.center().x) / (r.width / 2), dy = (local.y - r.center().y) / (r.height / 2);
    EXPECT_NEAR(dx * dx + dy * dy, 1, 0.01) << "on the edge of the nail bed";
    EXPECT_LT(p.y, bed->transform().position().y) << "towards the pointer, below the bed";
    // The next finger's close-up has it back where it waits.
    call(gm(), "fingersclick", 1);
    call(sub(), "stickerselected", 0);
    world->step();
    // Sticker 1 was never dragged, so its height stands for the waiting place. The check holds
    // only while the two stickers wait at the same height.
    EXPECT_NEAR(component<ui::RectTransform>("stickerpanel0").current_anchored_position().y,
                component<ui::RectTransform>("stickerpanel1").current_anchored_position().y, 0.01);
}

// --- fingers -------------------------------------------------------------------------------

TEST_F(CloseupTest, TappingAFingerOpensItsCloseUpAndHidesOnlyItsTarget) {
    start();
    // Set after the scene was loaded, so the skin shown below has to come from the preference as
    // it is at the tap.
    world->prefs().set_int("skintone", 2);
    call(gm(), "fingersclick", 2);
    EXPECT_EQ(world->prefs().get_int("fingerclick"), 2);
    EXPECT_EQ(shown_of("touchingfinger", 5), (std::vector<int>{0, 1, 3, 4}));
    EXPECT_FALSE(shown("maincanvas"));
    EXPECT_TRUE(shown("secondCanvas"));
    EXPECT_FALSE(shown("tutorialSecondCanvas"));
    EXPECT_EQ(shown_of("fingerskin", 4), std::vector<int>{2});
    EXPECT_EQ(shown_of("childpanel", 5), std::vector<int>{});
    EXPECT_FALSE(shown("ApplyBtn"));
    // An index outside the fingers opens the close-up and hides no target.
    size_t since = Log::line_count();
    call(gm(), "fingersclick", 7);
    // Finger 2's target is still the hidden one from the tap before; index 7 neither hides another
    // nor brings it back.
    EXPECT_EQ(shown_of("touchingfinger", 5), (std::vector<int>{0, 1, 3, 4}));
    EXPECT_EQ(Log::lines_since(since).size(), 1u);
}

TEST_F(CloseupTest, FinishingFingersOneByOneAddsEachFingersPolish) {
    start();
    finish_finger(2, 4);
    EXPECT_TRUE(shown("maincanvas"));
    // Containers on the hand go by the colour's number from one, and slots by the finger from
    // zero: colour 4 on finger 2 is slot 2 of nailcolor4. The second finish must add to this and
    // not clear it.
    EXPECT_EQ(slots("nailcolor4"), std::vector<int>{2});
    finish_finger(3, 6);
    EXPECT_EQ(slots("nailcolor4"), std::vector<int>{2});
    EXPECT_EQ(slots("nailcolor6"), std::vector<int>{3});
    EXPECT_TRUE(shown("nailcolor4"));
    EXPECT_FALSE(gm().nailcolorcheckk);
    EXPECT_EQ(shown_of("defaultnails", 5), (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST_F(CloseupTest, APatternRemovedBeforeTheFinishLeavesContainerZerosSlot) {
    start();
    call(gm(), "fingersclick", 1);
    call(sub(), "pattrenimageselected", 2);
    // Pattern 2 would have gone to container 3. Removing it sets the number to 0 but leaves the
    // flag up, so the finish still places a pattern, now in container 0.
    call(sub(), "pattrenremove");
    call(gm(), "singlefinger");
    EXPECT_EQ(slots("pattrendesgin0"), std::vector<int>{1});
    EXPECT_EQ(slots("pattrendesgin3"), std::vector<int>{});
    EXPECT_FALSE(gm().pattrencheck);
    // No art chosen: every art container is shown with its slots as they were.
    EXPECT_EQ(shown_of("nailart", 15).size(), 15u);
}

TEST_F(CloseupTest, ApplyToAllPutsTheStickerOnEveryFingerUntilTheNextTap) {
    start();
    call(gm(), "fingersclick", 0);
    call(sub(), "stickerselected", 1);
    // This only opens the question; nothing goes onto the hand until the answer in apply_yesbtn.
    call(gm(), "applyallpanel");
    EXPECT_TRUE(shown("applyallconatiner"));
    call(gm(), "apply_yesbtn");
    EXPECT_FALSE(shown("applyallconatiner"));
    EXPECT_EQ(slots("stickerpanels2"), (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(shown_of("touchingfinger", 5), (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_TRUE(gm().stickercheckk);  // only a single finish consumes the flags
    call(gm(), "fingersclick", 3);
    EXPECT_FALSE(gm().aplyallchecing);
    // Thirteen containers are looked at: number 0, which stands for nothing chosen, and one for
    // each of the twelve stickers.
    for (int k = 0; k <= 12; ++k) EXPECT_EQ(slots("stickerpanels" + std::to_string(k)), std::vector<int>{}) << k;
}

TEST_F(CloseupTest, DecliningApplyToAllShowsTheEarlierFingersAtOnceAndKeepsTheOpenFingersWorkOnIt) {
    start();
    finish_finger(1, 3);
    call(gm(), "fingersclick", 2);
    colour(5);
    call(gm(), "applyallpanel");
    call(gm(), "apply_Nobtn");
    EXPECT_TRUE(shown("maincanvas"));
    EXPECT_TRUE(shown("simplenails0"));
    EXPECT_TRUE(shown("nailcolor3"));
    // Finger 1 keeps colour 3 and no other finger gains it, so declining shows the earlier work
    // without spreading it.
    EXPECT_EQ(slots("nailcolor3"), std::vector<int>{1});
    // Not on all nails, but on this one: the open finger keeps its polish, the flag consumed.
    EXPECT_TRUE(shown("nailcolor5"));
    EXPECT_EQ(slots("nailcolor5"), std::vector<int>{2});
    EXPECT_FALSE(gm().nailcolorcheckk);
    for (int f = 0; f < 5; ++f) EXPECT_TRUE(shown("touchingfinger" + std::to_string(f))) << f;
}

TEST_F(CloseupTest, TheTutorialsFinishEndsItWithoutTouchingTheHand) {
    start(0);
    call(gm(), "fingersclick", 1);
    EXPECT_TRUE(shown("tutorialSecondCanvas"));
    EXPECT_FALSE(shown("secondCanvas"));
    colour(1);
    call(gm(), "singlefinger");
    EXPECT_EQ(world->prefs().get_int("tutorial"), 1);
    EXPECT_TRUE(shown("tutorialEndingContainer"));
    EXPECT_TRUE(shown("tutorialEndingPanel"));
    EXPECT_FALSE(shown("maincanvas"));
    EXPECT_EQ(slots("nailcolor1"), std::vector<int>{});
    // A finish in play would have taken this flag down. It stays up here because the tutorial's
    // finish ends before the work is carried to the hand, which is also why colour 1 has no slot
    // on.
    EXPECT_TRUE(gm().nailcolorcheckk);
}

TEST_F(CloseupTest, OutOfRangeIndicesAreIgnoredWithOneLine) {
    start();
    struct Case {
        Component* on;
        const char* op;
        int arg;
    };
    // The indices sit just outside the ranges: one past the last of five panels, twelve stickers
    // and twenty colours, and one before the first pattern. The component pointers stay good
    // because the scene is not loaded again inside the loop.
    const Case cases[] = {{&sub(), "panel", 5}, {&sub(), "stickerselected", 12}, {&sub(), "pattrenimageselected", -1},
                          {&tintaro(), "nialcolorSelected", 20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.op);
        size_t since = Log::line_count();
        call(*c.on, c.op, c.arg);
        EXPECT_EQ(Log::lines_since(since).size(), 1u);
    }
    // No colour operation would store 25, so the number and its flag are written by hand. The
    // number is written again after the tap, so the finish meets 25 whatever the tap did to it.
    tintaro().nailcolorSelection = 25;
    gm().nailcolorcheckk = true;
    call(gm(), "fingersclick", 0);
    tintaro().nailcolorSelection = 25;
    // Counted only after the tap, so that the single line expected is the finish's own.
    size_t since = Log::line_count();
    call(gm(), "singlefinger");
    EXPECT_EQ(Log::lines_since(since).size(), 1u);
}

}  // namespace
}  // namespace lacq::test
