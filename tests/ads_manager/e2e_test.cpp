// The built game through the driver, on a fresh data folder with the shipped settings: the
// consent form over the services' test scene, consent given, an app-open ad after its six
// seconds, a banner, an interstitial after its second, a rewarded ad granting the hint, and
// with nothing to fill, the no-ad panel. The pictures go to <build>/tests/ads_manager_screenshots/.
#include <gtest/gtest.h>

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

// Both tests pass this scene to the game through drive(), so the object paths in their tap, call
// and find commands must exist in it.
const std::string kScene = std::string(LACQ_TEST_ASSETS) + "/scenes/services_fixture.json";

// Creates the folder on each call, which does nothing if it is already there. It lies in the build
// tree rather than in a test's TempDir.
std::string shots() {
    std::string dir = std::string(LACQ_TEST_BINARY_DIR) + "/ads_manager_screenshots";
    fs::create_directories(dir);
    return dir;
}

// dump() escapes the path and writes the object on one line, which drive() relies on because it
// ends each command with a newline.
std::string screenshot(const std::string& name) {
    return json({{"cmd", "screenshot"}, {"path", shots() + "/" + name + ".png"}}).dump();
}

// answers[i] belongs to commands[i], and one more answer, to the log request drive() appends,
// comes last. log stays empty if that answer has no "lines".
struct GameRun {
    std::vector<json> answers;
    std::vector<std::string> log;
};

// Hands the game all its input in one go and reads the answers after it ends, so no command can
// depend on an earlier answer; pauses have to be written as wait commands. The checks are EXPECT
// because gtest's ASSERT macros need a function returning void.
GameRun drive(const std::string& data, const std::vector<std::string>& commands, const std::string& settings = {}) {
    std::string input;
    for (const std::string& c : commands) input += c + "\n";
    input += R"({"cmd":"log","since":0})" "\n";
    std::vector<std::string> args = {"--headless", "--drive", "--data-dir", data, "--scene-file", kScene};
    // Without a settings path the option is left out altogether.
    if (!settings.empty()) {
        args.push_back("--settings");
        args.push_back(settings);
    }
    test::ProcessResult r = test::run_game(args, input);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    GameRun run;
    for (const std::string& line : test::split_lines(r.out)) run.answers.push_back(json::parse(line, nullptr, false));
    EXPECT_EQ(run.answers.size(), commands.size() + 1) << r.out << r.err;
    // Leaves out the log answer. Written as i + 1 < size() because size() - 1 would wrap round on
    // an empty list.
    for (size_t i = 0; i + 1 < run.answers.size(); ++i)
        EXPECT_EQ(run.answers[i].value("ok", false), true) << commands[i] << " -> " << run.answers[i].dump();
    if (!run.answers.empty() && run.answers.back().contains("lines"))
        run.log = run.answers.back()["lines"].get<std::vector<std::string>>();
    return run;
}

// Compares whole lines, so a longer line that merely contains the text does not count.
bool has_line(const GameRun& run, const std::string& line) {
    for (const std::string& l : run.log)
        if (l == line) return true;
    return false;
}

TEST(AdsManagerEndToEnd, ConsentAppOpenBannerInterstitialAndRewardedThroughTheDriver) {
    test::TempDir dir;
    const std::string close = R"({"cmd":"tap","path":"HouseAdOverlay/CloseButton"})";
    // The waits outlast the game's own delays: 3 + 3.3 = 6.3 seconds for the six-second app-open
    // wait, 1.3 for the interstitial's one second, 8 for the rewarded ad's 7.5.
    GameRun run = drive(dir.file("data"), {
        R"({"cmd":"frames","n":30})", screenshot("consent_form"),
        R"({"cmd":"tap","path":"ConsentForm/ConsentCard/consentAccept"})",
        R"({"cmd":"wait","seconds":1.5})",
        // The splash's request: the loading panel for six seconds, then the ad.
        R"({"cmd":"call","path":"AdsManager","op":"ShowAppOpenAd"})",
        R"({"cmd":"wait","seconds":3})", screenshot("loading_panel"),
        R"({"cmd":"wait","seconds":3.3})", screenshot("app_open"),
        R"({"cmd":"wait","seconds":2.2})", close, R"({"cmd":"wait","seconds":0.5})",
        R"({"cmd":"call","path":"AdsManager","op":"ShowBanner"})",
        R"({"cmd":"wait","seconds":1})", screenshot("banner"),
        R"({"cmd":"call","path":"AdsManager","op":"ShowInterstitial"})",
        R"({"cmd":"wait","seconds":1.3})", screenshot("interstitial"),
        R"({"cmd":"wait","seconds":2.2})", close, R"({"cmd":"wait","seconds":3.5})",
        // The hint button asks for a rewarded ad; the note shows once it is earned.
        R"({"cmd":"tap","path":"GameCanvas/hintButton"})",
        R"({"cmd":"wait","seconds":8})", screenshot("rewarded"),
        R"({"cmd":"wait","seconds":5.5})", close, R"({"cmd":"wait","seconds":0.5})",
        R"({"cmd":"find","path":"GameCanvas/hintGranted"})", screenshot("reward_granted"),
    });
    ASSERT_GE(run.answers.size(), 2u);
    // Counted from the end: the log answer is last, the reward_granted screenshot second to last,
    // the find on hintGranted third.
    EXPECT_EQ(run.answers[run.answers.size() - 3].value("activeInHierarchy", false), true) << "the hint is shown";
    // Checks presence only, not the order of the lines.
    for (const char* line : {"DEBUG: Primary ad network consent status: Obtained", "show app open",
                             "APP OPEN AD IS FULL SCREEN CONTENT CLOSED", "DEBUG: Banner Ad Show",
                             "DEBUG: Show Interstitial_1", "DEBUG: Interstitial Ad closed", "REWARDED AD LOADED",
                             "DEBUG: ShowRewarded Ad", "reward granted: hint"})
        EXPECT_TRUE(has_line(run, line)) << line;
    std::ifstream consent(dir.file("data") + "/consent.json");
    EXPECT_TRUE(consent.good());
}

TEST(AdsManagerEndToEnd, NoRewardedAdFlashesTheNoAdPanel) {
    test::TempDir dir;
    std::string settings = dir.file("no_rewarded.json");
    // The temporary stream closes at the end of this statement, so the settings are on disk before
    // the game starts. Both networks get a zero fill rate, otherwise the secondary could stand in
    // for the primary.
    std::ofstream(settings) << R"({"consent":{"geography":"other"},"house_ads":{"primary":{"rewarded":{"fill_rate":0}},)"
                               R"("secondary":{"rewarded":{"fill_rate":0}}}})";
    GameRun run = drive(dir.file("data"),
                    {R"({"cmd":"wait","seconds":1.5})", R"({"cmd":"tap","path":"GameCanvas/hintButton"})",
                     R"({"cmd":"wait","seconds":7.8})", screenshot("no_ad_panel"),
                     R"({"cmd":"find","path":"AdsManager/AdsCanvas/noAdAvailablePanel"})",
                     R"({"cmd":"wait","seconds":1.6})",
                     R"({"cmd":"find","path":"AdsManager/AdsCanvas/noAdAvailablePanel"})"},
                    settings);
    // Seven commands plus the log request; stops here before the fixed indexes below could run
    // past the end.
    ASSERT_EQ(run.answers.size(), 8u);
    EXPECT_EQ(run.answers[4].value("activeInHierarchy", false), true);
    // The panel is looked for 7.8 seconds after the tap, just past the 7.5-second wait, and again
    // at 9.4, when it has gone. The defaults are the opposite of what is expected, so an answer
    // without the field fails either check.
    EXPECT_EQ(run.answers[6].value("activeInHierarchy", true), false);
    EXPECT_TRUE(has_line(run, "DEBUG: ShowRewarded Ad Not Available"));
}

}  // namespace
}  // namespace lacq
