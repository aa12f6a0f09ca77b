// The game keeps its 9:16 picture in a window of any shape: the makeover scene's tutorial start
// played in windows from portrait to wide landscape, and in one window resized from shape to
// shape. The driver's rectangles, taken back into the picture's 1080x1920 reference units,
// must be the same at every shape, and taps must land on what they aim at. The screenshots
// (window_<W>x<H>.png) are kept in the test build folder to be looked at.
#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/support/process.h"
#include "tests/support/temp_dir.h"

namespace lacq {
namespace {

using nlohmann::json;

struct Shape {
    int width, height;
    std::string name() const { return std::to_string(width) + "x" + std::to_string(height); }
};

const std::vector<Shape> kShapes = {{540, 960}, {800, 600}, {1280, 720}, {1920, 1080}, {600, 1200}};

// The hand, the footer, the tutorial's pointing hand and the buttons of the top bar; the skin
// slider and its pointer are measured once its tab is tapped.
const std::vector<std::string> kAtStart = {"maincanvas/hand", "maincanvas/footer", "handPointingFootSlider",
                                           "captureBtn", "settingBtn"};
const std::vector<std::string> kInSkinPanel = {"tutSkinSlider", "handPointingSkinSlider"};

json ask(test::GameSession& game, const json& command) {
    std::string line = game.ask(command.dump());
    json answer = json::parse(line, nullptr, false);
    EXPECT_TRUE(answer.is_object() && answer.value("ok", false)) << command.dump() << " answered " << line;
    return answer;
}

// A window rectangle as a rectangle of the picture's 1080x1920 reference.
struct Placed {
    double x, y, w, h;
    double tolerance_x, tolerance_y;  // a pixel and a half of this window, in reference units
};

Placed in_picture(const json& rect, const json& picture) {
    double px = picture["rect"][0], py = picture["rect"][1], pw = picture["rect"][2], ph = picture["rect"][3];
    double sx = 1080.0 / pw, sy = 1920.0 / ph;
    return {(rect[0].get<double>() - px) * sx, (rect[1].get<double>() - py) * sy, rect[2].get<double>() * sx,
            rect[3].get<double>() * sy, 1.5 * sx, 1.5 * sy};
}

void expect_same_place(const Placed& seen, const Placed& expected, const std::string& what) {
    double tx = std::max(seen.tolerance_x, expected.tolerance_x), ty = std::max(seen.tolerance_y, expected.tolerance_y);
    EXPECT_NEAR(seen.x, expected.x, tx) << what;
    EXPECT_NEAR(seen.y, expected.y, ty) << what;
    EXPECT_NEAR(seen.w, expected.w, 2 * tx) << what;
    EXPECT_NEAR(seen.h, expected.h, 2 * ty) << what;
}

json picture_of(test::GameSession& game, const Shape& shape) {
    json picture = ask(game, {{"cmd", "picture"}});
    EXPECT_EQ(picture["window"], (json{shape.width, shape.height})) << shape.name();
    // Centred, 9:16, as large as the window allows.
    double x = picture["rect"][0], y = picture["rect"][1], w = picture["rect"][2], h = picture["rect"][3];
    EXPECT_NEAR(w / h, 9.0 / 16.0, 1.0 / h) << shape.name();
    EXPECT_TRUE(w == shape.width || h == shape.height) << shape.name() << " " << picture.dump();
    EXPECT_NEAR(x, (shape.width - w) / 2, 1) << shape.name();
    EXPECT_NEAR(y, (shape.height - h) / 2, 1) << shape.name();
    return picture;
}

std::vector<Placed> places_of(test::GameSession& game, const json& picture, const std::vector<std::string>& paths) {
    std::vector<Placed> out;
    for (const std::string& path : paths) {
        json found = ask(game, {{"cmd", "find"}, {"path", path}});
        EXPECT_TRUE(found.value("activeInHierarchy", false)) << path;
        out.push_back(in_picture(found["rect"], picture));
    }
    return out;
}

// What one window shape shows: the places at the start, then, after a tap on the skin tab,
// the places in the skin panel.
struct Seen {
    std::vector<Placed> at_start, in_skin_panel;
};

Seen play_tutorial_start(test::GameSession& game, const Shape& shape, const json& picture) {
    Seen seen;
    seen.at_start = places_of(game, picture, kAtStart);
    json tab = ask(game, {{"cmd", "tap"}, {"path", "footersliderSelection_0"}});
    EXPECT_EQ(tab.value("hit", ""), "maincanvas/footer/footersliderSelection_0") << shape.name();
    ask(game, {{"cmd", "frames"}, {"n", 20}});
    seen.in_skin_panel = places_of(game, picture, kInSkinPanel);
    return seen;
}

void expect_same(const Seen& seen, const Seen& expected, const std::string& shape) {
    for (size_t i = 0; i < kAtStart.size(); ++i) expect_same_place(seen.at_start[i], expected.at_start[i], shape + " " + kAtStart[i]);
    for (size_t i = 0; i < kInSkinPanel.size(); ++i)
        expect_same_place(seen.in_skin_panel[i], expected.in_skin_panel[i], shape + " " + kInSkinPanel[i]);
}

TEST(WindowShapes, EveryShapeShowsTheSamePictureCentredAndTapsLandInIt) {
    Seen reference;
    for (const Shape& shape : kShapes) {
        SCOPED_TRACE(shape.name());
        test::TempDir data;
        test::GameSession game({"--headless", "--drive", "--scene", "3", "--size", shape.name(), "--data-dir",
                                data.path().string()});
        ask(game, {{"cmd", "frames"}, {"n", 3}});
        json picture = picture_of(game, shape);
        Seen seen = play_tutorial_start(game, shape, picture);
        if (&shape == &kShapes.front()) reference = seen;
        else expect_same(seen, reference, shape.name());

        // A tap at a point of the picture lands on what is drawn there; one in a bar beside
        // (or above) the picture reaches nothing.
        json skin = ask(game, {{"cmd", "find"}, {"path", "tutSkin_1"}});
        double cx = skin["rect"][0].get<double>() + skin["rect"][2].get<double>() / 2;
        double cy = skin["rect"][1].get<double>() + skin["rect"][3].get<double>() / 2;
        json tapped = ask(game, {{"cmd", "tap_at"}, {"x", cx}, {"y", cy}});
        EXPECT_EQ(tapped.value("hit", ""), "tutorialCanvas/tutSkinSlider/tutSkin_1");
        double px = picture["rect"][0], py = picture["rect"][1];
        if (px >= 4 || py >= 4) {
            json beside = ask(game, {{"cmd", "tap_at"}, {"x", px >= 4 ? px / 2 : shape.width / 2.0},
                                     {"y", px >= 4 ? shape.height / 2.0 : py / 2}});
            EXPECT_EQ(beside.value("hit", "?"), "");
        }
        json shot = ask(game, {{"cmd", "screenshot"},
                               {"path", std::string(LACQ_TEST_BINARY_DIR) + "/window_" + shape.name() + ".png"}});
        EXPECT_EQ(shot["width"], picture["rect"][2]);
        EXPECT_EQ(shot["height"], picture["rect"][3]);
        ask(game, {{"cmd", "quit"}});
        EXPECT_EQ(game.finish().exit_code, 0);
    }
}

TEST(WindowShapes, AResizedWindowKeepsEveryPlaceInThePicture) {
    test::TempDir data;
    test::GameSession game({"--headless", "--drive", "--scene", "3", "--size", "540x960", "--data-dir",
                            data.path().string()});
    ask(game, {{"cmd", "frames"}, {"n", 3}});
    json picture = picture_of(game, kShapes.front());
    std::vector<Placed> reference = places_of(game, picture, kAtStart);
    for (const Shape& shape : kShapes) {
        SCOPED_TRACE(shape.name());
        json resized = ask(game, {{"cmd", "resize"}, {"width", shape.width}, {"height", shape.height}});
        EXPECT_EQ(resized, picture_of(game, shape));
        std::vector<Placed> seen = places_of(game, resized, kAtStart);
        for (size_t i = 0; i < kAtStart.size(); ++i) expect_same_place(seen[i], reference[i], kAtStart[i]);
    }
    // Taps follow the last resize.
    json tab = ask(game, {{"cmd", "tap"}, {"path", "footersliderSelection_0"}});
    EXPECT_EQ(tab.value("hit", ""), "maincanvas/footer/footersliderSelection_0");
    ask(game, {{"cmd", "quit"}});
    EXPECT_EQ(game.finish().exit_code, 0);
}

}  // namespace
}  // namespace lacq
