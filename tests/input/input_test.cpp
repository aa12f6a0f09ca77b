// Touch phases and pointer edges as the game sees them frame by frame, fed from SDL events.
#include <gtest/gtest.h>

#include <vector>

#include "engine/input/input.h"
#include "engine/input/sdl_input.h"

namespace lacq {
namespace {

SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

SDL_Event mouse(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = x;
        e.motion.y = y;
    } else {
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
    }
    return e;
}

struct InputTest : ::testing::Test {
    Input input;
    void SetUp() override { input.set_picture(PictureFrame::fit(100, 200)); }
    void feed(const SDL_Event& e) { feed_sdl_event(input, e, 100, 200); }
    std::vector<TouchPhase> phases() {
        std::vector<TouchPhase> out;
        for (auto& t : input.touches()) out.push_back(t.phase);
        return out;
    }
};

TEST_F(InputTest, TouchReportsOnePhasePerFrameAndNoTapIsLost) {
    using P = TouchPhase;
    feed(finger(SDL_FINGERDOWN, 7, 0.5f, 0.25f));
    input.apply_events();
    EXPECT_TRUE(input.touch_in_use());
    ASSERT_EQ(phases(), (std::vector<P>{P::Began}));
    EXPECT_EQ(input.touches()[0].position, (Vec2{50, 150})) << "screen points start at the lower left";

    input.apply_events();
    EXPECT_EQ(phases(), (std::vector<P>{P::Stationary}));

    feed(finger(SDL_FINGERMOTION, 7, 0.6f, 0.25f));
    feed(finger(SDL_FINGERDOWN, 8, 0.1f, 0.1f));
    input.apply_events();
    EXPECT_EQ(phases(), (std::vector<P>{P::Moved, P::Began}));
    EXPECT_FLOAT_EQ(input.touches()[0].delta.x, 10);

    // A second finger that goes down and up between two frames still begins, then ends.
    feed(finger(SDL_FINGERUP, 7, 0.6f, 0.25f));
    input.apply_events();
    EXPECT_EQ(phases(), (std::vector<P>{P::Ended, P::Stationary}));
    input.apply_events();
    EXPECT_EQ(phases(), (std::vector<P>{P::Stationary}));

    feed(finger(SDL_FINGERDOWN, 9, 0.3f, 0.3f));
    feed(finger(SDL_FINGERUP, 9, 0.3f, 0.3f));
    input.apply_events();
    EXPECT_EQ(phases(), (std::vector<P>{P::Stationary, P::Began}));
    input.apply_events();
    EXPECT_EQ(phases(), (std::vector<P>{P::Stationary, P::Ended}));
    input.touch_cancel(8);
    input.apply_events();
    EXPECT_EQ(phases(), (std::vector<P>{P::Canceled}));
    input.apply_events();
    EXPECT_TRUE(input.touches().empty());
}

TEST_F(InputTest, PointerPressAndReleaseAreSeparateFramesEvenForAQuickClick) {
    feed(mouse(SDL_MOUSEBUTTONDOWN, 10, 20));
    feed(mouse(SDL_MOUSEBUTTONUP, 10, 20));
    input.apply_events();
    EXPECT_TRUE(input.pointer_pressed());
    EXPECT_TRUE(input.pointer_held());
    EXPECT_FALSE(input.pointer_released());
    EXPECT_EQ(input.pointer_position(), (Vec2{10, 180}));
    input.apply_events();
    EXPECT_FALSE(input.pointer_pressed());
    EXPECT_FALSE(input.pointer_held());
    EXPECT_TRUE(input.pointer_released());
    input.apply_events();
    EXPECT_FALSE(input.pointer_released());
    EXPECT_FALSE(input.touch_in_use()) << "a mouse alone is no touch";
}

// A desktop with a touch screen and a mouse: touches are in use only while a finger is down,
// so the mouse is read before a touch and after one, and the pointer is fed all along.
TEST_F(InputTest, TouchIsInUseOnlyWhileAFingerIsDownSoTheMouseIsReadBeforeAndAfter) {
    feed(mouse(SDL_MOUSEBUTTONDOWN, 10, 20));
    input.apply_events();
    EXPECT_FALSE(input.touch_in_use());
    EXPECT_TRUE(input.pointer_pressed());

    feed(mouse(SDL_MOUSEBUTTONUP, 10, 20));
    feed(finger(SDL_FINGERDOWN, 7, 0.5f, 0.5f));
    input.apply_events();
    EXPECT_TRUE(input.touch_in_use());
    EXPECT_TRUE(input.pointer_released()) << "the pointer is fed while a finger is down";
    feed(finger(SDL_FINGERUP, 7, 0.5f, 0.5f));
    input.apply_events();
    EXPECT_TRUE(input.touch_in_use()) << "in the frame that reports the end";

    feed(mouse(SDL_MOUSEBUTTONDOWN, 30, 40));
    input.apply_events();
    EXPECT_FALSE(input.touch_in_use()) << "the mouse after a touch";
    EXPECT_TRUE(input.pointer_pressed());
    EXPECT_EQ(input.pointer_position(), (Vec2{30, 160}));
}

TEST_F(InputTest, MouseEventsMadeFromTouchesAreNotAlsoPointerEvents) {
    SDL_Event e = mouse(SDL_MOUSEBUTTONDOWN, 5, 5);
    e.button.which = SDL_TOUCH_MOUSEID;
    EXPECT_FALSE(feed_sdl_event(input, e, 100, 200));
    input.apply_events();
    EXPECT_FALSE(input.pointer_pressed());
}

// Points are read in the picture of the frame they are applied in: a resize under a held
// button or finger keeps them on the same window point, now in the new picture, and a finger
// that did not move reports no movement.
TEST_F(InputTest, AResizeMapsHeldPointsIntoTheNewPictureWithoutMovingThem) {
    input.set_picture(PictureFrame::fit(540, 960, {9, 16}));
    feed(mouse(SDL_MOUSEBUTTONDOWN, 300, 400));
    feed(finger(SDL_FINGERDOWN, 3, 0.5f, 0.5f));  // window (50, 100): the feed's 100x200 window
    input.apply_events();
    EXPECT_EQ(input.pointer_position(), (Vec2{300, 560}));

    // Wider: the same window points, 130 px into a pillarboxed picture.
    input.set_picture(PictureFrame::fit(800, 960, {9, 16}));
    input.apply_events();
    EXPECT_TRUE(input.pointer_held());
    EXPECT_FALSE(input.pointer_pressed()) << "a resize is no new press";
    EXPECT_EQ(input.pointer_position(), (Vec2{170, 560}));
    ASSERT_EQ(input.touch_count(), 1);
    EXPECT_EQ(input.touches()[0].phase, TouchPhase::Stationary);
    EXPECT_EQ(input.touches()[0].delta, (Vec2{}));
    EXPECT_EQ(input.touches()[0].position, (Vec2{-80, 860}));

    // Events queued before a resize is applied are read in the new picture too.
    feed(mouse(SDL_MOUSEMOTION, 400, 480));
    input.set_picture(PictureFrame::fit(540, 960, {9, 16}));
    input.apply_events();
    EXPECT_EQ(input.pointer_position(), (Vec2{400, 480}));
}

}  // namespace
}  // namespace lacq
