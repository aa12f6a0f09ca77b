// The back key (Escape, a phone's back key) through the built game and the driver's key
// command, over every state it closes: each row presses it once and says who took it and what
// is on screen after. The screenshots (back_*.png in the test build folder) are for looking at.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/prefs/pref_store.h"
#include "tests/support/process.h"
#include "tests/support/temp_dir.h"

namespace lacq {
namespace {

using nlohmann::json;

struct Step {
    json command;
    json expected;  // every key must be in the answer with this value
};

json find(const std::string& path) { return {{"cmd", "find"}, {"path", path}}; }
json tap(const std::string& path) { return {{"cmd", "tap"}, {"path", path}}; }
json frames(int n) { return {{"cmd", "frames"}, {"n", n}}; }
json wait(double seconds) { return {{"cmd", "wait"}, {"seconds", seconds}}; }
json shot(const std::string& name) {
    return {{"cmd", "screenshot"}, {"path", std::string(LACQ_TEST_BINARY_DIR) + "/back_" + name + ".png"}};
}
const json kEscape = {{"cmd", "key"}, {"key", "Escape"}};
const json kPhoneBack = {{"cmd", "key"}, {"key", "AC_BACK"}};
const json kOk = {{"ok", true}};
json shown(bool on) { return {{"ok", true}, {"found", true}, {"activeInHierarchy", on}}; }
json taken_by(const json& path) { return {{"ok", true}, {"taken_by", path}}; }
json scene(int index) { return {{"ok", true}, {"index", index}}; }

Step step(const json& command, const json& expected = kOk) { return {command, expected}; }

// One row of the table: the state reached by `setup`, one press of the key, who takes it, and
// what shows after.
struct Row {
    std::vector<Step> setup;
    json key;
    json taken;
    std::vector<Step> after;
};

std::vector<Step> steps_of(const std::vector<Row>& rows) {
    std::vector<Step> steps;
    for (const Row& row : rows) {
        steps.insert(steps.end(), row.setup.begin(), row.setup.end());
        steps.push_back(step(row.key, taken_by(row.taken)));
        steps.push_back(step(frames(20)));
        steps.insert(steps.end(), row.after.begin(), row.after.end());
    }
    return steps;
}

// The in-game menu's state: 1 open (its buttons out), 0 closed.
json menu() { return {{"cmd", "get"}, {"path", "GameManager"}, {"component", "GameManager"}, {"field", "pressedCounter"}}; }
json menu_is(int counter) { return {{"ok", true}, {"value", counter}}; }

void play(const std::vector<std::string>& args, const std::vector<Step>& steps) {
    std::string input;
    for (const Step& s : steps) input += s.command.dump() + "\n";
    test::ProcessResult r = test::run_game(args, input);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    std::vector<std::string> lines = test::split_lines(r.out);
    ASSERT_EQ(lines.size(), steps.size()) << r.out;
    for (size_t i = 0; i < steps.size(); ++i) {
        json answer = json::parse(lines[i], nullptr, false);
        for (auto& [key, expected] : steps[i].expected.items())
            EXPECT_EQ(answer.value(key, json()), expected) << steps[i].command.dump() << " answered " << lines[i];
    }
}

TEST(BackKey, ClosesTheTopMostThingOfTheFlowAndNothingOnTheSplashOrTheConsentForm) {
    test::TempDir data;
    const json null;
    std::vector<Row> rows = {
        // The consent form wants an answer: the key does nothing, and nothing behind it hears it.
        {{step(frames(30))}, kEscape, "ConsentForm", {step(find("ConsentForm"), shown(true))}},
        {{step(tap("consentAccept")), step(frames(10))}, kPhoneBack, null, {step({{"cmd", "scene"}}, scene(0))}},
        // The app-open ad comes up over the menu: before its close button shows the key does
        // nothing (the menu under it does not hear it either); once it shows, it closes the ad.
        {{step(tap("consentGiven")), step(wait(12.1)), step({{"cmd", "scene"}}, scene(2)),
          step(find("HouseAdOverlay"), shown(true)), step(shot("ad_closing"))},
         kEscape, "HouseAdOverlay",
         {step(find("HouseAdOverlay/CloseButton"), shown(false)), step(find("popUpCanvas"), shown(false))}},
        {{step(wait(2.5))}, kEscape, "HouseAdOverlay/CloseButton",
         {step(find("HouseAdOverlay"), {{"found", false}}), step(shot("menu"))}},
        // At the menu the key asks whether to quit; again, it closes the question.
        {{}, kEscape, "MainMenuCanvas/EXIT", {step(find("popUpCanvas"), shown(true)), step(shot("quit"))}},
        {{}, kPhoneBack, "PopupCanvas/popUpCanvas/card/appQuitNoButton", {step(find("popUpCanvas"), shown(false))}},
        // The star panel, with or without a star picked.
        {{step(tap("rateus")), step(frames(30)), step(shot("stars"))}, kEscape,
         "MainMenuCanvas/canvasrateuspanel/card/rateusclose", {step(find("canvasrateuspanel"), shown(false))}},
        {{step(tap("rateus")), step(frames(30)), step(tap("Stars3"))}, kEscape,
         "MainMenuCanvas/canvasrateuspanel/card/rateusclose", {step(find("canvasrateuspanel"), shown(false))}},
        // The pop-up's other modes close on their no and later buttons.
        {{step({{"cmd", "call"}, {"path", "PopupCanvas"}, {"op", "showRatingPopup"}}), step(frames(5))}, kEscape,
         "PopupCanvas/popUpCanvas/card/rateLaterButton", {step(find("popUpCanvas"), shown(false))}},
        {{step({{"cmd", "call"}, {"path", "PopupCanvas"}, {"op", "DisplayPopUp"}}), step(frames(5))}, kEscape,
         "PopupCanvas/popUpCanvas/card/okButton", {step(find("popUpCanvas"), shown(false))}},
        // On the way to the makeover scene the key does nothing.
        {{step(tap("playbtn")), step(frames(10))}, kEscape, "MainMenuCanvas/loadingpanel",
         {step(find("loadingpanel"), shown(true)), step(wait(3)), step({{"cmd", "scene"}}, scene(3))}},
    };
    play({"--headless", "--drive", "--data-dir", data.path().string()}, steps_of(rows));
}

TEST(BackKey, ClosesTheMakeoverScenesPanelsTheCloseUpAndTheMenuTopMostFirst) {
    test::TempDir data;
    std::string dir = data.path().string();
    // A first run writes the first-run values; the guided makeover is then behind the player.
    ASSERT_EQ(test::run_game({"--headless", "--scene", "3", "--frames", "2", "--data-dir", dir}).exit_code, 0);
    {
        PrefStore prefs(dir + "/prefs.db");
        prefs.set_int("tutorial", 1);
        ASSERT_TRUE(prefs.save());
    }
    const json null;
    std::vector<Row> rows = {
        // The welcome panel closes as its OK does.
        {{step(frames(3)), step(find("welcomepanel"), shown(true))}, kEscape,
         "overlays/welcomepanel/strtpnel/welcomepnalok", {step(wait(1)), step(find("welcomepanel"), shown(false))}},
        // An open footer panel closes; so does a tap on its tab.
        {{step(tap("footersliderSelection_1")), step(frames(10)), step(find("footerslider1"), shown(true)),
          step(shot("footer_panel"))},
         kEscape, "GameManager", {step(find("footerslider1"), shown(false))}},
        // With nothing open on the hand the key opens the in-game menu, and closes it again.
        {{step(tap("footersliderSelection_2")), step(frames(10)), step(tap("footersliderSelection_2")),
          step(frames(10)), step(find("footerslider2"), shown(false))},
         kEscape, "GameManager", {step(frames(30)), step(find("maincanvas"), shown(true)), step(menu(), menu_is(1))}},
        {{}, kEscape, "GameManager", {step(frames(30)), step(menu(), menu_is(0))}},
        // The close-up goes back to the hand without finishing: the finger still takes a tap.
        {{step(tap("touchingfinger1")), step(frames(10)), step(find("secondCanvas"), shown(true))}, kEscape,
         "GameManager",
         {step(find("secondCanvas"), shown(false)), step(find("maincanvas"), shown(true)),
          step(find("touchingfinger1"), shown(true)), step(shot("closeup_back"))}},
        // The apply-to-all question closes and leaves the close-up as it was.
        {{step(tap("touchingfinger1")), step(frames(10)), step(tap("secondCanvas/applyallpanel")), step(frames(10)),
          step(shot("apply_all"))},
         kEscape, "overlays/applyallconatiner/applyallcard",
         {step(find("applyallconatiner"), shown(false)), step(find("secondCanvas"), shown(true))}},
        {{}, kEscape, "GameManager", {step(find("secondCanvas"), shown(false))}},
        // The in-game menu, opened by its button, closes; with nothing open the key opens it,
        // so a phone's back key always leads to its home button.
        {{step(tap("settingBtn")), step(frames(30)), step(shot("menu_out"))}, kEscape, "GameManager",
         {step(frames(30)),
          step(menu(), menu_is(0))}},
        {{}, kEscape, "GameManager",
         {step(frames(30)), step(find("maincanvas"), shown(true)), step({{"cmd", "scene"}}, scene(3)),
          step(menu(), menu_is(1))}},
    };
    play({"--headless", "--drive", "--scene", "3", "--data-dir", dir}, steps_of(rows));
}

TEST(BackKey, TheDriverRefusesAKeyTheGameDoesNotAnswer) {
    test::TempDir data;
    play({"--headless", "--drive", "--data-dir", data.path().string()},
         {step({{"cmd", "key"}, {"key", "Space"}}, {{"ok", false}}), step({{"cmd", "key"}}, {{"ok", false}})});
}

}  // namespace
}  // namespace lacq
