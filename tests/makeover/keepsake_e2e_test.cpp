// The pictures a player keeps and the reward a player can earn, played in the built game through
// the driver on the shipped scenes in a 540x960 window: SAVE writes the keepsake (the background
// and the dressed hand at 1080x1920, none of the footer, the menu or the ring markers) once per
// picture; the capture leaves the banner out while the driver's screenshot shows it; the unlock
// panel's "Unlock one more" unlocks the next item for a rewarded ad, and nothing without one.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/prefs/pref_store.h"
#include "engine/render/image.h"
#include "tests/support/process.h"
#include "tests/support/temp_dir.h"

namespace lacq {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The built game under the driver, one command at a time; every command must succeed.
class Game {
public:
    Game(const fs::path& data, const fs::path& settings, int scene)
        : m_session({"--headless", "--drive", "--size", "540x960", "--scene", std::to_string(scene), "--data-dir",
                     data.string(), "--settings", settings.string()}) {}
    json ask(const json& command) {
        std::string line = m_session.ask(command.dump());
        json answer = json::parse(line, nullptr, false);
        EXPECT_EQ(answer.is_object() ? answer.value("ok", false) : false, true) << command.dump() << " -> " << line;
        return answer;
    }
    json call(const std::string& path, const std::string& op) { return ask({{"cmd", "call"}, {"path", path}, {"op", op}}); }
    json tap(const std::string& path) { return ask({{"cmd", "tap"}, {"path", path}}); }
    json find(const std::string& path) { return ask({{"cmd", "find"}, {"path", path}}); }
    json wait(double seconds) { return ask({{"cmd", "wait"}, {"seconds", seconds}}); }
    json frames(int n) { return ask({{"cmd", "frames"}, {"n", n}}); }
    json shot(const fs::path& png) { return ask({{"cmd", "screenshot"}, {"path", png.string()}}); }
    std::vector<std::string> log() { return ask({{"cmd", "log"}, {"since", 0}})["lines"].get<std::vector<std::string>>(); }
    void quit() {
        ask({{"cmd", "quit"}});
        EXPECT_EQ(m_session.finish().exit_code, 0);
    }

private:
    test::GameSession m_session;
};

Image picture(const fs::path& png) {
    std::string error;
    std::optional<Image> loaded = Image::load_file(png.string(), 0, 0, &error);
    if (!loaded) ADD_FAILURE() << png << ": " << error;
    return loaded ? std::move(*loaded) : Image{};
}

// How many texels of the rectangle (x, y from the bottom left, w x h) differ between two
// pictures by more than `tolerance` in some channel.
int differing(const Image& a, const Image& b, int x, int y, int w, int h, int tolerance = 3) {
    int count = 0;
    for (int row = y; row < y + h; ++row)
        for (int col = x; col < x + w; ++col) {
            Color32 p = a.pixel(col, row), q = b.pixel(col, row);
            if (std::abs(p.r - q.r) > tolerance || std::abs(p.g - q.g) > tolerance || std::abs(p.b - q.b) > tolerance)
                ++count;
        }
    return count;
}

// A data folder whose first run is behind it (the tutorial done), and the settings of a run:
// the gallery inside the test's folder, no consent form, and `house_ads` over the defaults.
struct Player {
    test::TempDir dir;
    fs::path data = dir.path() / "data";
    fs::path pictures = dir.path() / "pictures";
    fs::path settings = dir.path() / "settings.json";

    explicit Player(bool tutorial_done, const json& house_ads = json::object()) {
        json s = {{"gallery", {{"pictures_dir", pictures.string()}}}, {"consent", {{"geography", "other"}}}};
        // A rewarded ad that counts down one second, so the test waits less.
        s["house_ads"] = {{"reward_countdown", 1}, {"close_button_delay", 1}};
        s["house_ads"].update(house_ads);
        test::write_text(settings, s.dump());
        if (!tutorial_done) return;
        EXPECT_EQ(test::run_game({"--headless", "--scene", "3", "--frames", "2", "--data-dir", data.string()}).exit_code, 0);
        PrefStore prefs((data / "prefs.db").string());
        prefs.set_int("tutorial", 1);
        EXPECT_TRUE(prefs.save());
    }
    int saved(const std::string& key) const { return PrefStore((data / "prefs.db").string()).get_int(key); }
};

// The whole hand after the welcome panel, with the ring markers shown or not, captured; SAVE is
// pressed `saves` times. Returns the keepsakes in the album.
std::vector<std::string> capture_and_save(Player& p, bool markers, int saves, const fs::path& hand_shot) {
    Game game(p.data, p.settings, 3);
    game.frames(3);
    game.tap("welcomepnalok");
    game.wait(1);
    if (markers) {
        game.tap("footersliderSelection_4");
        game.frames(10);
        game.tap("ringbtn_0");
        game.frames(10);
        EXPECT_EQ(game.find("fingerpos2")["activeInHierarchy"], true) << "the markers are on the hand";
    }
    game.shot(hand_shot);
    game.tap("captureBtn");
    game.wait(1);
    json note;
    for (int i = 0; i < saves; ++i) {
        game.tap("shareBtn");
        // The picture is written on a thread, in the wall clock's time, while headless frames
        // nobody reads go by in a blink: the next press waits for the save to end.
        for (int tries = 0; tries < 200; ++tries) {
            game.frames(10);
            note = game.find("savenote");
            if (note["text"] != "Saving...") break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    EXPECT_EQ(note["text"], std::string(saves > 1 ? "Already saved" : "Saved") + " to pictures \u203a Lacqueria");
    game.quit();
    return test::listing(p.pictures / "Lacqueria");
}

TEST(KeepsakeEndToEnd, SaveWritesTheHandOnItsBackgroundOnceAtTheLayoutSizeWithoutFooterMenuOrMarkers) {
    Player plain(true), marked(true);
    ASSERT_EQ(capture_and_save(plain, false, 1, plain.dir.path() / "hand.png"), std::vector<std::string>{"My Art.png"});
    ASSERT_EQ(capture_and_save(marked, true, 2, marked.dir.path() / "hand.png"), std::vector<std::string>{"My Art.png"})
        << "a second press on the same picture saves nothing";

    Image keepsake = picture(marked.pictures / "Lacqueria" / "My Art.png");
    ASSERT_EQ(keepsake.width(), 1080);
    ASSERT_EQ(keepsake.height(), 1920);
    EXPECT_EQ(differing(keepsake, picture(plain.pictures / "Lacqueria" / "My Art.png"), 0, 0, 1080, 1920, 0), 0)
        << "the ring markers on the hand are not in the keepsake";

    // Where the footer (its bar and tabs, 130 to 350 from the bottom) and the capture button (top
    // right) were on screen, the keepsake shows the background drawn at its size.
    const std::string drawing = (fs::path(LACQ_SOURCE_ASSETS) / "sprites" / "bg" / "bg0.svg").string();
    std::optional<Image> background = Image::load_file(drawing, 1080, 1920);
    std::optional<Image> on_screen = Image::load_file(drawing, 540, 960);
    ASSERT_TRUE(background && on_screen);
    EXPECT_EQ(differing(keepsake, *background, 0, 130, 1080, 220), 0) << "none of the footer's pixels";
    EXPECT_EQ(differing(keepsake, *background, 880, 1720, 180, 180), 0) << "none of the capture button's";
    Image screen = picture(marked.dir.path() / "hand.png");
    ASSERT_EQ(screen.width(), 540);
    EXPECT_GT(differing(screen, *on_screen, 0, 65, 540, 110), 540 * 110 / 2) << "the footer was on the screen";
}

TEST(KeepsakeEndToEnd, TheCaptureLeavesTheBannerOutWhileTheDriversScreenshotShowsIt) {
    Player p(false);
    Game game(p.data, p.settings, 0);
    game.frames(30);
    game.ask({{"cmd", "load"}, {"scene", 3}});
    game.wait(1.5);  // the banner is loaded and shown by now
    game.call("AdsManager", "HideBanner");
    game.frames(2);
    game.shot(p.dir.path() / "without_banner.png");
    game.call("AdsManager", "ShowBanner");
    game.frames(2);
    game.shot(p.dir.path() / "with_banner.png");
    game.call("GameManager", "screenShot");
    game.wait(1);
    game.quit();

    Image without = picture(p.dir.path() / "without_banner.png"), with = picture(p.dir.path() / "with_banner.png");
    Image captured = picture(p.data / "abc.png");
    ASSERT_EQ(captured.width(), 540);
    // The banner's strip: the standard banner, 66 pixels high and centred at the bottom.
    EXPECT_GT(differing(with, without, 60, 0, 420, 60), 420 * 60 / 2) << "the player sees the banner";
    EXPECT_EQ(differing(captured, without, 60, 0, 420, 60), 0) << "the picture shows the game beneath it";
}

// The capture's unlock panel, then "Unlock one more": the answers of the game, its log and the
// saved state afterwards.
struct RewardRun {
    json panel_picture, bg3_badge, no_ad_panel, button;
    std::vector<std::string> log;
};

RewardRun ask_for_one_more(Player& p, bool ad_fills) {
    Game game(p.data, p.settings, 0);
    game.frames(30);
    game.ask({{"cmd", "load"}, {"scene", 3}});
    game.wait(1.5);
    game.call("GameManager", "screenShot");  // play count 1: "skin2"
    game.wait(1);
    game.tap("sharetohome");
    game.frames(5);
    RewardRun run;
    run.button = game.find("unlockmorebtn");
    game.tap("unlockmorebtn");
    if (ad_fills) {
        // The loading panel for 7.5 s, the ad's countdown, then its close button.
        game.wait(8);
        game.wait(1.5);
        game.tap("HouseAdOverlay/CloseButton");
        game.wait(0.5);
    } else {
        game.wait(7.8);
        run.no_ad_panel = game.find("AdsManager/AdsCanvas/noAdAvailablePanel");
        game.wait(2);
    }
    run.panel_picture = game.find("panelimg");
    run.bg3_badge = game.find("bg_lock3");
    run.log = game.log();
    game.quit();
    return run;
}

bool has_line(const std::vector<std::string>& log, const std::string& line) {
    for (const std::string& l : log)
        if (l == line) return true;
    return false;
}

TEST(KeepsakeEndToEnd, UnlockOneMoreUnlocksTheNextItemForAnEarnedReward) {
    Player p(false);
    RewardRun run = ask_for_one_more(p, true);
    EXPECT_EQ(run.button["activeInHierarchy"], true);
    EXPECT_TRUE(has_line(run.log, "ads: FetchAndCheckRewardedAd"));
    EXPECT_TRUE(has_line(run.log, "reward granted: bg3")) << "asked for by the next item's key";
    EXPECT_TRUE(has_line(run.log, "value2")) << "the play counter goes up as a capture's does";
    EXPECT_EQ(run.panel_picture["sprite"], "bg3");
    EXPECT_EQ(run.bg3_badge["active"], false);
    EXPECT_EQ(p.saved("playingvalue"), 2);
    EXPECT_EQ(p.saved("bg3"), 0);
}

TEST(KeepsakeEndToEnd, UnlockOneMoreWithoutAnAdUnlocksNothingAndShowsTheNoAdPanel) {
    Player p(false, {{"primary", {{"rewarded", {{"fill_rate", 0}}}}}, {"secondary", {{"rewarded", {{"fill_rate", 0}}}}}});
    RewardRun run = ask_for_one_more(p, false);
    EXPECT_EQ(run.no_ad_panel["activeInHierarchy"], true);
    EXPECT_FALSE(has_line(run.log, "reward granted: bg3"));
    EXPECT_EQ(run.panel_picture["sprite"], "skin2") << "the panel still shows what the capture unlocked";
    EXPECT_EQ(run.bg3_badge["active"], true);
    EXPECT_EQ(p.saved("playingvalue"), 1);
    EXPECT_EQ(p.saved("bg3"), 1);
}

}  // namespace
}  // namespace lacq
