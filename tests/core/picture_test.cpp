// The game's 9:16 picture fitted into windows of every shape, and points taken between the
// window and the picture.
#include <gtest/gtest.h>

#include "engine/core/picture.h"

namespace lacq {
namespace {

// Checks how PictureFrame fits the largest centred picture of a given shape into a window, and how
// points convert between the two. Window points count y downwards from the top; screen points
// count y upwards from the picture's lower-left corner. The frame's own y is the bar below the
// picture.
TEST(PictureFrameTest, TheLargestCentredPictureOfTheShapeFitsEveryWindow) {
    struct Case {
        int window_w, window_h;
        int x, y, w, h;
    };
    const Vec2 shape{1080, 1920};
    // For 800 x 600 the width is 600 x 9 / 16 = 337.5, rounded to 338, and half of the remaining
    // 462 is 231. An odd remainder puts the smaller half first: 1280 - 405 = 875 gives 437.
    for (Case c : {Case{540, 960, 0, 0, 540, 960},       // the picture's own shape
                   Case{1080, 1920, 0, 0, 1080, 1920},
                   Case{800, 600, 231, 0, 338, 600},      // pillarboxed
                   Case{1280, 720, 437, 0, 405, 720},
                   Case{1920, 1080, 656, 0, 608, 1080},
                   Case{600, 1200, 0, 66, 600, 1067},     // letterboxed: taller than 9:16
                   Case{1, 1000, 0, 499, 1, 2},
                   Case{0, 0, 0, 0, 0, 0}}) {           // a minimised window
        PictureFrame f = PictureFrame::fit(c.window_w, c.window_h, shape);
        EXPECT_EQ(f, (PictureFrame{c.window_w, c.window_h, c.x, c.y, c.w, c.h}))
            << c.window_w << "x" << c.window_h << " gave " << f.x << "," << f.y << " " << f.width << "x" << f.height;
    }
    EXPECT_TRUE(PictureFrame::fit(800, 600).fills_window()) << "no shape: the whole window";
    // A shape with a zero side counts as no shape.
    EXPECT_TRUE(PictureFrame::fit(800, 600, {0, 16}).fills_window());
}

TEST(PictureFrameTest, WindowPointsAndScreenPointsMeetAtThePicturesCorners) {
    PictureFrame f = PictureFrame::fit(800, 600, {9, 16});  // 338 x 600 at x = 231
    EXPECT_EQ(f.window_to_screen({231, 600}), (Vec2{0, 0})) << "the picture's lower-left corner";
    EXPECT_EQ(f.window_to_screen({231 + 338, 0}), (Vec2{338, 600}));
    EXPECT_EQ(f.window_to_screen({10, 300}).x, -221) << "a bar lies outside the picture";
    // x gains the bar, 12.5 + 231 = 243.5, and y is flipped, 600 - 40 = 560.
    EXPECT_EQ(f.screen_to_window({12.5f, 40}), (Vec2{243.5f, 560}));
    EXPECT_EQ(f.window_to_screen(f.screen_to_window({12.5f, 40})), (Vec2{12.5f, 40}));
    EXPECT_EQ(f.window_rect(), (Rect{231, 0, 338, 600}));
    PictureFrame tall = PictureFrame::fit(600, 1200, {9, 16});  // 600 x 1067, 66 below, 67 above
    // The rectangle counts from the top, so its y is the upper bar: 1200 - 1067 - 66 = 67.
    EXPECT_EQ(tall.window_rect(), (Rect{0, 67, 600, 1067}));
    EXPECT_EQ(tall.window_to_screen({0, 67}), (Vec2{0, 1067}));
}

}  // namespace
}  // namespace lacq
