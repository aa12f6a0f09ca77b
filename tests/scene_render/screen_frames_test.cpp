// Which frames reach the screen. Headless, only the frames someone reads are drawn, while
// every frame still updates and draws its render textures; in a window only a frame whose
// picture changed is drawn. Whatever is drawn is the picture drawing every frame gives.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/frame_signature.h"
#include "engine/render/graphics_device.h"
#include "engine/render/render_system.h"
#include "engine/render/render_texture.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "tests/support/frame_keeper.h"
#include "tests/support/host_fixture.h"
#include "tests/support/temp_dir.h"

namespace lacq {
namespace {

std::shared_ptr<Texture> solid(Color32 c, int w = 4, int h = 4) {
    std::vector<uint8_t> px;
    for (int i = 0; i < w * h; ++i) px.insert(px.end(), {c.r, c.g, c.b, c.a});
    return Texture::from_pixels(w, h, px);
}

// Counts its camera's renders and clears the camera's target to the next colour each time.
struct Repaint : Behaviour {
    int renders = 0;
    bool repaint = true;
    void on_post_render() override {
        ++renders;
        if (repaint)
            world().system<RenderSystem>()->device().targets().clear(
                {static_cast<float>(renders % 2), 0.5f, 0, 1});
    }
};

// A scene with something of every kind on a 64x32 screen (the picture all of it): a camera with a sprite, a render
// texture drawn by a camera of its own and shown by a sprite, an overlay canvas with an image
// and a text.
class ScreenFramesTest : public test::HostTest {
protected:
    static void SetUpTestSuite() { open_host(64, 32, {}); }  // the picture is the whole screen
    void SetUp() override {
        HostTest::SetUp();
        keeper.render = &render();
        keeper.ask = false;
        world->add_system(keeper);
        world->application().set_persistent_data_path(dir.path().string());
        world->application().set_screen_size(64, 32);

        SceneObject& cam = world->create("Cam");
        Camera& c = cam.add<Camera>();
        c.orthographic_size = 16;
        c.background_color = {0.1f, 0.1f, 0.3f, 1};
        screen_camera = &c;

        sprite = &world->create("Sprite");
        auto& r = sprite->add<SpriteRenderer>();
        r.sprite.texture = solid({0, 255, 0, 255}, 8, 8);
        r.sprite.rect = {0, 0, 8, 8};
        r.sprite.pixels_per_unit = 1;
        sprite->transform().set_local_position({-16, 0, 0});
        sprite_renderer = &r;

        target = RenderTexture::create(4, 4);
        SceneObject& painter = world->create("Painter");
        Camera& pc = painter.add<Camera>();
        pc.depth = -1;
        pc.culling_mask = 0;
        pc.clear_flags = CameraClearFlags::Nothing;
        pc.set_target_texture(target);
        repaint = &painter.add<Repaint>();
        repaint->repaint = false;
        SceneObject& shown = world->create("Shown");
        auto& sr = shown.add<SpriteRenderer>();
        sr.sprite.texture = target;
        sr.sprite.rect = {0, 0, 4, 4};
        sr.sprite.pixels_per_unit = 1;
        shown.transform().set_local_position({16, 0, 0});

        SceneObject& canvas = world->create("Canvas");
        canvas.add<ui::RectTransform>();
        canvas.add<ui::Canvas>().reference_resolution = {64, 32};
        SceneObject& corner = world->create("Corner", &canvas);
        corner.add<ui::RectTransform>().set_fixed({0, 1}, {16, 8}, {}, {0, 1});
        image = &corner.add<ui::Image>();
        image->color = {1, 1, 0, 1};
        SceneObject& label = world->create("Label", &canvas);
        label.add<ui::RectTransform>().set_stretch();
        text = &label.add<ui::Text>();
        text->set_text("I");
        text->font_size = 12;
    }
    void TearDown() override {
        render().set_screen_frames(ScreenFrames::WhenRead);
        HostTest::TearDown();
    }

    // One frame; whether it reached the screen.
    bool step_drawn() {
        uint64_t before = render().frames_drawn();
        world->step();
        EXPECT_EQ(render().frames_drawn() - before, render().screen_drawn() ? 1u : 0u);
        return render().screen_drawn();
    }
    // The picture of the scene as it stands, drawn as when every frame is drawn.
    Image drawn_every_frame() {
        ScreenFrames was = render().screen_frames();
        render().set_screen_frames(ScreenFrames::Always);
        world->step();
        render().set_screen_frames(was);
        return keeper.frame;
    }
    static bool same(const Image& a, const Image& b) {
        return a.width() == b.width() && a.height() == b.height() && a.pixels() == b.pixels();
    }

    test::TempDir dir;
    test::FrameKeeper keeper;
    Camera* screen_camera = nullptr;
    SceneObject* sprite = nullptr;
    SpriteRenderer* sprite_renderer = nullptr;
    std::shared_ptr<RenderTexture> target;
    Repaint* repaint = nullptr;
    ui::Image* image = nullptr;
    ui::Text* text = nullptr;
};

TEST_F(ScreenFramesTest, HeadlessFramesNobodyReadsAreUpdatedButNotDrawn) {
    ASSERT_EQ(render().screen_frames(), ScreenFrames::WhenRead) << "a headless display starts so";
    repaint->repaint = true;
    world->step();
    uint64_t version = target->version();
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(step_drawn()) << "frame " << i;
    EXPECT_EQ(repaint->renders, 6) << "render-texture cameras and their hooks run every frame";
    EXPECT_NE(target->version(), version) << "and draw into their targets";

    // Read: asked for before the frame renders, or by a screenshot; drawn as every frame is.
    repaint->repaint = false;
    render().draw_this_frame();
    EXPECT_TRUE(step_drawn());
    Image asked = keeper.frame;
    EXPECT_FALSE(step_drawn()) << "one frame asked for, one drawn";
    render().capture_screenshot("shot.png");
    EXPECT_TRUE(step_drawn());
    EXPECT_EQ(render().last_screenshot(), dir.file("shot.png"));
    Image shot = keeper.frame;
    Image every = drawn_every_frame();
    EXPECT_TRUE(same(asked, every));
    EXPECT_TRUE(same(shot, every));
    EXPECT_EQ(every.pixel(16, 16), (Color32{0, 255, 0, 255})) << "the sprite is there";
}

TEST_F(ScreenFramesTest, AScreenshotAskedForAfterAFrameRenderedTakesTheNextFrame) {
    struct LateShot : Behaviour {
        Routine run() {
            co_await WaitForEndOfFrame{};
            world().system<RenderSystem>()->capture_screenshot("late.png");
        }
        void start() override { start_routine(run()); }
    };
    world->create("Late").add<LateShot>();
    world->step();
    world->step();  // the first frame of a host is drawn, so take one past it
    EXPECT_EQ(render().last_screenshot(), dir.file("late.png"));
    EXPECT_TRUE(same(keeper.frame, drawn_every_frame()));
}

// In a window, a still picture is drawn once; each kind of change draws the next frame again,
// and that frame is the picture drawing every frame gives.
TEST_F(ScreenFramesTest, AWindowDrawsAFrameOnlyWhenItsPictureChanges) {
    render().set_screen_frames(ScreenFrames::WhenChanged);
    render().draw_this_frame();
    EXPECT_TRUE(step_drawn());
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(step_drawn()) << "a still picture, frame " << i;

    struct Change {
        const char* what;
        std::function<void()> make;
    };
    const Change changes[] = {
        {"a transform", [&] { sprite->transform().set_local_position({-15, 1, 0}); }},
        {"a renderer's colour", [&] { sprite_renderer->color = {1, 0, 0, 1}; }},
        {"a sprite's texture", [&] { sprite_renderer->sprite.texture = solid({0, 0, 255, 255}, 8, 8); }},
        {"a widget's colour", [&] { image->color = {0, 1, 1, 1}; }},
        {"a widget hidden", [&] { image->object().set_active(false); }},
        {"a text", [&] { text->set_text("II"); }},
        {"a camera's background", [&] { screen_camera->background_color = {0.3f, 0.1f, 0.1f, 1}; }},
        {"a render texture drawn into", [&] { repaint->repaint = true; }},
        {"the screen's picture lost", [&] { display().invalidate(); }},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        c.make();
        repaint->renders = 0;
        EXPECT_TRUE(step_drawn());
        Image changed = keeper.frame;
        repaint->repaint = false;
        EXPECT_FALSE(step_drawn()) << "still again";
        EXPECT_EQ(repaint->renders, 2) << "the render-texture camera's hook ran once a frame";
        EXPECT_TRUE(same(changed, drawn_every_frame()));
        // A frame drawn unfingerprinted leaves the picture unknown: the next one is drawn.
        EXPECT_TRUE(step_drawn());
    }
}

TEST_F(ScreenFramesTest, AWindowDrawsEveryFrameWhenAScreenCamerasHookMayDraw) {
    render().set_screen_frames(ScreenFrames::WhenChanged);
    auto& hook = screen_camera->object().add<Repaint>();
    hook.repaint = false;
    world->step();
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(step_drawn()) << "frame " << i;
    EXPECT_EQ(hook.renders, 4);
    hook.set_enabled(false);
    world->step();
    EXPECT_FALSE(step_drawn()) << "without the hook, a still picture again";
}

// The frame at whose end another scene is loaded is replaced at once by the new scene's first
// frame: in every mode it is drawn only when read, while its render textures are drawn.
TEST_F(ScreenFramesTest, AFrameAtWhoseEndAnotherSceneLoadsIsDrawnOnlyWhenRead) {
    struct Counted : Behaviour {
        int* renders = nullptr;
        void on_post_render() override { ++*renders; }
    };
    int renders = 0;
    world->register_scene(7, "again", [&renders](World& w) {
        w.create("Cam").add<Camera>().background_color = {0.3f, 0.1f, 0.1f, 1};
        SceneObject& painter = w.create("Painter");
        Camera& pc = painter.add<Camera>();
        pc.depth = -1;
        pc.culling_mask = 0;
        pc.set_target_texture(RenderTexture::create(4, 4));
        painter.add<Counted>().renders = &renders;
    });
    world->load_scene_now(7);
    world->step();
    const ScreenFrames modes[] = {ScreenFrames::Always, ScreenFrames::WhenChanged, ScreenFrames::WhenRead};
    for (ScreenFrames mode : modes) {
        SCOPED_TRACE(static_cast<int>(mode));
        render().set_screen_frames(mode);
        render().draw_this_frame();
        EXPECT_TRUE(step_drawn());
        world->load_scene(7);
        renders = 0;
        EXPECT_FALSE(step_drawn()) << "replaced by the next frame";
        EXPECT_EQ(renders, 1) << "its render textures are drawn";
        if (mode == ScreenFrames::WhenRead) render().draw_this_frame();
        EXPECT_TRUE(step_drawn()) << "the new scene's first frame";
        world->load_scene(7);
        render().capture_screenshot("replaced.png");
        EXPECT_TRUE(step_drawn()) << "read, it is drawn";
        EXPECT_EQ(render().last_screenshot(), dir.file("replaced.png"));
        world->step();
    }
}

TEST(FrameSignatureTest, TwoFramesDifferWhereTheirPartsDiffer) {
    auto frame = [](std::vector<FrameSignature::Part> parts, int width = 64) {
        FrameSignature f;
        f.clear(width, 32);
        for (const auto& p : parts) f.add(p.fingerprint, p.box);
        return f;
    };
    auto same_box = [](PixelBox a, PixelBox b) {
        return a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 && a.y1 == b.y1;
    };
    const PixelBox left{0, 0, 10, 10}, moved{2, 4, 12, 14}, right{40, 0, 50, 8}, whole{0, 0, 64, 32};
    FrameSignature before = frame({{1, whole}, {2, left}, {3, right}});
    struct Case {
        const char* what;
        FrameSignature now;
        PixelBox expected;
    };
    const Case cases[] = {
        {"the same parts", frame({{1, whole}, {2, left}, {3, right}}), {}},
        {"a part moved: where it was and where it is", frame({{1, whole}, {2, moved}, {3, right}}), {0, 0, 12, 14}},
        {"a part redrawn in place", frame({{1, whole}, {2, left}, {4, right}}), right},
        {"a part more", frame({{1, whole}, {2, left}, {3, right}, {5, left}}), whole},
        {"another screen size", frame({{1, {0, 0, 65, 32}}, {2, left}, {3, right}}, 65), {0, 0, 65, 32}},
    };
    for (const Case& c : cases) {
        PixelBox d = FrameSignature::difference(before, c.now);
        EXPECT_TRUE(d.empty() ? c.expected.empty() : same_box(d, c.expected)) << c.what;
    }
}

}  // namespace
}  // namespace lacq
