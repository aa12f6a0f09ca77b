// The built game started at the makeover scene (--scene 3) and played through the driver in a
// 540x960 window, as a player taps it: the tutorial on a fresh data folder, and with the
// tutorial behind the player every footer panel, the hand and nail choices, a ring, a locked
// item, the menu and the sound switch. The screenshots of each step are kept in the test build
// folder (makeover_*.png) to be looked at.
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
    std::string command;
    json expected;  // every key must be in the answer with this value
};

json find(const std::string& path) { return {{"cmd", "find"}, {"path", path}}; }
json tap(const std::string& path) { return {{"cmd", "tap"}, {"path", path}}; }
json get(const std::string& path, const std::string& component, const std::string& field) {
    return {{"cmd", "get"}, {"path", path}, {"component", component}, {"field", field}};
}
json frames(int n) { return {{"cmd", "frames"}, {"n", n}}; }
json shot(const std::string& name) {
    return {{"cmd", "screenshot"}, {"path", std::string(LACQ_TEST_BINARY_DIR) + "/makeover_" + name + ".png"}};
}
const json kOk = {{"ok", true}};
const json kShot = {{"ok", true}, {"width", 540}, {"height", 960}};
json shown(bool on) { return {{"ok", true}, {"found", true}, {"active", on}}; }
json value(const json& v) { return {{"ok", true}, {"value", v}}; }
json hit(const std::string& path) { return {{"ok", true}, {"hit", path}}; }

// Plays the steps and checks every answer against its step; returns the answers.
std::vector<json> play(const std::string& data, const std::vector<Step>& steps) {
    std::string input;
    for (const Step& s : steps) input += s.command + "\n";
    test::ProcessResult r = test::run_game({"--headless", "--drive", "--scene", "3", "--data-dir", data}, input);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    std::vector<std::string> lines = test::split_lines(r.out);
    EXPECT_EQ(lines.size(), steps.size()) << r.out;
    std::vector<json> answers;
    for (size_t i = 0; i < steps.size() && i < lines.size(); ++i) {
        json answer = json::parse(lines[i], nullptr, false);
        for (auto& [key, expected] : steps[i].expected.items())
            EXPECT_EQ(answer.value(key, json()), expected) << steps[i].command << " answered " << lines[i];
        answers.push_back(std::move(answer));
    }
    return answers;
}

Step step(const json& command, const json& expected = kOk) { return {command.dump(), expected}; }

TEST(MakeoverEndToEnd, AFreshDataFolderStartsTheTutorialAndItsHintsFollowThePlayer) {
    test::TempDir data;
    play(data.path().string(), {
        step(frames(3)),
        step(find("tutorialCanvas"), shown(true)),
        step(find("handPointingFootSlider"), shown(true)),
        step(find("welcomepanel"), shown(false)),
        step(shot("tutorial_start"), kShot),
        // The skin-tone tab; any tab would bring the skin-tone panel of the tutorial.
        step(tap("footersliderSelection_0"), hit("maincanvas/footer/footersliderSelection_0")),
        step(frames(20)),
        step(find("tutSkinSlider"), shown(true)),
        step(find("handPointingSkinSlider"), shown(true)),
        step(find("handPointingFootSlider"), shown(false)),
        // The other tabs sleep under the tutorial's veil.
        step(tap("footersliderSelection_1"), {{"ok", false}}),
        step(shot("tutorial_skin_panel"), kShot),
        // A locked tone only sounds; tone 1 moves the hint on to the nails.
        step(tap("tutSkin_2"), hit("tutorialCanvas/tutSkinSlider/tutSkin_2")),
        step(get("SoundManager", "AudioPlayer", "clip"), value("lock")),
        step(find("skincolorimg0"), shown(true)),
        step(tap("tutSkin_1"), hit("tutorialCanvas/tutSkinSlider/tutSkin_1")),
        step(frames(20)),
        step(find("skincolorimg1"), shown(true)),
        step(find("tutHandSkin2"), shown(true)),
        step(find("handPointingNailPolish"), shown(true)),
        step(shot("tutorial_skin_chosen"), kShot),
        step(get("GameManager", "GameManager", "tut"), value(0)),
    });
}

// A first run writes the first-run values; the tutorial is then behind the player (or, with
// `tutorial` 0, still ahead), and the keys given are set over them.
void returning_player(const std::string& dir, const std::vector<std::pair<std::string, int>>& keys = {},
                      int tutorial = 1) {
    ASSERT_EQ(test::run_game({"--headless", "--scene", "3", "--frames", "2", "--data-dir", dir}).exit_code, 0);
    PrefStore prefs(dir + "/prefs.db");
    ASSERT_EQ(prefs.get_int("bg4"), 1);
    prefs.set_int("tutorial", tutorial);
    for (const auto& [key, value] : keys) prefs.set_int(key, value);
    ASSERT_TRUE(prefs.save());
}

TEST(MakeoverEndToEnd, EveryItemOfEveryFooterPanelTakesItsOwnTap) {
    test::TempDir data;
    std::string dir = data.path().string();
    returning_player(dir);
    const std::pair<const char*, int> panels[] = {
        {"skinToneSelection", 4}, {"bg_img_change", 6}, {"simplenalSelection", 10}, {"naildesginsSelection", 10},
        {"ringbtn", 10}};
    std::vector<Step> steps = {step(frames(3)), step(tap("welcomepnalok")), step({{"cmd", "wait"}, {"seconds", 1}})};
    for (int k = 0; k < 5; ++k) {
        auto [op, count] = panels[k];
        std::string panel = "maincanvas/footer/footerslider" + std::to_string(k) + "/";
        // The tab opens the panel; each choice may change the hand, and the panel stays open for
        // the next item.
        steps.push_back(step(tap("footersliderSelection_" + std::to_string(k))));
        for (int i = 0; i < count; ++i) {
            std::string item = std::string(op) + "_" + std::to_string(i);
            steps.push_back(step(tap(item), hit(panel + item)));
        }
    }
    // The ring panel's sets and the button that takes every ring off.
    for (int i = 0; i < 5; ++i) {
        std::string ring = "ringset1_" + std::to_string(i);
        steps.push_back(step(tap(ring), hit("maincanvas/footer/footerslider4/ringsetpanels0/" + ring)));
    }
    steps.push_back(step(tap("ringearseall"), hit("maincanvas/footer/footerslider4/ringearseall")));
    for (int f = 0; f < 5; ++f) {
        std::string marker = "fingerpos" + std::to_string(f);
        steps.push_back(step(tap(marker), hit("maincanvas/hand/" + marker)));
    }
    // Home, once the menu has slid out, goes to the main menu.
    steps.push_back(step(tap("settingBtn")));
    steps.push_back(step(frames(30)));
    steps.push_back(step(tap("homeBtn"), hit("maincanvas/menu/homeBtn")));
    steps.push_back(step({{"cmd", "scene"}}, {{"ok", true}, {"index", 2}}));
    play(dir, steps);
}

TEST(MakeoverEndToEnd, AReturningPlayerDressesTheHandPutsOnARingAndUsesTheMenu) {
    test::TempDir data;
    std::string dir = data.path().string();
    returning_player(dir);
    std::vector<Step> steps = {
        step(frames(3)),
        step(find("welcomepanel"), shown(true)),
        step(find("tutorialCanvas"), shown(false)),
        step(shot("welcome"), kShot),
        step(tap("welcomepnalok"), hit("overlays/welcomepanel/strtpnel/welcomepnalok")),
        step({{"cmd", "wait"}, {"seconds", 1}}),
        step(find("welcomepanel"), shown(false)),
        step(find("tutNailPopUp"), shown(true)),
    };
    // Every footer panel opens on its tab, alone.
    for (int k = 0; k < 5; ++k) {
        std::string n = std::to_string(k);
        steps.push_back(step(tap("footersliderSelection_" + n), hit("maincanvas/footer/footersliderSelection_" + n)));
        steps.push_back(step(frames(10)));
        steps.push_back(step(find("footerslider" + n), shown(true)));
        steps.push_back(step(find("footerslider" + std::to_string((k + 1) % 5)), shown(false)));
        steps.push_back(step(shot("panel" + n), kShot));
    }
    auto choose = [&](int tab, const std::string& item, const std::string& picture) {
        steps.push_back(step(tap("footersliderSelection_" + std::to_string(tab))));
        steps.push_back(step(tap(item), hit("maincanvas/footer/footerslider" + std::to_string(tab) + "/" + item)));
        steps.push_back(step(get("SoundManager", "AudioPlayer", "clip"), value("object")));
        steps.push_back(step(find(picture), shown(true)));
    };
    choose(0, "skinToneSelection_1", "skincolorimg1");
    choose(1, "bg_img_change_2", "bg_images2");
    steps.push_back(step(get("secondCanvsBg", "Image", "sprite"), value("bg2")));
    choose(2, "simplenalSelection_2", "simplenails2");
    steps.push_back(step(shot("shape2"), kShot));
    choose(3, "naildesginsSelection_1", "naildesginsimg1");
    steps.push_back(step(find("simplenails2"), shown(false)));
    steps.push_back(step(shot("design1"), kShot));
    // Ring 1 on finger 3 (the middle finger): the design, then the finger's marker.
    steps.push_back(step(tap("footersliderSelection_4")));
    steps.push_back(step(tap("ringbtn_1"), hit("maincanvas/footer/footerslider4/ringbtn_1")));
    steps.push_back(step(find("ringsetpanels0"), shown(true)));
    steps.push_back(step(find("ringtutoial"), shown(true)));
    steps.push_back(step(tap("fingerpos2"), hit("maincanvas/hand/fingerpos2")));
    steps.push_back(step(frames(30)));
    steps.push_back(step(find("finger3rings1"), shown(true)));
    steps.push_back(step(find("ringtutoial"), shown(false)));
    steps.push_back(step(shot("ring1_on_finger3"), kShot));
    // A locked background only sounds.
    steps.push_back(step(tap("footersliderSelection_1")));
    steps.push_back(step(tap("bg_img_change_4"), hit("maincanvas/footer/footerslider1/bg_img_change_4")));
    steps.push_back(step(get("SoundManager", "AudioPlayer", "clip"), value("lock")));
    steps.push_back(step(find("bg_images2"), shown(true)));
    steps.push_back(step(find("bg_images4"), shown(false)));
    // The menu out, the sound off and on, the menu in.
    steps.push_back(step(tap("homeBtn"), {{"ok", false}}));  // hidden under the settings button
    steps.push_back(step(tap("settingBtn"), hit("maincanvas/settingBtn")));
    steps.push_back(step(frames(30)));
    steps.push_back(step(get("GameManager", "GameManager", "pressedCounter"), value(1)));
    steps.push_back(step(find("settingBtn"), {{"sprite", "btn_settings_close"}}));
    steps.push_back(step(shot("menu_out"), kShot));
    steps.push_back(step(tap("soundBtn"), hit("maincanvas/menu/soundBtn")));
    steps.push_back(step(get("MusicManager", "AudioPlayer", "mute"), value(true)));
    steps.push_back(step(get("SoundManager", "AudioPlayer", "mute"), value(true)));
    steps.push_back(step(find("soundBtn"), {{"sprite", "btn_music_off"}}));
    steps.push_back(step(shot("sound_off"), kShot));
    steps.push_back(step(tap("soundBtn"), hit("maincanvas/menu/soundBtn")));
    steps.push_back(step(get("MusicManager", "AudioPlayer", "mute"), value(false)));
    steps.push_back(step(find("soundBtn"), {{"sprite", "btn_music_on"}}));
    steps.push_back(step(tap("settingBtn"), hit("maincanvas/settingBtn")));
    steps.push_back(step(frames(30)));
    steps.push_back(step(get("GameManager", "GameManager", "pressedCounter"), value(0)));
    steps.push_back(step(find("settingBtn"), {{"sprite", "btn_settings"}}));
    steps.push_back(step(shot("menu_in"), kShot));
    // Six selections so far, the locked one included.
    steps.push_back(step(get("GameManager", "GameManager", "score"), value(6)));
    steps.push_back(step(get("GameManager", "GameManager", "ringvalue"), value(1)));
    steps.push_back(step(get("GameManager", "GameManager", "tut"), value(1)));
    steps.push_back(step(get("GameManager", "GameManager", "fingerpos"),
                         value({"maincanvas/hand/fingerpos0", "maincanvas/hand/fingerpos1", "maincanvas/hand/fingerpos2",
                                "maincanvas/hand/fingerpos3", "maincanvas/hand/fingerpos4"})));
    steps.push_back(step({{"cmd", "quit"}}));
    play(dir, steps);

    PrefStore saved(dir + "/prefs.db");
    EXPECT_EQ(saved.get_int("skintone"), 1);
    EXPECT_EQ(saved.get_int("Image"), 0);
    EXPECT_EQ(saved.get_int("ringtutorial"), 1);
    EXPECT_EQ(saved.get_int("bg4"), 1) << "nothing unlocked by looking";
}

// Rubs the whole close-up nail of a 540x960 window, row by row.
json rub_the_nail() {
    json points = json::array();
    for (int row = 0, y = 110; y < 420; ++row, y += 12)
        for (int i = 0; i < 16; ++i) points.push_back({row % 2 ? 370 - i * 14 : 160 + i * 14, y});
    return {{"cmd", "drag"}, {"points", points}};
}

std::vector<Step> past_the_welcome() {
    return {step(frames(3)), step(tap("welcomepnalok")), step({{"cmd", "wait"}, {"seconds", 1}})};
}

// The finger opened after a finished one starts unpainted: its read-out says 0 and no
// DONE button, nor the hint that points at one, is left over from the finger before.
TEST(MakeoverEndToEnd, AFreshNailReadsZeroAfterAFullyPaintedOne) {
    test::TempDir data;
    std::string dir = data.path().string();
    returning_player(dir);
    std::vector<Step> steps = past_the_welcome();
    for (const Step& s : std::vector<Step>{
             step(tap("touchingfinger0")), step(tap("panel_0")), step(frames(40)), step(tap("color3")),
             step(rub_the_nail()),
             step(get("ProgressText", "Text", "text"), value("Nail Polish Progress: 100 %")),
             step(find("tutApplybtn"), {{"ok", true}, {"activeInHierarchy", true}}),
             step(tap("secondCanvas/singlefinger")), step(tap("touchingfinger1")), step(frames(3)),
             step(get("ProgressText", "Text", "text"), value("Nail Polish Progress: 0 %")),
             step(find("ApplyBtn"), shown(false)),
             step(find("tutApplybtn"), {{"ok", true}, {"activeInHierarchy", false}}),
             step(shot("fresh_nail"), kShot),
             // A colour's fresh pass reads 0 too, and the meter follows the new rubbing.
             step(tap("panel_0")), step(frames(40)), step(tap("color4")),
             step(get("ProgressText", "Text", "text"), value("Nail Polish Progress: 0 %")),
             step(rub_the_nail()),
             step(get("ProgressText", "Text", "text"), value("Nail Polish Progress: 100 %"))})
        steps.push_back(s);
    play(dir, steps);
}

// Declining apply-to-all: the hand shows at once what the finished fingers carry, the declined
// finger keeps its own polish and sticker, and every finger can be opened again (that one too).
TEST(MakeoverEndToEnd, DecliningApplyToAllKeepsTheFinishedFingersTheOpenFingersWorkAndEveryFingerTappable) {
    test::TempDir data;
    std::string dir = data.path().string();
    returning_player(dir);
    std::vector<Step> steps = past_the_welcome();
    for (const Step& s : std::vector<Step>{
             step(tap("touchingfinger0")), step(tap("panel_0")), step(frames(40)), step(tap("color3")),
             step(tap("secondCanvas/singlefinger")),
             step(tap("touchingfinger2")), step(tap("panel_0")), step(frames(40)), step(tap("c2")),
             step(tap("panel_4")), step(tap("stickerselected_1")),
             step(tap("applyallpanel")), step(tap("apply_Nobtn"), hit("overlays/applyallconatiner/applyallcard/apply_Nobtn")),
             step(frames(5)),
             step(find("maincanvas"), shown(true)),
             step(find("maincanvas/hand/nailcolor3"), {{"ok", true}, {"activeInHierarchy", true}}),
             step(find("maincanvas/hand/nailcolor3/finger0"), {{"ok", true}, {"activeInHierarchy", true}}),
             step(find("maincanvas/hand/nailcolor2/finger2"), {{"ok", true}, {"activeInHierarchy", true}}),
             step(find("maincanvas/hand/stickerpanels2/finger2"), {{"ok", true}, {"activeInHierarchy", true}}),
             step(find("maincanvas/hand/nailcolor2/finger0"), shown(false)),
             step(get("GameManager", "GameManager", "nailcolorcheckk"), value(false)),
             step(get("GameManager", "GameManager", "stickercheckk"), value(false)),
             step(shot("after_no"), kShot)})
        steps.push_back(s);
    // Every finger opens again; the hand button brings the hand back for the next one.
    for (int f = 0; f < 5; ++f) {
        std::string target = "touchingfinger" + std::to_string(f);
        steps.push_back(step(tap(target), hit("maincanvas/hand/" + target)));
        steps.push_back(step(find("secondCanvas"), shown(true)));
        steps.push_back(step(tap("secondCanvas/singlefinger")));
    }
    play(dir, steps);
}

// Every ring card, in the ring panel and in the ring set above it, puts on the ring its
// picture shows: card `design`'s picture, the worn ring `design` on the finger and its picture,
// and no other ring on that finger.
TEST(MakeoverEndToEnd, EveryRingCardPutsOnTheRingItsPictureShows) {
    test::TempDir data;
    std::string dir = data.path().string();
    std::vector<std::pair<std::string, int>> unlocked;
    for (int r = 0; r < 10; ++r) unlocked.emplace_back("ring" + std::to_string(r), 0);
    returning_player(dir, unlocked);
    struct Card {
        std::string path;
        std::string picture;
        int design;
    };
    std::vector<Card> cards;
    for (int r = 0; r < 10; ++r) cards.push_back({"ringbtn_" + std::to_string(r), "ring" + std::to_string(r), r});
    for (int i = 0; i < 5; ++i)
        cards.push_back({"ringset1_" + std::to_string(i), "ringset" + std::to_string(i), i});
    std::vector<Step> steps = past_the_welcome();
    steps.push_back(step(tap("footersliderSelection_4")));
    steps.push_back(step(tap("ringbtn_0")));  // opens the ring set above the panel
    for (size_t c = 0; c < cards.size(); ++c) {
        const Card& card = cards[c];
        int finger = static_cast<int>(c % 5) + 1;
        std::string worn = "finger" + std::to_string(finger) + "rings";
        steps.push_back(step(find(card.path), {{"ok", true}, {"activeInHierarchy", true}, {"sprite", card.picture}}));
        steps.push_back(step(tap(card.path), {{"ok", true}}));
        steps.push_back(step(get("GameManager", "GameManager", "ringvalue"), value(card.design)));
        steps.push_back(step(tap("fingerpos" + std::to_string(finger - 1))));
        for (int r = 0; r < 10; ++r) {
            json expected = shown(r == card.design);
            if (r == card.design) expected["sprite"] = "ring" + std::to_string(r);
            steps.push_back(step(find(worn + std::to_string(r)), expected));
        }
    }
    play(dir, steps);
}

// The tutorial's skin-tone panel shows the same locks as the saved keys: a tone unlocked
// early loses its badge there too, and one still locked keeps it and only sounds.
TEST(MakeoverEndToEnd, TheTutorialsSkinBadgesFollowTheSavedKeys) {
    test::TempDir data;
    std::string dir = data.path().string();
    returning_player(dir, {{"skin2", 0}}, 0);
    play(dir, {
        step(frames(3)),
        step(tap("footersliderSelection_0")),
        step(frames(20)),
        step(find("tutSkin_lock0"), shown(false)),
        step(find("tutSkin_lock1"), shown(false)),
        step(find("tutSkin_lock2"), shown(false)),
        step(find("tutSkin_lock3"), shown(true)),
        step(tap("tutSkin_3")),
        step(get("SoundManager", "AudioPlayer", "clip"), value("lock")),
        step(find("skincolorimg3"), shown(false)),
        step(tap("tutSkin_2")),
        step(find("skincolorimg2"), shown(true)),
    });
}

// A sticker or a stone dragged off the nail stops on the nail bed, and the hand shows it
// where it was left: moved the same way from the finger's nail centre.
TEST(MakeoverEndToEnd, ADraggedStickerStaysOnTheNailAndTheHandShowsItWhereItWasLeft) {
    test::TempDir data;
    std::string dir = data.path().string();
    returning_player(dir);
    std::vector<Step> steps = past_the_welcome();
    for (const Step& s : std::vector<Step>{
             step(find("maincanvas/hand/stickerpanels2/finger1")),  // 3: the slot's place before
             step(tap("touchingfinger1")), step(tap("panel_4")), step(tap("stickerselected_1")),
             step(frames(3)),
             step(find("stickerpanel1")),  // 8: where the sticker waits
             step(find("nailbed")),
             step({{"cmd", "drag"}, {"points", {{270, 240}, {330, 240}, {420, 240}, {520, 240}, {530, 120}}}}),
             step(frames(3)),
             step(find("stickerpanel1")),  // 12: where it was left
             step(shot("sticker_dragged"), kShot),
             step(tap("secondCanvas/singlefinger")), step(frames(3)),
             step(find("maincanvas/hand/stickerpanels2/finger1"), {{"ok", true}, {"activeInHierarchy", true}}),  // 16
             step(shot("sticker_on_hand"), kShot)})
        steps.push_back(s);
    std::vector<json> a = play(dir, steps);
    ASSERT_EQ(a.size(), steps.size());
    auto centre = [](const json& answer) {
        const json& r = answer["rect"];
        return std::pair<double, double>{r[0].get<double>() + r[2].get<double>() / 2,
                                         r[1].get<double>() + r[3].get<double>() / 2};
    };
    auto [home_x, home_y] = centre(a[8]);
    auto [left_x, left_y] = centre(a[12]);
    auto [bed_x, bed_y] = centre(a[9]);
    double rx = a[9]["rect"][2].get<double>() / 2, ry = a[9]["rect"][3].get<double>() / 2;
    EXPECT_GT(left_x, home_x + 20) << "dragged to the right";
    double dx = (left_x - bed_x) / rx, dy = (left_y - bed_y) / ry;
    EXPECT_LE(dx * dx + dy * dy, 1.02) << "the sticker's centre stays on the nail bed";
    auto [slot_x, slot_y] = centre(a[3]);
    auto [moved_x, moved_y] = centre(a[16]);
    EXPECT_GT(moved_x, slot_x + 3) << "the hand shows it moved the same way";
}

}  // namespace
}  // namespace lacq
