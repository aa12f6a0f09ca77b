// Taking strokes back on the close-up, played through the driver on the built game (--scene 3,
// a fresh data folder, a 540x960 window): the shipped close-up demo's opening (the tutorial, the
// welcome panel, the first finger with colour 3 chosen), then strokes of polish and presses of
// the close-up's undo button, reading the play read-out, the apply button and the undo button.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/support/process.h"
#include "tests/support/temp_dir.h"

namespace lacq {
namespace {

using nlohmann::json;

// The close-up demo up to the moment colour 3 is chosen on the first finger of play.
std::string demo_opening() {
    std::ifstream in(std::string(LACQ_SOURCE_ASSETS) + "/demo/closeup_walk.jsonl");
    std::string line, out;
    while (std::getline(in, line)) {
        out += line + "\n";
        if (line.find("closeup_before.png") != std::string::npos) return out;
    }
    ADD_FAILURE() << "the close-up demo no longer chooses a colour before 'closeup_before.png'";
    return out;
}

// A back-and-forth rub over the nail's canvas between two window rows, 12 px apart.
std::string rub(int top, int bottom) {
    json points = json::array();
    bool forward = true;
    for (int y = top; y <= bottom; y += 12, forward = !forward)
        for (int i = 0; i <= 14; ++i) points.push_back({forward ? 168 + 14 * i : 364 - 14 * i, y});
    return json{{"cmd", "drag"}, {"points", points}}.dump() + "\n";
}

const std::string kReadOut = R"({"cmd":"get","path":"ProgressText","component":"Text","field":"text"})" "\n";
const std::string kUndoShown = R"({"cmd":"get","path":"undoBtn","component":"Button","field":"interactable"})" "\n";
const std::string kApplyShown = R"({"cmd":"find","path":"secondCanvas/ApplyBtn"})" "\n";
const std::string kUndo = R"({"cmd":"tap","path":"undoBtn"})" "\n" R"({"cmd":"frames","n":2})" "\n";

struct Answers {
    std::vector<json> values;  // the answers of every "get", in order
    std::vector<bool> apply;   // whether the apply button was shown, at every "find"
};

size_t count_of(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// The answers to `rest`, played after the demo's opening.
Answers play(const std::string& rest) {
    const std::string opening = demo_opening();
    test::TempDir data;
    const std::string script = (data.path() / "undo.jsonl").string();
    std::ofstream(script) << opening << rest;
    test::ProcessResult r =
        test::run_game({"--headless", "--scene", "3", "--script", script, "--data-dir", data.path().string()});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    Answers a;
    for (const std::string& line : test::split_lines(r.out)) {
        json answer = json::parse(line, nullptr, false);
        EXPECT_FALSE(answer.is_discarded()) << line;
        EXPECT_EQ(answer.value("ok", false), true) << line;
        if (answer.contains("value")) a.values.push_back(answer["value"]);
        if (answer.contains("found")) a.apply.push_back(answer.value("activeInHierarchy", false));
    }
    // The opening's own read-outs and finds come first.
    auto drop = [](auto& v, size_t n) { v.erase(v.begin(), v.begin() + static_cast<long>(std::min(n, v.size()))); };
    drop(a.values, count_of(opening, R"("cmd":"get")"));
    drop(a.apply, count_of(opening, R"("cmd":"find")"));
    return a;
}

TEST(UndoEndToEnd, AStrokeTakenBackLeavesTheMeterAtTheStrokeBeforeAndTheBareNailStopsIt) {
    std::string s;
    s += kUndoShown;                                     // nothing painted yet: dimmed
    s += rub(114, 270) + kReadOut + kUndoShown;          // the upper half
    s += rub(282, 426) + kReadOut + kApplyShown;         // the rest: the apply button shows
    s += kUndo + kReadOut + kApplyShown;                 // back to the upper half: it goes again
    s += kUndo + kReadOut + kUndoShown;                  // the bare nail, nothing left to take back
    s += kUndo + kReadOut;                               // a press on the dimmed button does nothing
    Answers a = play(s);
    ASSERT_EQ(a.values.size(), 8u);
    EXPECT_EQ(a.values[0], false);
    const json upper = a.values[1];
    EXPECT_NE(upper, "Nail Polish Progress: 0 %");
    EXPECT_EQ(a.values[2], true);
    EXPECT_EQ(a.values[3], "Nail Polish Progress: 100 %");
    EXPECT_EQ(a.values[4], upper);
    EXPECT_EQ(a.values[5], "Nail Polish Progress: 0 %");
    EXPECT_EQ(a.values[6], false);
    EXPECT_EQ(a.values[7], "Nail Polish Progress: 0 %");
    EXPECT_EQ(a.apply, (std::vector<bool>{true, false}));
}

TEST(UndoEndToEnd, TenStrokesTakeTenUndosToTheBareNailAndANewColourStartsAFreshHistory) {
    std::string s;
    for (int k = 0; k < 10; ++k) s += rub(200 + 20 * k, 212 + 20 * k);  // ten strokes over the nail
    s += kReadOut;
    for (int k = 0; k < 9; ++k) s += kUndo;
    s += kReadOut + kUndoShown;                          // one stroke left
    s += kUndo + kReadOut + kUndoShown;                  // the tenth undo: the bare nail
    s += rub(114, 270) + kUndoShown;                     // a stroke, then another colour
    s += R"({"cmd":"tap","path":"secondCanvas/paneltabs/panel_0"})" "\n" R"({"cmd":"wait","seconds":0.6})" "\n";
    s += R"({"cmd":"tap","path":"secondCanvas/childpanel0/color4"})" "\n" R"({"cmd":"frames","n":3})" "\n";
    s += kUndoShown;
    Answers a = play(s);
    ASSERT_EQ(a.values.size(), 7u);
    EXPECT_NE(a.values[0], "Nail Polish Progress: 0 %");
    EXPECT_NE(a.values[1], "Nail Polish Progress: 0 %");
    EXPECT_EQ(a.values[2], true);
    EXPECT_EQ(a.values[3], "Nail Polish Progress: 0 %");
    EXPECT_EQ(a.values[4], false);
    EXPECT_EQ(a.values[5], true);
    EXPECT_EQ(a.values[6], false);
}

}  // namespace
}  // namespace lacq
