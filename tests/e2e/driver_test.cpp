// The built game driven through --drive and --script, as tests, demos and bug reports drive it.
// Most cases play the driver's own fixture scene (tests/assets/scenes/driver_fixture.json,
// started with --scene-file) in a 540x960 window, so its 1080x1920 layout is halved.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/support/process.h"
#include "tests/support/temp_dir.h"

namespace lacq {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const std::string kFixture = std::string(LACQ_TEST_ASSETS) + "/scenes/driver_fixture.json";

std::string lines_of(const std::vector<std::string>& commands) {
    std::string input;
    for (const std::string& c : commands) input += c + "\n";
    return input;
}

// Every answer line, parsed; a line that is not JSON fails the test.
std::vector<json> answers_of(const test::ProcessResult& r) {
    std::vector<json> out;
    for (const std::string& line : test::split_lines(r.out)) {
        json parsed = json::parse(line, nullptr, false);
        EXPECT_FALSE(parsed.is_discarded()) << "not a JSON answer: " << line;
        out.push_back(parsed);
    }
    return out;
}

// Every key of `expected` is in the answer with the same value, except that an expected
// "error" only has to be part of the answer's error.
testing::AssertionResult matches(const json& answer, const json& expected) {
    for (auto& [key, value] : expected.items()) {
        if (!answer.contains(key)) return testing::AssertionFailure() << "no '" << key << "' in " << answer.dump();
        if (key == "error" && answer[key].is_string()) {
            if (answer[key].get<std::string>().find(value.get<std::string>()) == std::string::npos)
                return testing::AssertionFailure() << "error " << answer[key] << " does not say " << value;
        } else if (answer[key] != value) {
            return testing::AssertionFailure() << key << " is " << answer[key] << ", not " << value << " in "
                                               << answer.dump();
        }
    }
    return testing::AssertionSuccess();
}

struct Step {
    const char* command;
    json expected;
};

test::ProcessResult drive_fixture(const std::string& dir, const std::vector<std::string>& commands) {
    return test::run_game({"--headless", "--drive", "--data-dir", dir, "--scene-file", kFixture}, lines_of(commands));
}

TEST(DriverTest, FirstRunKeysShowInPrefsAsPrintPrefsPrintsThem) {
    test::TempDir data;
    std::string dir = data.path().string();
    auto r = test::run_game({"--headless", "--drive", "--data-dir", dir},
                            lines_of({R"({"cmd":"frames","n":2})", R"({"cmd":"prefs"})", R"({"cmd":"quit"})"}));
    ASSERT_EQ(r.exit_code, 0) << r.err;
    std::vector<json> answers = answers_of(r);
    ASSERT_EQ(answers.size(), 3u) << r.out;
    EXPECT_EQ(answers[0], (json{{"ok", true}, {"frame", 1}, {"time", 1.0 / 60.0}}));
    EXPECT_EQ(answers[2], (json{{"ok", true}}));
    const json& prefs = answers[1]["prefs"];
    EXPECT_EQ(prefs["settingsDone166"], (json{{"type", "int"}, {"value", 24179}}));
    EXPECT_EQ(prefs["sticker11"], (json{{"type", "int"}, {"value", 1}}));
    // The game's log goes to standard error, never among the answers.
    EXPECT_NE(r.err.find("Lacqueria starting"), std::string::npos);

    // What the driver saw written is what was saved on the way out.
    auto printed = test::run_game({"--data-dir", dir, "--print-prefs"});
    ASSERT_EQ(printed.exit_code, 0) << printed.err;
    EXPECT_EQ(json::parse(printed.out), prefs);
}

TEST(DriverTest, FixtureSessionTapsFindsAndReportsWhatWentWrong) {
    const Step steps[] = {
        {R"({"cmd":"find","path":"FixtureCanvas/Front"})",
         {{"ok", true}, {"found", true}, {"active", true}, {"activeInHierarchy", true}, {"rect", {195, 286, 150, 100}},
          {"sprite", "btn_play"}, {"text", ""}, {"interactable", true}}},
        {R"({"cmd":"tap","path":"FixtureCanvas/Front"})", {{"ok", true}, {"hit", "FixtureCanvas/Front"}}},
        {R"({"cmd":"find","path":"Status"})", {{"text", "Front clicked 1"}, {"rect", {20, 66, 500, 60}}}},
        // A label takes no pointer: the tap goes to the button it sits on, here as a touch.
        {R"({"cmd":"tap","path":"FrontLabel","touch":true})", {{"ok", true}, {"hit", "FixtureCanvas/Front"}}},
        {R"({"cmd":"find","path":"Status"})", {{"text", "Front clicked 2"}}},
        {R"({"cmd":"tap","path":"Back"})", {{"ok", false}, {"error", "'Back' is covered by FixtureCanvas/Front"}}},
        {R"({"cmd":"tap","path":"FixtureCanvas/Hidden/HiddenLabel"})", {{"ok", false}, {"error", "inactive"}}},
        {R"({"cmd":"tap","path":"Offscreen"})", {{"ok", false}, {"error", "'Offscreen' is off screen"}}},
        {R"({"cmd":"tap","path":"FixtureCanvas/Nope"})", {{"ok", false}, {"error", "no object at 'FixtureCanvas/Nope'"}}},
        // None of the refused taps reached the game.
        {R"({"cmd":"find","path":"Status"})", {{"text", "Front clicked 2"}}},
        {R"({"cmd":"find","path":"Hidden"})", {{"found", true}, {"active", false}, {"activeInHierarchy", false}}},
        {R"({"cmd":"find","path":"FixtureCanvas/Hidden/HiddenLabel"})",
         {{"found", true}, {"active", true}, {"activeInHierarchy", false}, {"rect", {335, 503, 140, 50}},
          {"text", "You found me"}}},
        {R"({"cmd":"find","path":"Locked"})", {{"sprite", "lock"}, {"interactable", false}}},
        {R"({"cmd":"find","path":"Nope"})", {{"ok", true}, {"found", false}}},
        // The part of Back that Front leaves uncovered, then the picture on it, twice: the
        // button takes the click each time.
        {R"({"cmd":"tap_at","x":270,"y":400})", {{"ok", true}, {"hit", "FixtureCanvas/Back"}}},
        {R"({"cmd":"find","path":"Status"})", {{"text", "Back clicked"}}},
        {R"({"cmd":"tap","path":"BackBadge"})", {{"ok", true}, {"hit", "FixtureCanvas/Back"}}},
        {R"({"cmd":"tap","path":"BackBadge"})", {{"ok", true}, {"hit", "FixtureCanvas/Back"}}},
        // An empty corner and a widget with no click: whatever was clicked before is not news.
        {R"({"cmd":"tap_at","x":10,"y":950})", {{"ok", true}, {"hit", ""}}},
        {R"({"cmd":"tap_at","x":270,"y":768})", {{"ok", true}, {"hit", "FixtureCanvas/DragArea"}}},
        // Bad lines are answered and the driver goes on.
        {"this is not json", {{"ok", false}, {"error", "not JSON"}}},
        {R"({"cmd":"jump"})", {{"ok", false}, {"error", "unknown command 'jump'"}}},
        {R"({"cmd":"tap"})", {{"ok", false}, {"error", "missing field 'path'"}}},
        {R"({"path":"Front"})", {{"ok", false}, {"error", "missing field 'cmd'"}}},
        {R"({"cmd":"frames","n":"two"})", {{"ok", false}, {"error", "'n' must be a whole number"}}},
        {R"(["scene"])", {{"ok", false}, {"error", "must be a JSON object"}}},
        {R"({"cmd":"scene"})", {{"ok", true}, {"index", 100}}},
        // Seven taps of two frames each so far (frames 0 to 13), on the virtual clock.
        {R"({"cmd":"frames","n":3})", {{"ok", true}, {"frame", 16}}},
        {R"({"cmd":"wait","seconds":0.5})", {{"ok", true}, {"frame", 46}}},
        {R"({"cmd":"background"})", {{"ok", true}}},
        {R"({"cmd":"foreground"})", {{"ok", true}}},
    };
    std::vector<std::string> commands;
    for (const Step& s : steps) commands.push_back(s.command);
    test::TempDir data;
    // No quit: the end of the input ends the run just as well.
    auto r = drive_fixture(data.path().string(), commands);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    std::vector<json> answers = answers_of(r);
    ASSERT_EQ(answers.size(), std::size(steps)) << r.out;
    for (size_t i = 0; i < answers.size(); ++i) EXPECT_TRUE(matches(answers[i], steps[i].expected)) << steps[i].command;
    EXPECT_NE(r.err.find("driverfixture: Front clicked 2"), std::string::npos);
    EXPECT_TRUE(fs::exists(data.path() / "prefs.db"));
}

TEST(DriverTest, DragMovesOnceAFrameThroughEveryPoint) {
    for (bool touch : {false, true}) {
        SCOPED_TRACE(touch ? "touch" : "pointer");
        std::string command = std::string(R"({"cmd":"drag","points":[[100,750],[140,750],[180,750],[220,760]],"touch":)") +
                              (touch ? "true" : "false") + "}";
        test::TempDir data;
        auto r = drive_fixture(data.path().string(), {R"({"cmd":"frames","n":1})", command, R"({"cmd":"frames","n":0})"});
        ASSERT_EQ(r.exit_code, 0) << r.err;
        std::vector<json> answers = answers_of(r);
        ASSERT_EQ(answers.size(), 3u);
        EXPECT_EQ(answers[1], (json{{"ok", true}}));
        // Press, three moves, release: one frame each.
        EXPECT_EQ(answers[2]["frame"], 5);

        struct Move {
            float x, y;
            int frame;
        };
        std::vector<Move> moves;
        int begins = 0, ends = 0;
        for (const std::string& line : test::split_lines(r.err)) {
            Move m{};
            if (std::sscanf(line.c_str(), "driverfixture: drag to %f,%f on frame %d", &m.x, &m.y, &m.frame) == 3)
                moves.push_back(m);
            begins += line == "driverfixture: drag begins";
            ends += line == "driverfixture: drag ends";
        }
        EXPECT_EQ(begins, 1);
        EXPECT_EQ(ends, 1);
        // Screen points have their origin at the lower-left: window y 750 is 210 up a 960 window.
        const Move expected[] = {{140, 210, 2}, {180, 210, 3}, {220, 200, 4}};
        ASSERT_EQ(moves.size(), std::size(expected)) << r.err;
        for (size_t i = 0; i < moves.size(); ++i) {
            EXPECT_EQ(moves[i].x, expected[i].x);
            EXPECT_EQ(moves[i].y, expected[i].y);
            EXPECT_EQ(moves[i].frame, expected[i].frame);
        }
    }
}

TEST(DriverTest, ScreenshotWritesAPngOfTheWindowSizeInTheDataFolder) {
    test::TempDir data;
    std::string dir = data.path().string();
    auto r = test::run_game({"--headless", "--drive", "--data-dir", dir, "--size", "360x640"},
                            lines_of({R"({"cmd":"frames","n":2})", R"({"cmd":"screenshot","path":"shot.png"})",
                                      R"({"cmd":"screenshot","path":"no/such/folder/shot.png"})"}));
    ASSERT_EQ(r.exit_code, 0) << r.err;
    std::vector<json> answers = answers_of(r);
    ASSERT_EQ(answers.size(), 3u);
    EXPECT_EQ(answers[1], (json{{"ok", true}, {"width", 360}, {"height", 640}}));
    EXPECT_TRUE(matches(answers[2], {{"ok", false}, {"error", "could not write the screenshot"}}));

    std::ifstream png(dir + "/shot.png", std::ios::binary);
    unsigned char head[24] = {};
    ASSERT_TRUE(png.read(reinterpret_cast<char*>(head), sizeof head)) << "no shot.png in the data folder";
    EXPECT_EQ(std::string(reinterpret_cast<char*>(head) + 1, 3), "PNG");
    auto be32 = [&head](int at) {
        return (uint32_t{head[at]} << 24) | (uint32_t{head[at + 1]} << 16) | (uint32_t{head[at + 2]} << 8) | head[at + 3];
    };
    EXPECT_EQ(be32(16), 360u);  // IHDR width
    EXPECT_EQ(be32(20), 640u);  // IHDR height
}

// The demo walks the game as a player does on a fresh data folder: consent, the pre-loading
// scene 10 s later, the menu 1 s after that, the star panel, play, the makeover scene 3 s
// later, its menu out and home, and out through the quit pop-up, which saves and ends the process with 0.
TEST(DriverTest, DemoScriptWalksTheFlowTheSameWayEveryTime) {
    const std::string script = std::string(LACQ_SOURCE_ASSETS) + "/demo/flow_walk.jsonl";
    // The house ads the default settings fill come up over the game and are closed as a
    // player closes them: the app-open ad on the menu, the interstitials after play and home.
    const std::vector<std::string> hits = {
        "ConsentForm/ConsentCard/consentAccept", "SplashCanvas/consentGiven", "HouseAdOverlay/CloseButton",
        "MainMenuCanvas/rateus", "MainMenuCanvas/canvasrateuspanel/card/StarRow/Stars3",
        "MainMenuCanvas/canvasrateuspanel/card/rateusno", "MainMenuCanvas/playbtn", "HouseAdOverlay/CloseButton",
        "maincanvas/settingBtn", "maincanvas/menu/homeBtn", "HouseAdOverlay/CloseButton", "MainMenuCanvas/EXIT",
        "PopupCanvas/popUpCanvas/card/appQuitYesButton"};
    const char* shots[] = {"consent", "splash", "preloading", "appopen", "menu", "stars", "interstitial", "makeover", "quit"};
    std::string outputs[2];
    for (std::string& out : outputs) {
        test::TempDir data;
        auto r = test::run_game({"--headless", "--script", script, "--data-dir", data.path().string()});
        ASSERT_EQ(r.exit_code, 0) << r.err;
        // A normal run labels nothing an error; its diagnostics are debug lines, in log.txt.
        EXPECT_EQ(r.err.find("ERROR"), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("DEBUG: "), std::string::npos);
        EXPECT_NE(test::read_text(data.path() / "log.txt").find("DEBUG: Banner Ad loaded"), std::string::npos);
        std::vector<int> scenes;
        std::vector<std::string> hit;
        for (const json& a : answers_of(r)) {
            EXPECT_EQ(a["ok"], true) << a.dump();
            if (a.contains("index")) scenes.push_back(a["index"].get<int>());
            if (a.contains("hit")) hit.push_back(a["hit"].get<std::string>());
            if (a.contains("sprite") && a.contains("found")) {
                EXPECT_EQ(a["sprite"], "star_empty") << "four stars lit, not five";
            }
        }
        EXPECT_EQ(scenes, (std::vector<int>{0, 1, 2, 3, 3, 2}));
        EXPECT_EQ(hit, hits);
        // The play button's binding logs the publisher's event.
        EXPECT_NE(test::read_text(data.path() / "analytics.jsonl").find(R"("name":"play_pressed")"), std::string::npos);
        for (const char* shot : shots)
            EXPECT_TRUE(fs::exists(data.path() / (std::string("walk_") + shot + ".png"))) << shot;
        // The quit pop-up's yes saved the store on the way out.
        auto printed = test::run_game({"--data-dir", data.path().string(), "--print-prefs"});
        ASSERT_EQ(printed.exit_code, 0) << printed.err;
        EXPECT_EQ(json::parse(printed.out)["settingsDone166"]["value"], 24179);
        out = r.out;
    }
    EXPECT_EQ(outputs[0], outputs[1]);
}

// A script stops at its first refused command with one line saying where, and why when the
// data folder was played in before; commands from standard input go on after a refusal.
TEST(DriverTest, AScriptStopsAtItsFirstRefusalAndSaysWhere) {
    test::TempDir data;
    std::string script = data.file("script.jsonl");
    std::ofstream(script) << R"({"cmd":"frames","n":1})" "\n\n" R"({"cmd":"tap","path":"nosuch"})" "\n"
                          << R"({"cmd":"frames","n":1})" "\n";
    std::string dir = data.file("game");
    for (bool used : {false, true}) {
        SCOPED_TRACE(used ? "a used data folder" : "a fresh data folder");
        auto r = test::run_game({"--headless", "--script", script, "--data-dir", dir});
        EXPECT_EQ(r.exit_code, 1);
        EXPECT_EQ(test::split_lines(r.out).size(), 2u) << r.out;
        std::string said = script + " line 3 was refused, so the script stops there";
        EXPECT_NE(r.err.find(said), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("was played in before") != std::string::npos, used) << r.err;
    }
    auto driven = test::run_game({"--headless", "--drive", "--data-dir", dir}, lines_of({R"({"cmd":"tap","path":"nosuch"})",
                                                                                    R"({"cmd":"frames","n":1})"}));
    EXPECT_EQ(driven.exit_code, 0);
    EXPECT_EQ(test::split_lines(driven.out).size(), 2u) << driven.out;
}

// Fields and operations by name through the same tables the scene files use, and scene loads
// as the game makes them, from the splash.
TEST(DriverTest, CallGetAndLoadReachTheScenesByName) {
    const Step steps[] = {
        {R"({"cmd":"get","path":"MusicManager","component":"MusicManager","field":"songs"})",
         {{"ok", true}, {"value", {"music_background", "music_stopwatch"}}}},
        {R"({"cmd":"get","path":"SplashCanvas","component":"SplashManager","field":"loading"})",
         {{"value", "SplashCanvas/loading"}}},
        {R"({"cmd":"get","path":"Loading","component":"Text","field":"text"})", {{"value", "Loading"}}},
        {R"({"cmd":"find","path":"PopupCanvas"})", {{"children", {"popUpCanvas"}}}},
        {R"({"cmd":"call","path":"PopupCanvas","op":"displayApplicationQuitPopup"})", {{"ok", true}}},
        {R"({"cmd":"get","path":"popUpHeadingText","component":"Text","field":"text"})", {{"value", "Alert"}}},
        {R"({"cmd":"find","path":"appQuitYesButton"})", {{"activeInHierarchy", true}}},
        {R"({"cmd":"call","path":"PopupCanvas","op":"nosuch"})",
         {{"ok", false}, {"error", "'PopupCanvas' has no operation 'nosuch'"}}},
        {R"({"cmd":"call","path":"PopupCanvas","op":"OKPressed","arg":3})", {{"ok", false}, {"error", "takes no argument"}}},
        {R"({"cmd":"call","path":"Nowhere","op":"OKPressed"})", {{"ok", false}, {"error", "no object at 'Nowhere'"}}},
        {R"({"cmd":"get","path":"MusicManager","component":"MusicManager","field":"volume"})",
         {{"ok", false}, {"error", "MusicManager has no field 'volume'"}}},
        {R"({"cmd":"get","path":"MusicManager","component":"Text","field":"text"})",
         {{"ok", false}, {"error", "'MusicManager' has no component 'Text'"}}},
        {R"({"cmd":"load","scene":5})", {{"ok", true}, {"index", 5}}},
        {R"({"cmd":"find","path":"ScratchCanvas/ImageCard"})", {{"found", true}}},
        // The persistent objects stay across the load; the splash's own screen does not.
        {R"({"cmd":"find","path":"MusicManager"})", {{"found", true}}},
        {R"({"cmd":"find","path":"PopupCanvas/popUpCanvas"})", {{"found", true}}},
        {R"({"cmd":"find","path":"SplashCanvas"})", {{"found", false}}},
        {R"({"cmd":"load","scene":42})", {{"ok", false}, {"error", "there is no scene with build index 42"}}},
    };
    std::vector<std::string> commands;
    for (const Step& s : steps) commands.push_back(s.command);
    test::TempDir data;
    auto r = test::run_game({"--headless", "--drive", "--data-dir", data.path().string()}, lines_of(commands));
    ASSERT_EQ(r.exit_code, 0) << r.err;
    std::vector<json> answers = answers_of(r);
    ASSERT_EQ(answers.size(), std::size(steps)) << r.out;
    for (size_t i = 0; i < answers.size(); ++i) EXPECT_TRUE(matches(answers[i], steps[i].expected)) << steps[i].command;
}

// The shipped scenes check clean; a scene file with a wrong field name is one line naming the
// file and the place, and status 1.
TEST(DriverTest, CheckScenesNamesEveryFault) {
    auto clean = test::run_game({"--check-scenes"});
    EXPECT_EQ(clean.exit_code, 0) << clean.out;
    EXPECT_EQ(clean.out, "17 scene files (6 scenes, 11 prefabs), no faults\n");

    test::TempDir dir;
    std::string bad = dir.file("bad.json");
    std::ofstream(bad) << R"({"objects": [{"name": "MusicManager", "components": [{"type": "MusicManager", "song": []}]}]})";
    auto faulty = test::run_game({"--check-scenes", "--scene-file", bad});
    EXPECT_EQ(faulty.exit_code, 1);
    EXPECT_EQ(faulty.out, bad + ": objects/MusicManager/MusicManager/song: unknown field 'song' of MusicManager\n");
}

// A window with no display to put it on, and a read of saved state that is not there: one line
// each, and nothing made on disk.
TEST(DriverTest, NoDisplayIsOneLineAndPrintPrefsOnAFreshFolderWritesNothing) {
    test::TempDir data;
    // The tests run with SDL's offscreen driver, which shows nothing: a windowed run refuses it.
    auto windowed = test::run_game({"--frames", "1", "--data-dir", data.path().string()});
    EXPECT_EQ(windowed.exit_code, 1);
    std::vector<std::string> lines = test::split_lines(windowed.err);
    ASSERT_EQ(lines.size(), 1u) << windowed.err;
    EXPECT_NE(lines[0].find("lacqueria: there is no display to open a window on"), std::string::npos) << lines[0];

    fs::path fresh = data.path() / "never-played";
    auto printed = test::run_game({"--print-prefs", "--data-dir", fresh.string()});
    EXPECT_EQ(printed.exit_code, 0) << printed.err;
    EXPECT_EQ(printed.out, "{}\n");
    EXPECT_FALSE(fs::exists(fresh)) << "a command that only reads made the data folder";
}

TEST(DriverTest, UnusableStartIsOneErrorAndStatusTwo) {
    test::TempDir data;
    struct Case {
        std::vector<std::string> args;
        const char* error;
    };
    const Case cases[] = {
        {{"--headless", "--script", data.file("missing.jsonl")}, "lacqueria: cannot open the script"},
        {{"--headless", "--drive", "--scene", "42"}, "lacqueria: there is no scene with build index 42"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--data-dir", data.path().string()});
        auto r = test::run_game(args, R"({"cmd":"scene"})" "\n");
        EXPECT_EQ(r.exit_code, 2) << r.err;
        EXPECT_NE(r.err.find(c.error), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }
}

}  // namespace
}  // namespace lacq
