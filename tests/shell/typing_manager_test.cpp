// Typewriter text in both modes, on a real text widget and button, in game time.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "game/shell/TypingManager.h"

namespace lacq::game {
namespace {

struct TypingTest : ::testing::Test {
    World world;
    ui::Text* box = nullptr;
    ui::Button* next = nullptr;
    TypingManager* typing = nullptr;
    int completed = 0;
    // Each text the box shows, with the game time it first showed it.
    std::vector<std::pair<double, std::string>> shown;

    // Everything is wired inside the build callback, so the typer has its strings, box and button
    // before the first step. A click leads to NexttextIfAny, and completions only raise the
    // counter.
    void make(TypingType type, std::vector<std::string> strings) {
        world.build([&] {
            box = &world.create("TextBox").add<ui::Text>();
            next = &world.create("NextButton").add<ui::Button>();
            next->set_interactable(false);
            typing = &world.create("Typer").add<TypingManager>();
            typing->type = type;
            typing->InputText = std::move(strings);
            typing->TextBox = box;
            typing->NextButton = next;
            typing->OnComplete.subscribe([this] { ++completed; });
            next->on_click().subscribe([this] { typing->NexttextIfAny(); });
        });
    }
    void run(double seconds) {
        // Sixty frames make a second. The added 0.5 rounds to the nearest frame, so 1.1 s gives 66
        // even if the product lands just under it.
        int frames = static_cast<int>(seconds * 60 + 0.5);
        for (int i = 0; i < frames; ++i) {
            world.step();
            // Only changes are recorded, so the same text on consecutive frames makes one entry,
            // timed at its first frame.
            if (shown.empty() || shown.back().second != box->text())
                shown.push_back({world.time().time(), box->text()});
        }
    }
    std::vector<std::string> texts() const {
        std::vector<std::string> out;
        for (auto& [t, s] : shown) out.push_back(s);
        return out;
    }
};

TEST_F(TypingTest, AutoTypingTypesEachStringAfterABlankPauseAndCompletesOnce) {
    make(TypingType::autoTyping, {"Hi", "yo", "ok"});
    // Each string takes about 1.17 s, so all three end near 3.5 s; the remaining time would reveal
    // a second completion.
    run(8);
    EXPECT_EQ(texts(), (std::vector<std::string>{"", "H", "Hi", "", "y", "yo", "", "o", "ok"}));
    // 1 s blank, then a character at each 0.08 s wait (the first frame at or after it).
    EXPECT_NEAR(shown[1].first, 1.0, 1.0 / 60 + 1e-9);
    // Entries 2, 5 and 8 are the second characters. At 60 frames a second a 0.08 s wait ends on
    // the fifth frame, after about 0.083 s.
    for (size_t i : {2u, 5u, 8u}) {
        double step = shown[i].first - shown[i - 1].first;
        EXPECT_GE(step, 0.08 - 1e-9);
        EXPECT_LE(step, 0.08 + 1.0 / 60);
    }
    double shown_for = shown[3].first - shown[2].first;  // the completed string stays 0.08 s
    EXPECT_GE(shown_for, 0.08 - 1e-9);
    EXPECT_LE(shown_for, 0.08 + 1.0 / 60);
    EXPECT_NEAR(shown[4].first - shown[3].first, 1.0, 1.0 / 60 + 1e-9);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(box->text(), "ok");
    EXPECT_EQ(typing->StringIndex, 3);
}

TEST_F(TypingTest, ButtonSystemWaitsForNextAndEveryPressPastTheEndCompletesAgain) {
    make(TypingType::ButtonSystem, {"ab", "c"});
    // The characters come at about 1.0 s and 1.08 s and the button wakes near 1.17 s, so 1.1 s
    // falls between the last two.
    run(1.1);
    EXPECT_EQ(box->text(), "ab");
    EXPECT_FALSE(next->interactable()) << "not until 0.08 s after the last character";
    run(0.1);
    EXPECT_TRUE(next->interactable());
    // The index moves on when a string is finished, not when the button is pressed.
    EXPECT_EQ(typing->StringIndex, 1);
    run(3);
    EXPECT_EQ(box->text(), "ab") << "waits for the press";

    size_t first = Log::line_count();
    next->click();
    EXPECT_EQ(box->text(), "") << "the next string's routine clears the box at once";
    run(1.2);
    EXPECT_EQ(box->text(), "c");
    // In this mode typing the last string does not complete anything; the press after it does.
    EXPECT_EQ(completed, 0);
    next->click();
    EXPECT_EQ(completed, 1);
    next->click();
    EXPECT_EQ(completed, 2);
    run(2);
    EXPECT_EQ(box->text(), "c") << "the text stays in the box";
    std::vector<std::string> lines = Log::lines_since(first);
    // Three presses in all: one had a string left to start, two came past the end, and the two log
    // lines count them apart.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "uffff"), 1);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "khtm"), 2);
}

TEST_F(TypingTest, AnEmptyStringNeverCompletes) {
    make(TypingType::autoTyping, {"", "never"});
    run(4);
    EXPECT_EQ(box->text(), "");
    // Four seconds is far beyond the 1 s pause, yet the index stays at 0 and the second string is
    // never reached.
    EXPECT_EQ(typing->StringIndex, 0);
    EXPECT_EQ(completed, 0);
}

TEST_F(TypingTest, MultiByteCharactersAreTypedWhole) {
    // In UTF-8 these characters take two and three bytes, so typing byte by byte would show broken
    // text in between.
    make(TypingType::autoTyping, {"é✓"});
    run(2);
    EXPECT_EQ(texts(), (std::vector<std::string>{"", "é", "é✓"}));
    EXPECT_EQ(completed, 1);
}

}  // namespace
}  // namespace lacq::game
