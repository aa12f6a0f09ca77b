// The scratch demo scene rubbed with the pointer: the polish shows along the stroke, the
// covering stays elsewhere, and the meter climbs to exactly 1 once the whole nail is rubbed.
// The screenshots before, during and after are kept in the test build folder.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/render/image.h"
#include "game/painting/ColornailManager.h"
#include "game/painting/nailProgress.h"
#include "game/painting/nailScratch.h"
#include "tests/support/scratch_demo.h"
#include "tests/painting/painting_fixture.h"

namespace lacq::test {
namespace {

class ScratchDemoTest : public PaintingTest {
protected:
    // Steps one frame and returns the frame as rendered, also written to the build folder.
    Image shot(const std::string& name) {
        std::string path = std::string(LACQ_TEST_BINARY_DIR) + "/" + name + ".png";
        render().capture_screenshot(path);
        world->step();
        std::optional<Image> image = Image::load_file(path);
        EXPECT_TRUE(image) << path;
        return image ? *image : Image{};
    }
    static bool near(Color32 a, Color32 b, int tolerance = 3) {
        return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
    }
};

TEST_F(ScratchDemoTest, RubbingTheNailRevealsThePolishAndTheMeterReachesOne) {
    ScratchDemo demo = load_scratch_demo(*world);
    ASSERT_NE(demo.meter, nullptr);
    std::vector<float> progress;
    int completed = 0;
    demo.meter->OnProgress.subscribe([&](float p) { progress.push_back(p); });
    demo.meter->OnCompleted.subscribe([&](float) { ++completed; });

    // The nail is 215 × 344 pixels around the screen's centre (the canvas is at half scale):
    // x 162 to 378, y 308 to 652.
    const Vec2 centre{270, 480}, first_row{270, 330};
    demo.host->set_active(false);
    Image polish_only = shot("scratch_demo_polish");
    demo.host->set_active(true);
    Image before = shot("scratch_demo_before");
    Color32 covering = before.pixel(270, 480), polish = polish_only.pixel(270, 480);
    ASSERT_FALSE(near(covering, polish)) << "the covering hides the polish";

    // Rows 24 pixels apart from below the nail to above it, each rubbed across and beyond it.
    std::optional<Image> during;
    bool down = false;
    int row = 0;
    for (float y = 298; y <= 670; y += 24, ++row) {
        for (int i = 0; i <= 13; ++i) {
            float x = row % 2 == 0 ? 140.0f + 20.0f * static_cast<float>(i) : 400.0f - 20.0f * static_cast<float>(i);
            if (!down) press({x, y});
            else move({x, y});
            down = true;
            world->step();
        }
        if (row == 3) during = shot("scratch_demo_during");
    }
    Image after = shot("scratch_demo_after");
    release({270, 670});
    world->step();

    ASSERT_TRUE(during);
    EXPECT_TRUE(near(during->pixel(static_cast<int>(first_row.x), static_cast<int>(first_row.y)),
                     polish_only.pixel(static_cast<int>(first_row.x), static_cast<int>(first_row.y))))
        << "a rubbed row shows the polish";
    EXPECT_TRUE(near(during->pixel(270, 560), before.pixel(270, 560))) << "the covering stays where not rubbed";
    for (Vec2 p : {centre, Vec2{220, 360}, Vec2{320, 600}})
        EXPECT_TRUE(near(after.pixel(static_cast<int>(p.x), static_cast<int>(p.y)),
                         polish_only.pixel(static_cast<int>(p.x), static_cast<int>(p.y))))
            << p.x << "," << p.y;

    ASSERT_FALSE(progress.empty());
    for (size_t i = 1; i < progress.size(); ++i) ASSERT_GE(progress[i], progress[i - 1]) << "frame " << i;
    EXPECT_LT(progress.front(), 0.05f) << "the stroke starts off the nail";
    EXPECT_GT(progress[progress.size() / 2], 0.3f);
    EXPECT_EQ(progress.back(), 1.0f);
    EXPECT_EQ(demo.meter->GetProgress(), 1.0f);
    EXPECT_EQ(completed, 1);
}

// The same nail as a sprite seen by the main camera, set up by ColornailManager: one stroke
// across its middle reveals the polish there.
TEST_F(ScratchDemoTest, SpriteHostRevealsThePolishThroughTheCamera) {
    ScratchDemo demo = load_scratch_demo(*world, ScratchDemoHost::Sprite);
    ASSERT_NE(demo.sprite_surface, nullptr);
    demo.host->set_active(false);
    Image polish_only = shot("scratch_demo_sprite_polish");
    demo.host->set_active(true);
    Image before = shot("scratch_demo_sprite_before");
    ASSERT_FALSE(near(before.pixel(270, 480), polish_only.pixel(270, 480)));
    press({150, 480});
    world->step();
    for (float x = 170; x <= 390; x += 20) {
        move({x, 480});
        world->step();
    }
    Image after = shot("scratch_demo_sprite_after");
    EXPECT_TRUE(near(after.pixel(270, 480), polish_only.pixel(270, 480)));
    EXPECT_TRUE(near(after.pixel(270, 600), before.pixel(270, 600)));
    // The brush's band is 60 % of the canvas's height across its middle: most of the nail, but
    // not its tip nor its cuticle.
    EXPECT_GT(demo.sprite_meter->GetProgress(), 0.5f);
    EXPECT_LT(demo.sprite_meter->GetProgress(), 0.9f);
}

// A player rubs the nail they see and nothing around it: rows 8 pixels apart from the nail's
// left edge to its right one, the edges found where the polish shows on the backdrop. That
// paints the whole visible nail and completes the meter; the empty canvas above the nail
// picture is left alone and is not needed.
TEST_F(ScratchDemoTest, RubbingOnlyTheVisibleNailCompletesIt) {
    ScratchDemo demo = load_scratch_demo(*world);
    ASSERT_NE(demo.meter, nullptr);
    demo.host->set_active(false);
    Image polish_only = shot("scratch_demo_nail_polish");
    demo.polish->set_active(false);
    Image backdrop = shot("scratch_demo_nail_backdrop");
    demo.polish->set_active(true);
    demo.host->set_active(true);
    world->step();

    bool down = false;
    int top = 0;
    for (int y = 300; y <= 660; y += 8) {
        std::vector<int> nail;
        for (int x = 150; x <= 390; ++x)
            if (!near(polish_only.pixel(x, y), backdrop.pixel(x, y), 12)) nail.push_back(x);
        if (nail.empty()) continue;
        top = y;
        for (int x : {nail.front(), nail.back()}) {
            Vec2 p{static_cast<float>(x), static_cast<float>(y)};
            if (!down) press(p);
            else move(p);
            down = true;
            world->step();
        }
    }
    ASSERT_TRUE(down) << "the polish shows on the screen";
    Image after = shot("scratch_demo_nail_after");
    release({270, static_cast<float>(top)});
    world->step();

    EXPECT_LT(top, 570) << "the nail's tip is well below the top of its canvas (y 652)";
    for (Vec2 p : {Vec2{270, 480}, Vec2{200, 400}, Vec2{270, static_cast<float>(top - 4)}})
        EXPECT_TRUE(near(after.pixel(static_cast<int>(p.x), static_cast<int>(p.y)),
                         polish_only.pixel(static_cast<int>(p.x), static_cast<int>(p.y))))
            << "painted at " << p.x << "," << p.y;
    EXPECT_EQ(demo.meter->GetProgress(), 1.0f);
}

}  // namespace
}  // namespace lacq::test
