// The whole game played from the splash by the demo (assets/demo/makeover.jsonl, the built game
// on a fresh data folder in a 540x960 window, with a settings file that puts the gallery's
// pictures folder inside the data folder): the consent, pre-loading, the app-open ad, the menu,
// the tutorial, two makeovers each captured, saved to the gallery and carried through the
// unlock panel back to the menu, and the quit pop-up. The screenshots (makeover_*.png in the
// data folder) are copied to the test build folder to be looked at.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "engine/render/image.h"
#include "tests/support/process.h"
#include "tests/support/temp_dir.h"

namespace lacq {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

int saved_int(const json& prefs, const std::string& key) {
    return prefs.contains(key) ? prefs[key]["value"].get<int>() : 0;
}

// The lock keys (a family and an item number) whose value differs between two saved states.
std::set<std::string> locks_changed(const json& before, const json& after) {
    static const std::regex lock_key("(skin|bg|simplenail|ring|nail_des|color|pattren|art|sticker|stone)[0-9]+");
    std::set<std::string> changed;
    for (const auto& [key, entry] : after.items())
        if (std::regex_match(key, lock_key) && saved_int(before, key) != entry["value"].get<int>()) changed.insert(key);
    return changed;
}

void expect_picture(const fs::path& png, int width, int height) {
    std::string error;
    std::optional<Image> picture = Image::load_file(png.string(), 0, 0, &error);
    ASSERT_TRUE(picture) << png << ": " << error;
    EXPECT_EQ(picture->width(), width) << png;
    EXPECT_EQ(picture->height(), height) << png;
}

// The album's pictures (its index and thumbnails aside), by name.
std::vector<std::string> album_pictures(const fs::path& album) {
    std::vector<std::string> out;
    for (const std::string& name : test::listing(album))
        if (name.ends_with(".png")) out.push_back(name);
    return out;
}

std::vector<std::string> album_index(const fs::path& album) {
    json index = json::parse(test::read_text(album / "index.json"), nullptr, false);
    std::vector<std::string> out;
    if (index.is_discarded() || !index.contains("pictures")) return {"(damaged)"};
    for (const json& p : index["pictures"]) out.push_back(p["file"]);
    return out;
}

// The menu's album opened on the data folder, its first two cells read, then `more`. The
// answers that carry a "value" (the cells' pictures and every "get") and, for every "find", whether
// the object was shown.
struct AlbumAnswers {
    std::vector<json> values;
    std::vector<bool> shown;
};

AlbumAnswers in_the_album(const fs::path& data, const std::string& more) {
    const fs::path script = data / "album.jsonl";
    const std::string cells = R"({"cmd":"get","path":"albumCell0","component":"Image","field":"sprite"})" "\n"
                              R"({"cmd":"get","path":"albumCell1","component":"Image","field":"sprite"})" "\n";
    // The thumbnails are read on a thread, in the wall clock's time, while headless frames
    // nobody reads go by in a blink: the screenshots (drawn frames) give the thread its time.
    const std::string shot = R"({"cmd":"screenshot","path":"album.png"})" "\n";
    test::write_text(script, R"({"cmd":"frames","n":5})" "\n" R"({"cmd":"tap","path":"albumbtn"})" "\n"
                             R"({"cmd":"frames","n":30})" "\n" + shot + shot + shot + R"({"cmd":"frames","n":5})" "\n" +
                             cells + more + R"({"cmd":"quit"})" "\n");
    test::ProcessResult r = test::run_game(
        {"--headless", "--scene", "2", "--script", script.string(), "--data-dir", data.string()});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    AlbumAnswers out;
    for (const std::string& line : test::split_lines(r.out)) {
        json a = json::parse(line, nullptr, false);
        if (a.is_discarded() || a.value("ok", false) != true) {
            ADD_FAILURE() << line;
            continue;
        }
        if (a.contains("value")) out.values.push_back(a["value"]);
        if (a.contains("found")) out.shown.push_back(a.value("activeInHierarchy", false));
    }
    return out;
}

TEST(WholeMakeoverEndToEnd, TheDemoPlaysTheTutorialAndTwoMakeoversIntoTheGalleryAndQuits) {
    test::TempDir data;
    const fs::path pictures = data.path() / "pictures";
    const fs::path settings = data.path() / "settings.json";
    test::write_text(settings, json{{"gallery", {{"pictures_dir", pictures.string()}}}}.dump());
    const std::string script = std::string(LACQ_SOURCE_ASSETS) + "/demo/makeover.jsonl";
    test::ProcessResult r = test::run_game({"--headless", "--script", script, "--data-dir", data.path().string(),
                                            "--settings", settings.string()});
    ASSERT_EQ(r.exit_code, 0) << r.err;

    std::vector<std::string> commands = test::split_lines(test::read_text(script));
    std::vector<std::string> answers = test::split_lines(r.out);
    ASSERT_EQ(answers.size(), commands.size()) << "every command is answered, and the quit is the last";
    std::vector<json> saved;
    std::vector<std::string> progress, pictures_shown, shots;
    for (size_t i = 0; i < commands.size(); ++i) {
        json c = json::parse(commands[i]);
        json a = json::parse(answers[i], nullptr, false);
        ASSERT_FALSE(a.is_discarded()) << answers[i];
        EXPECT_EQ(a.value("ok", false), true) << commands[i] << " answered " << answers[i];
        const std::string cmd = c["cmd"];
        if (cmd == "prefs") saved.push_back(a["prefs"]);
        if (cmd == "get" && c["field"] == "text") progress.push_back(a.value("value", ""));
        if (cmd == "get" && c["path"] == "capimg") pictures_shown.push_back(a.value("value", ""));
        if (cmd == "find") {
            EXPECT_EQ(a["activeInHierarchy"], true) << commands[i];  // the apply button
        }
        if (cmd == "screenshot") {
            shots.push_back(c["path"]);
            EXPECT_EQ(a["width"], 540) << commands[i];
            EXPECT_EQ(a["height"], 960) << commands[i];
        }
    }
    // The tutorial's nail, then three fingers a makeover, each rubbed until the apply button shows.
    std::vector<std::string> full(6, "Nail Polish Progress: 100 %");
    full.insert(full.begin(), "Nail Polish Progress: 100%");
    EXPECT_EQ(progress, full);
    EXPECT_EQ(pictures_shown, (std::vector<std::string>{"abc", "abc"})) << "the picture panel shows the capture";

    // Before the first capture, after the first makeover, after the second: the play counter
    // and the unlock order's keys, and nothing else unlocked.
    ASSERT_EQ(saved.size(), 3u);
    EXPECT_EQ(saved_int(saved[0], "playingvalue"), 0);
    EXPECT_EQ(saved_int(saved[1], "playingvalue"), 1);
    EXPECT_EQ(saved_int(saved[2], "playingvalue"), 2);
    EXPECT_EQ(saved_int(saved[0], "skin2"), 1);
    EXPECT_EQ(saved_int(saved[0], "bg3"), 1);
    EXPECT_EQ(locks_changed(saved[0], saved[1]), std::set<std::string>{"skin2"});
    EXPECT_EQ(locks_changed(saved[1], saved[2]), std::set<std::string>{"bg3"});
    test::ProcessResult printed = test::run_game({"--data-dir", data.path().string(), "--print-prefs"});
    ASSERT_EQ(printed.exit_code, 0) << printed.err;
    json on_disk = json::parse(printed.out);
    EXPECT_EQ(saved_int(on_disk, "playingvalue"), 2);
    EXPECT_TRUE(locks_changed(saved[2], on_disk).empty());

    // The last capture, and both keepsakes in the gallery's album, at the layout's own size.
    const fs::path capture = data.path() / "abc.png";
    expect_picture(capture, 540, 960);
    const fs::path album = pictures / "Lacqueria";
    EXPECT_EQ(test::listing(album), (std::vector<std::string>{"My Art 2.png", "My Art.png"}));
    for (const char* name : {"My Art.png", "My Art 2.png"}) expect_picture(album / name, 1080, 1920);
    EXPECT_TRUE(test::read_text(album / "My Art.png") != test::read_text(album / "My Art 2.png"))
        << "two makeovers, two pictures";

    // The album keeps both keepsakes, newest first; deleting one (after the question) leaves one
    // file and an index that agrees; a damaged index is made again from the files.
    const fs::path kept = data.path() / "album";
    std::vector<std::string> two = album_pictures(kept);
    ASSERT_EQ(two.size(), 2u);
    EXPECT_NE(two[0].find("_p1"), std::string::npos) << two[0];
    EXPECT_NE(two[1].find("_p2"), std::string::npos) << two[1];
    EXPECT_EQ(album_index(kept), (std::vector<std::string>{two[1], two[0]}));
    EXPECT_EQ(in_the_album(data.path(), R"({"cmd":"tap","path":"albumCell0"})" "\n" R"({"cmd":"frames","n":10})" "\n"
                                        R"({"cmd":"tap","path":"albumDelete"})" "\n" R"({"cmd":"frames","n":30})" "\n"
                                        R"({"cmd":"tap","path":"albumYes"})" "\n" R"({"cmd":"frames","n":5})" "\n")
                  .values,
              (std::vector<json>{two[1], two[0]}));
    EXPECT_EQ(album_pictures(kept), std::vector<std::string>{two[0]});
    EXPECT_EQ(album_index(kept), std::vector<std::string>{two[0]});
    // The back key closes the picture, then the album.
    const std::string escape = R"({"cmd":"key","key":"Escape"})" "\n" R"({"cmd":"frames","n":2})" "\n";
    AlbumAnswers back = in_the_album(
        data.path(), R"({"cmd":"tap","path":"albumCell0"})" "\n" R"({"cmd":"frames","n":5})" "\n" + escape +
                         R"({"cmd":"find","path":"AlbumCanvas/albumRoot/albumView"})" "\n" + escape +
                         R"({"cmd":"find","path":"AlbumCanvas/albumRoot"})" "\n");
    EXPECT_EQ(back.shown, (std::vector<bool>{false, false}));
    test::write_text(kept / "index.json", "{\"pictures\": [{\"file\": 7");
    EXPECT_EQ(in_the_album(data.path(), "").values.front(), two[0]);
    EXPECT_EQ(album_index(kept), std::vector<std::string>{two[0]});

    for (const char* step : {"m1_mid_rub", "m1_hand_dressed", "m1_picture", "m1_unlock", "m2_mid_rub",
                             "m2_hand_dressed", "m2_picture", "m2_unlock", "quit"})
        EXPECT_NE(std::find(shots.begin(), shots.end(), std::string("makeover_") + step + ".png"), shots.end()) << step;
    for (const std::string& shot : shots) {
        fs::path png = data.path() / shot;
        expect_picture(png, 540, 960);
        std::error_code ignored;
        fs::copy_file(png, fs::path(LACQ_TEST_BINARY_DIR) / shot, fs::copy_options::overwrite_existing, ignored);
    }
}

}  // namespace
}  // namespace lacq
