// The menu's five-star panel and the persistent pop-up's three modes, through the scene's
// widgets.
#include "tests/flow/flow_fixture.h"

#include "engine/anim/animation.h"
#include "engine/anim/tween_animation.h"
#include "game/shell/PopUpManager.h"

#include <algorithm>

#include "engine/core/type_registry.h"

namespace lacq::game::test_flow {
namespace {

using lacq::TypeInfo;
using lacq::TypeRegistry;

class StarPanelTest : public FlowTest {
protected:
    // A fatal failure in here, such as the menu not being reached, makes GoogleTest skip the test
    // body. The ad log is already cleared when the body starts.
    void SetUp() override { reach_menu(); }

    // "*" for a lit star, "." for an unlit one, left to right.
    std::string stars() {
        // Any other sprite becomes "?", so a wrong picture fails the comparison instead of passing
        // for an unlit star. With Stars0 and Stars1 filled and the rest empty the result is
        // "**...".
        std::string out;
        for (int k = 0; k < 5; ++k) {
            std::string s = sprite_of("Stars" + std::to_string(k));
            out += s == "ui/star_filled" ? '*' : s == "ui/star_empty" ? '.' : '?';
        }
        return out;
    }
    // Reads the component's enabled flag, which can be on even while the panel around it is
    // hidden.
    bool animating() { return object("StarRow").get<Animation>()->enabled(); }
    TweenAnimation& tween() { return *object("MainMenuCanvas/canvasrateuspanel/card").get<TweenAnimation>(); }
    // True only when both buttons are visible in the hierarchy; false therefore says that at least
    // one is hidden, not necessarily both.
    bool answers_shown() { return active("rateusyes") && active("rateusno"); }
};

TEST_F(StarPanelTest, OpensWithTwoStarsPicksFourThenTwoClosesWithFourAndReopensWithTwo) {
    EXPECT_FALSE(active("canvasrateuspanel"));
    press("rateus");
    EXPECT_EQ(effects().clip()->name(), "button") << "the rating button's click";
    EXPECT_TRUE(active("canvasrateuspanel"));
    EXPECT_EQ(stars(), "**...");
    EXPECT_TRUE(animating());
    EXPECT_FALSE(answers_shown());
    // A few frames have to pass for the card's tween to be under way. It is checked before the
    // pick, which is expected to stop it.
    run_for(0.1);
    EXPECT_TRUE(tween().is_playing()) << "the card pops in";

    // The names count from 0, so Stars3 is the fourth star and lights four: "****.".
    press("Stars3");
    EXPECT_EQ(stars(), "****.");
    EXPECT_FALSE(animating());
    EXPECT_FALSE(tween().is_playing());
    EXPECT_TRUE(answers_shown());
    // The full path is needed to say which star's sparkle is meant, as the children share one
    // name.
    for (int k = 2; k < 5; ++k)
        EXPECT_FALSE(active("MainMenuCanvas/canvasrateuspanel/card/StarRow/Stars" + std::to_string(k) + "/sparkle")) << "a reset puts out the sparkles";

    press("Stars1");
    EXPECT_EQ(stars(), "**...") << "a lower pick after a higher one leaves only the lower count lit";
    // Picks four again so that the panel closes on a count other than the opening two; the
    // reopening below can then show a real reset from "****." to "**...".
    press("Stars3");
    press("rateusno");
    EXPECT_FALSE(active("canvasrateuspanel"));
    EXPECT_EQ(stars(), "****.") << "closing keeps the stars as they were";
    EXPECT_TRUE(object("StarRow").get<Animation>()->enabled());
    // Asks for the button's own flag, because with the panel closed active() would be false
    // whatever the button's state.
    EXPECT_FALSE(object("rateusyes").active_self());

    press("rateus");
    EXPECT_EQ(stars(), "**...");
    EXPECT_FALSE(answers_shown());
    EXPECT_TRUE(animating());
}

TEST_F(StarPanelTest, ConfirmAsksForTheStorePageAndClosesThePanel) {
    press("rateus");
    press("Stars4");
    EXPECT_EQ(stars(), "*****");
    // Drops earlier calls, so the list compared below holds just what the yes button caused.
    clear_ads();
    press("rateusyes");
    EXPECT_EQ(ad_calls(), std::vector<std::string>{"RateUs"});
    EXPECT_FALSE(active("canvasrateuspanel"));
    EXPECT_EQ(world.scene_index(), 2);

    // The ad log is deliberately not cleared for this second round: the single "RateUs" left from
    // before shows that reopening and closing added no call.
    press("rateus");
    press("rateusclose");
    EXPECT_FALSE(active("canvasrateuspanel"));
    EXPECT_EQ(ad_calls(), std::vector<std::string>{"RateUs"}) << "the close button opens nothing";
}

// Each mode shows exactly its buttons; quit and rating write their texts, the message mode
// keeps what the caller wrote.
TEST_F(FlowTest, EachPopUpModeShowsItsButtonsAndTexts) {
    start_at(0);
    // All six buttons are checked in each mode, so a button left over from the mode before is
    // caught as well as a missing one.
    const std::vector<std::string> buttons = {"okButton",      "appQuitYesButton", "appQuitNoButton",
                                              "rateYesButton", "rateLaterButton",  "rateNeverButton"};
    struct Mode {
        const char* op;
        std::vector<std::string> shown;
        std::string heading, message;
    };
    // The modes run in this order on one pop-up. The message mode follows the rating mode, so it
    // must hide the three rating buttons and show okButton alone.
    const Mode modes[] = {
        {"showRatingPopup", {"rateYesButton", "rateLaterButton", "rateNeverButton"}, "RATE THIS GAME",
         "How do you like this game? Help others by rating it on the AppStore"},
        {"DisplayPopUp", {"okButton"}, "Saved!", "Your picture is in the gallery"},
        {"displayApplicationQuitPopup", {"appQuitNoButton", "appQuitYesButton"}, "Alert",
         "Are you sure you want to quit this game?"},
    };
    // The operations are called by name through the type registry, so this also checks that the
    // three names are registered.
    const TypeInfo* type = TypeRegistry::global().find("PopUpManager");
    ASSERT_NE(type, nullptr);
    Component* manager = object("PopupCanvas").get<PopUpManager>();
    for (const Mode& m : modes) {
        SCOPED_TRACE(m.op);
        // A caller of the message mode writes its own texts; the other modes overwrite these.
        object("popUpHeadingText").get<ui::Text>()->set_text("Saved!");
        object("popUpMessageText").get<ui::Text>()->set_text("Your picture is in the gallery");
        type->op(m.op)->call(*manager, 0);
        EXPECT_TRUE(active("PopupCanvas/popUpCanvas"));
        for (const std::string& b : buttons) {
            // A button is expected exactly when the mode's list names it; the order within the
            // list does not matter.
            bool expected = std::find(m.shown.begin(), m.shown.end(), b) != m.shown.end();
            EXPECT_EQ(active(b), expected) << b;
        }
        EXPECT_EQ(text_of("popUpHeadingText"), m.heading);
        EXPECT_EQ(text_of("popUpMessageText"), m.message);
    }
}

TEST_F(FlowTest, ThePopUpsButtonsHideItAndNeverIsRemembered) {
    start_at(0);
    PopUpManager& manager = *object("PopupCanvas").get<PopUpManager>();
    // Pairs a mode with the button that closes it and the ad calls that press should leave; an
    // empty list means none at all.
    struct Case {
        void (PopUpManager::*mode)();
        const char* button;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {&PopUpManager::DisplayPopUp, "okButton", {}},
        {&PopUpManager::displayApplicationQuitPopup, "appQuitNoButton", {}},
        {&PopUpManager::showRatingPopup, "rateLaterButton", {}},
        {&PopUpManager::showRatingPopup, "rateYesButton", {"RateUs"}},
        {&PopUpManager::showRatingPopup, "rateNeverButton", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        (manager.*c.mode)();
        // Cleared after the mode is opened, so only the button's own calls are counted.
        clear_ads();
        press(c.button);
        EXPECT_FALSE(active("PopupCanvas/popUpCanvas"));
        EXPECT_EQ(ad_calls(), c.calls);
        // Matters most for appQuitNoButton, which must close the quit question without asking the
        // application to end.
        EXPECT_FALSE(world.application().quit_requested());
    }
    // saved_int opens the store file afresh, so a value held only in the running game's memory
    // would not show up here.
    EXPECT_EQ(saved_int("NeverRate"), 1) << "the never button saves at once";
}

}  // namespace
}  // namespace lacq::game::test_flow
