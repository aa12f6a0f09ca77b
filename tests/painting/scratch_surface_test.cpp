// The scratch surface on real GL: which points become stamps, read back from the mask.
#include <gtest/gtest.h>

#include "engine/render/renderer.h"
#include "game/painting/ColornailManager.h"
#include "game/painting/nailScratch.h"
#include "tests/painting/painting_fixture.h"

namespace lacq::test {
namespace {

using game::Tintaro;

class ScratchSurfaceTest : public PaintingTest {};

TEST_F(ScratchSurfaceTest, FirstMaskIsCleanAndSizedByQuality) {
    struct Case {
        Tintaro::Quality quality;
        int width, height;
    };
    for (Case c : {Case{Tintaro::High, 63, 41}, Case{Tintaro::Medium, 31, 20}, Case{Tintaro::Low, 15, 10}}) {
        fresh();
        Scene s = build_scene({.size = {63, 41}, .quality = c.quality});
        world->step();
        ASSERT_TRUE(s.surface->renderTexture);
        EXPECT_EQ(s.surface->renderTexture->width(), c.width);
        EXPECT_EQ(s.surface->renderTexture->height(), c.height);
        EXPECT_EQ(stamped_count(read(s.surface->renderTexture)), 0);
        EXPECT_EQ(s.surface->thisCamera->target_texture(), s.surface->renderTexture);
        EXPECT_EQ(s.manager->scratchSurfaceMaterial->texture("_MaskTex"), s.surface->renderTexture);
        EXPECT_EQ(s.manager->progressMaterial->texture("_MainTex"), s.surface->renderTexture);
    }
}

// The third point of a stroke is joined to the first, the fifth to the third: hole at P1,
// P1-P2, P3-P1, P3-P4, P5-P3. The points are spread so each segment lands somewhere no other
// pairing would stamp.
TEST_F(ScratchSurfaceTest, PointsPairUpAsHoleThenAlternatingEnds) {
    Scene s = build_scene({.size = {128, 128}});
    world->step();
    const Vec2 p1{20, 20}, p2{100, 20}, p3{100, 100}, p4{20, 100}, p5{20, 60};
    struct Frame {
        Vec2 point;
        Vec2 start, end;
        Vec2 newly_stamped;  // on this frame's segment only
        Vec2 never_stamped;  // on the segment a wrong pairing would draw
    };
    const Frame frames[] = {
        {p1, p1, p1, p1, {60, 20}},
        {p2, p1, p2, {60, 20}, {60, 60}},
        {p3, p3, p1, {60, 60}, {100, 60}},
        {p4, p3, p4, {60, 100}, {20, 80}},
        {p5, p5, p3, {60, 80}, {20, 80}},
    };
    bool first = true;
    for (const Frame& f : frames) {
        if (first) press(at(f.point));
        else move(at(f.point));
        first = false;
        Image before = read(s.surface->renderTexture);
        world->step();
        Image after = read(s.surface->renderTexture);
        EXPECT_EQ(s.surface->eraseStartPosition, f.start) << "point " << f.point.x << "," << f.point.y;
        EXPECT_EQ(s.surface->eraseEndPosition, f.end) << "point " << f.point.x << "," << f.point.y;
        int nx = static_cast<int>(f.newly_stamped.x), ny = static_cast<int>(f.newly_stamped.y);
        EXPECT_FALSE(stamped_near(before, nx, ny)) << "probe " << nx << "," << ny << " stamped too early";
        EXPECT_TRUE(stamped_near(after, nx, ny)) << "probe " << nx << "," << ny << " not stamped";
        EXPECT_FALSE(stamped_near(after, static_cast<int>(f.never_stamped.x), static_cast<int>(f.never_stamped.y)))
            << "a wrong pairing stamped " << f.never_stamped.x << "," << f.never_stamped.y;
    }
}

// Medium quality: stamps every q = 2 image units, mask texels of 2 units. The square brush
// of 2 units then covers exactly the mask texel whose centre it is stamped on.
TEST_F(ScratchSurfaceTest, SegmentStampsIntDOverQFromTheStartAndNotItsEnd) {
    Scene s = build_scene({.size = {64, 64}, .quality = Tintaro::Medium});
    world->step();
    // 7.9 units: n = 7 / 2 = 3 stamps at x = 1, 3.63, 6.27 (mask x 0.5, 1.82, 3.13), so texels
    // 0, 1 and 3 of row 0; the end at 8.9 (texel 4) is not stamped, nor the gap at texel 2.
    press(at({1, 1}));
    world->step();
    move(at({8.9f, 1}));
    world->step();
    Image mask = read(s.surface->renderTexture);
    EXPECT_TRUE(stamped(mask, 0, 0));
    EXPECT_TRUE(stamped(mask, 1, 0));
    EXPECT_FALSE(stamped(mask, 2, 0));
    EXPECT_TRUE(stamped(mask, 3, 0));
    EXPECT_FALSE(stamped(mask, 4, 0)) << "the end point is not stamped";
    EXPECT_EQ(stamped_count(mask), 3);
}

TEST_F(ScratchSurfaceTest, SegmentShorterThanQStampsNothing) {
    Scene s = build_scene({.size = {64, 64}, .quality = Tintaro::Medium});
    world->step();
    // Hole at P1 (texel 0,0), P1-P2 along row 0, then P3-P1 of 1.9 units: n = 1 / 2 = 0. A
    // stamp at P3 would land on texel (0, 1).
    press(at({1, 1}));
    world->step();
    move(at({21, 1}));
    world->step();
    Image before = read(s.surface->renderTexture);
    move(at({1, 2.9f}));
    world->step();
    Image after = read(s.surface->renderTexture);
    EXPECT_FALSE(stamped(after, 0, 1));
    EXPECT_EQ(before.pixels(), after.pixels());
    EXPECT_TRUE(s.surface->IsScratching());
}

TEST_F(ScratchSurfaceTest, PointerClickStampsAHoleButATouchTapStampsNothing) {
    {
        Scene s = build_scene({});
        world->step();
        press(at({10, 10}));
        release(at({10, 10}));
        world->step();
        EXPECT_TRUE(stamped(read(s.surface->renderTexture), 10, 10)) << "a click stamps in the frame of its press";
        world->step();
        EXPECT_FALSE(s.surface->IsScratching());
    }
    fresh();
    Scene s = build_scene({});
    world->step();
    finger_down(7, at({10, 10}));
    finger_up(7, at({10, 10}));
    world->run_frames(3);  // Began, then Ended: no moved or stationary report
    EXPECT_EQ(stamped_count(read(s.surface->renderTexture)), 0);
    EXPECT_EQ(s.surface->fingerId, -1);
    EXPECT_FALSE(s.surface->IsScratching());
}

TEST_F(ScratchSurfaceTest, SecondFingerIsIgnoredAndNotTakenUpWhenTheFirstLifts) {
    Scene s = build_scene({.size = {128, 128}});
    world->step();
    finger_down(1, at({10, 10}));
    world->step();
    finger_down(2, at({60, 60}));
    world->step();  // finger 1 stationary: hole at (10, 10); finger 2 ignored
    EXPECT_EQ(s.surface->fingerId, 1);
    finger_move(2, at({80, 60}));
    world->step();
    finger_up(1, at({10, 10}));
    world->step();
    EXPECT_EQ(s.surface->fingerId, -1);
    finger_move(2, at({100, 100}));
    world->step();
    finger_move(2, at({110, 20}));
    world->step();
    EXPECT_EQ(s.surface->fingerId, -1) << "a finger already down is not taken up";
    Image mask = read(s.surface->renderTexture);
    EXPECT_TRUE(stamped(mask, 10, 10));
    for (Vec2 p : {Vec2{60, 60}, Vec2{80, 60}, Vec2{100, 100}, Vec2{110, 20}, Vec2{105, 60}})
        EXPECT_FALSE(stamped_near(mask, static_cast<int>(p.x), static_cast<int>(p.y))) << p.x << "," << p.y;
    // Only a touch that begins afresh starts a new stroke.
    finger_down(3, at({40, 100}));
    world->run_frames(2);
    EXPECT_EQ(s.surface->fingerId, 3);
    EXPECT_TRUE(stamped(read(s.surface->renderTexture), 40, 100));
}

// SDL's finger ids are 64 bits: one whose low half reads as -1 is a finger like any other, and
// one that shares only that low half with the stroke's finger is another finger.
TEST_F(ScratchSurfaceTest, FingerIdsAreKeptWholeAllSixtyFourBits) {
    const int64_t first = (int64_t{1} << 32) | 0xFFFFFFFF;
    const int64_t other = (int64_t{2} << 32) | 0xFFFFFFFF;
    Scene s = build_scene({.size = {128, 128}});
    world->step();
    finger_down(first, at({10, 10}));
    world->step();
    EXPECT_EQ(s.surface->fingerId, first);
    finger_down(other, at({60, 60}));
    world->step();  // the first finger held still: a hole at (10, 10)
    finger_move(other, at({100, 60}));
    world->step();
    EXPECT_EQ(s.surface->fingerId, first);
    finger_up(first, at({10, 10}));
    world->step();
    EXPECT_EQ(s.surface->fingerId, -1);
    Image mask = read(s.surface->renderTexture);
    EXPECT_TRUE(stamped(mask, 10, 10));
    for (Vec2 p : {Vec2{60, 60}, Vec2{80, 60}, Vec2{100, 60}})
        EXPECT_FALSE(stamped_near(mask, static_cast<int>(p.x), static_cast<int>(p.y))) << p.x << "," << p.y;
}

// A desktop with a touch screen and a mouse: the surface follows whichever is used, in
// either order.
TEST_F(ScratchSurfaceTest, MouseAndFingerBothScratchInEitherOrder) {
    for (bool finger_first : {true, false}) {
        SCOPED_TRACE(finger_first ? "finger, then mouse" : "mouse, then finger");
        fresh();
        Scene s = build_scene({.size = {128, 128}});
        world->step();
        auto rub_with_finger = [&] {
            finger_down(5, at({20, 20}));
            world->run_frames(2);  // Began, then held still: a hole at (20, 20)
            finger_move(5, at({20, 40}));
            world->step();
            finger_up(5, at({20, 40}));
            world->run_frames(2);
        };
        auto rub_with_mouse = [&] {
            press(at({100, 20}));
            world->step();
            move(at({100, 40}));
            world->step();
            release(at({100, 40}));
            world->run_frames(2);
        };
        if (finger_first) {
            rub_with_finger();
            rub_with_mouse();
        } else {
            rub_with_mouse();
            rub_with_finger();
        }
        Image mask = read(s.surface->renderTexture);
        EXPECT_TRUE(stamped_near(mask, 20, 30)) << "the finger's stroke";
        EXPECT_TRUE(stamped_near(mask, 100, 30)) << "the mouse's stroke";
        EXPECT_FALSE(stamped_near(mask, 60, 30)) << "the two strokes are not joined";
        EXPECT_EQ(s.surface->fingerId, -1);
        EXPECT_FALSE(s.surface->IsScratching());
    }
}

TEST_F(ScratchSurfaceTest, FingerHeldStillStampsEveryFrame) {
    Scene s = build_scene({});
    world->step();
    finger_down(1, at({30, 30}));
    world->run_frames(2);
    for (int frame = 0; frame < 3; ++frame) {
        clear(s.surface->renderTexture);
        world->step();
        Image mask = read(s.surface->renderTexture);
        EXPECT_TRUE(stamped(mask, 30, 30)) << "frame " << frame;
        EXPECT_EQ(stamped_count(mask), 4) << "one 2 x 2 hole, frame " << frame;
    }
}

TEST_F(ScratchSurfaceTest, ClosedGateTracksTheStrokeAndOpeningItStampsFromTheNextFrame) {
    Scene s = build_scene({.size = {128, 128}, .gate = false});
    world->step();
    press(at({20, 20}));
    world->step();
    move(at({100, 20}));
    world->step();
    move(at({100, 100}));
    world->step();
    EXPECT_TRUE(s.surface->IsScratching()) << "strokes are tracked while the gate is shut";
    EXPECT_EQ(stamped_count(read(s.surface->renderTexture)), 0);

    s.manager->scratchAllow = true;
    move(at({20, 100}));
    world->step();  // segment P3-P4 along y = 100
    Image mask = read(s.surface->renderTexture);
    EXPECT_TRUE(stamped_near(mask, 60, 100));
    EXPECT_FALSE(stamped_near(mask, 60, 20)) << "earlier segments are not drawn after the fact";
    EXPECT_FALSE(stamped_near(mask, 60, 60));
}

TEST_F(ScratchSurfaceTest, NewStrokeHidesTheRubHintAndPointingHandShowsTheHandHint) {
    Scene s = build_scene({});
    SceneObject& rub = world->create("rub hint");
    SceneObject& hand = world->create("hand hint");
    hand.set_active(false);
    s.manager->handPointingPuttingNailpolish = &rub;
    s.manager->handPointingOnHandButton = &hand;
    world->step();
    EXPECT_TRUE(rub.active_self());
    press(at({10, 10}));
    world->step();
    EXPECT_FALSE(rub.active_self());
    s.surface->PointingHand();
    EXPECT_TRUE(hand.active_self());
}

// An overlay canvas's world space is the screen: the camera is not used even when it looks
// elsewhere. A sprite host goes through the camera. Both map the same screen pixel onto the
// same image point of a surface scaled to half size.
TEST_F(ScratchSurfaceTest, ScreenPointsMapIntoImageUnitsOnOverlayAndCameraHosts) {
    // Overlay: reference layout twice the screen, so the canvas is at scale 0.5; a 128-unit
    // host shows as 64 pixels with its lower-left corner at kOrigin.
    {
        Scene s;
        world->build([&] {
            SceneObject& cam = world->create("MainCamera");
            s.main_camera = &cam.add<Camera>();
            cam.transform().set_local_position({5000, -3000, 0});
            SceneObject& canvas = world->create("Canvas");
            canvas.add<ui::RectTransform>();
            canvas.add<ui::Canvas>().reference_resolution = {kWidth * 2, kHeight * 2};
            SceneObject& host = world->create("ImageCard", &canvas);
            host.add<ui::RectTransform>().set_fixed({0, 0}, {128, 128}, kOrigin * 2 + Vec2{64, 64});
            host.add<ui::Image>();
            canvas.get<ui::Canvas>()->fit_to_screen(kWidth, kHeight);
            SceneObject& surface = world->create("Surface");
            Camera& c = surface.add<Camera>();
            c.clear_flags = CameraClearFlags::Nothing;
            c.culling_mask = 0;
            s.surface = &surface.add<Tintaro>();
            s.surface->RenderTextureQuality = Tintaro::High;
            s.manager = &world->create("Tintaro").add<game::TintaroManager>();
            s.manager->MainCamera = s.main_camera;
            s.manager->Card = s.surface;
            s.manager->ImageCard = s.manager->tutorialImageCard = &host;
            s.manager->EraseTexture = square_brush(2);
            s.manager->MaskShader = shaders().get("mask");
            s.manager->BrushShader = shaders().get("brush");
            s.manager->MaskProgressShader = shaders().get("progress");
            s.manager->scratchAllow = true;
        });
        world->step();
        EXPECT_TRUE(s.surface->isCanvasOverlay);
        press(kOrigin + Vec2{16, 8});
        world->step();
        EXPECT_EQ(s.surface->erasePosition, (Vec2{32, 16}));
        EXPECT_TRUE(stamped(read(s.surface->renderTexture), 32, 16));
    }
    fresh();
    // Camera: a 200 × 320 texel sprite at 100 texels a unit, scaled by 0.5 and placed with
    // its centre at world (30, 40); the camera shows one world unit per pixel.
    game::nailScratch* surface = nullptr;
    world->build([&] {
        SceneObject& cam = world->create("MainCamera");
        Camera& main = cam.add<Camera>();
        main.orthographic_size = kHeight / 2.0f;
        cam.transform().set_local_position({10, 20, 0});
        SceneObject& card = world->create("SpriteCard");
        card.add<SpriteRenderer>();
        card.transform().set_local_position({30, 40, 0});
        card.transform().set_local_scale({50, 50, 1});
        SceneObject& host = world->create("Surface");
        Camera& c = host.add<Camera>();
        c.clear_flags = CameraClearFlags::Nothing;
        c.culling_mask = 0;
        surface = &host.add<game::nailScratch>();
        surface->RenderTextureQuality = Tintaro::High;
        auto& manager = world->create("Colornail").add<game::ColornailManager>();
        manager.MainCamera = &main;
        manager.RenderType = game::ColornailManager::SpriteSurface;
        manager.ScratchSurfaceSprite = sprites().get("nail/nail0");
        manager.SpriteCard = &card;
        manager.Card = surface;
        manager.EraseTexture = square_brush(2);
        manager.MaskShader = shaders().get("mask");
        manager.BrushShader = shaders().get("brush");
        manager.MaskProgressShader = shaders().get("progress");
    });
    world->step();
    EXPECT_FALSE(surface->isCanvasOverlay);
    EXPECT_EQ(surface->imageSize, (Vec2{200, 320}));
    // The sprite spans world x -20..80, y -40..120; the camera's centre (10, 20) is the
    // screen's centre. Image point (50, 64) is world (-20 + 25, -40 + 32).
    Vec2 screen{kWidth / 2.0f + (5 - 10), kHeight / 2.0f + (-8 - 20)};
    press(screen);
    world->step();
    EXPECT_NEAR(surface->erasePosition.x, 50, 1e-3);
    EXPECT_NEAR(surface->erasePosition.y, 64, 1e-3);
    EXPECT_TRUE(stamped(read(surface->renderTexture), 50, 64));
}

// The window is resized under a held button: the picture, and the host on its overlay canvas,
// shrink to half. The stroke goes on under the pointer at the new scale, and is not joined
// across the resize to where it was.
TEST_F(ScratchSurfaceTest, AResizeMidStrokeKeepsTheStrokeUnderThePointer) {
    Scene s = build_scene({.size = {128, 128}});
    world->step();
    press(at({20, 20}));
    world->step();
    move(at({60, 20}));
    world->step();
    ASSERT_TRUE(stamped_near(read(s.surface->renderTexture), 40, 20));

    struct Restore {
        ~Restore() { display().resize(kWidth, kHeight); }
    } restore;
    // 540 x 480: a 270 x 480 picture at x = 135, half the scale; the host's lower-left corner
    // is at (50, 50) of the picture and an image unit is half a pixel.
    display().resize(kWidth, kHeight / 2);
    auto window_at = [](Vec2 image) {
        Vec2 screen = kOrigin * 0.5f + image * 0.5f;
        return Vec2{135 + screen.x, kHeight / 2.0f - screen.y};
    };
    input->pointer_move(window_at({100, 100}));
    world->step();
    EXPECT_EQ(world->application().screen_width(), 270);
    EXPECT_EQ(s.surface->erasePosition, (Vec2{100, 100}));
    input->pointer_move(window_at({100, 60}));
    world->step();
    EXPECT_EQ(s.surface->erasePosition, (Vec2{100, 60}));
    Image mask = read(s.surface->renderTexture);
    EXPECT_TRUE(stamped_near(mask, 100, 100));
    EXPECT_TRUE(stamped_near(mask, 100, 80));
    // Measured at the old scale the points would land at (82, 82) and (82, 62); joined across
    // the resize the stroke would cross (80, 60).
    EXPECT_FALSE(stamped_near(mask, 82, 72));
    EXPECT_FALSE(stamped_near(mask, 80, 60));
}

TEST_F(ScratchSurfaceTest, MissingCameraOrHostIsLoggedAndLeavesNoMask) {
    {
        size_t first = Log::line_count();
        Scene s = build_scene({.surface_camera = false});
        world->step();
        EXPECT_NE(log_since(first).find("Camera not found!"), std::string::npos);
        EXPECT_EQ(s.surface->renderTexture, nullptr);
        EXPECT_EQ(s.manager->scratchSurfaceMaterial->texture("_MaskTex"), nullptr);
    }
    fresh();
    size_t first = Log::line_count();
    Scene s = build_scene({});
    // A host that is neither a renderer nor a layout element.
    SceneObject& bare = world->create("Bare");
    s.manager->ImageCard = s.manager->tutorialImageCard = &bare;
    s.surface->Surface = &bare.transform();
    world->step();
    EXPECT_NE(log_since(first).find("neither a renderer nor a layout rectangle"), std::string::npos) << log_since(first);
    EXPECT_EQ(s.surface->imageSize, (Vec2{0, 0}));
    EXPECT_EQ(s.surface->scratchBoundsSize, (Vec2{0, 0}));
    EXPECT_EQ(s.surface->renderTexture, nullptr);
}

}  // namespace
}  // namespace lacq::test
