// The close-up played through the driver as a player plays it (assets/demo/closeup_walk.jsonl,
// the built game at --scene 3 on a fresh data folder in a 540x960 window): the tutorial to its
// end, rubbing colour 1 on until the apply button shows; then, after the reload, three fingers
// in three colours with a pattern, a stone, an art and a sticker, one finished alone through
// the apply button, one through the hand button and one put on every finger. The screenshots
// (closeup_*.png in the data folder) are copied to the test build folder to be looked at.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/support/process.h"
#include "tests/support/temp_dir.h"

namespace lacq {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

TEST(CloseupEndToEnd, TheDemoPaintsTheTutorialsNailThenThreeFingersOfASecondMakeover) {
    test::TempDir data;
    const std::string script = std::string(LACQ_SOURCE_ASSETS) + "/demo/closeup_walk.jsonl";
    test::ProcessResult r =
        test::run_game({"--headless", "--scene", "3", "--script", script, "--data-dir", data.path().string()});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    std::vector<std::string> values, hits;
    std::vector<json> found;
    for (const std::string& line : test::split_lines(r.out)) {
        json a = json::parse(line, nullptr, false);
        ASSERT_FALSE(a.is_discarded()) << line;
        EXPECT_EQ(a.value("ok", false), true) << line;
        if (a.contains("value")) values.push_back(a["value"].get<std::string>());
        if (a.contains("hit")) hits.push_back(a["hit"].get<std::string>());
        if (a.contains("found")) found.push_back(a);
    }
    // The upper half of the nail's canvas rubbed, then all of it, in the tutorial's format and
    // then in play's; the second finger's nail is measured afresh. Only the nail counts, and
    // the upper half of the canvas holds its tip and the empty part above it: 36 % of the nail.
    EXPECT_EQ(values, (std::vector<std::string>{"Nail Polish Progress: 36%", "Nail Polish Progress: 100%",
                                                "Nail Polish Progress: 36 %", "Nail Polish Progress: 100 %",
                                                "Nail Polish Progress: 100 %"}));
    const std::vector<std::string> expected_hits = {
        "maincanvas/footer/footersliderSelection_0", "tutorialCanvas/tutSkinSlider/tutSkin_1",
        "maincanvas/hand/touchingfinger1", "tutorialSecondCanvas/tutNailPolishFootSliderPanel/panel_0",
        "tutorialSecondCanvas/tutNailPolishSlider/color1", "tutorialSecondCanvas/singlebutton",
        "overlays/tutorialEndingContainer/tutorialEndingPanel/EndTutorial", "overlays/welcomepanel/strtpnel/welcomepnalok",
        "maincanvas/hand/touchingfinger0", "secondCanvas/paneltabs/panel_0", "secondCanvas/childpanel0/color3",
        "secondCanvas/paneltabs/panel_1", "secondCanvas/childpanel1/pattrenimageselected_1",
        "secondCanvas/paneltabs/panel_3", "secondCanvas/childpanel3/stoneSelected_0", "secondCanvas/ApplyBtn",
        "maincanvas/hand/touchingfinger1", "secondCanvas/paneltabs/panel_0", "secondCanvas/childpanel0/color4",
        "secondCanvas/paneltabs/panel_2", "secondCanvas/childpanel2/naildesginSelected_2",
        "secondCanvas/paneltabs/panel_4", "secondCanvas/childpanel4/stickerselected_1", "secondCanvas/singlefinger",
        "maincanvas/hand/touchingfinger2", "secondCanvas/paneltabs/panel_0", "secondCanvas/childpanel0/c2",
        "secondCanvas/applyallpanel", "overlays/applyallconatiner/applyallcard/apply_yesbtn"};
    EXPECT_EQ(hits, expected_hits);
    // The hand-button hint from 1 %, the apply button at 100 % (the tutorial's close-up does
    // not draw it), the ending panel, the apply button of play, the hand, the apply button
    // again for the second finger (a finger tap hides it), colour 2 on all.
    ASSERT_EQ(found.size(), 7u);
    EXPECT_EQ(found[1]["active"], true);
    for (size_t i : {0, 2, 3, 4, 5, 6}) EXPECT_EQ(found[i]["activeInHierarchy"], true) << found[i].dump();

    auto printed = test::run_game({"--data-dir", data.path().string(), "--print-prefs"});
    ASSERT_EQ(printed.exit_code, 0) << printed.err;
    EXPECT_EQ(json::parse(printed.out)["tutorial"]["value"], 1);
    for (const char* shot : {"tutorial_before", "tutorial_half", "tutorial_after", "tutorial_end", "open", "palette",
                             "before", "half", "after", "decorated", "hand_first", "second_decorated", "hand_second",
                             "apply_all", "hand_all"}) {
        fs::path png = data.path() / (std::string("closeup_") + shot + ".png");
        EXPECT_TRUE(fs::exists(png)) << shot;
        std::error_code ignored;
        fs::copy_file(png, fs::path(LACQ_TEST_BINARY_DIR) / png.filename(), fs::copy_options::overwrite_existing, ignored);
    }
}

}  // namespace
}  // namespace lacq
