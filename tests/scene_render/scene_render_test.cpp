// The frame as the game renders it: cameras by depth with their after-render hooks, sprite
// renderers, overlay canvases (a kept-alive one across a scene load), screen capture (the screen
// as seen and the game's own frame without platform views), offscreen pictures, GL objects
// released with their scenes, and a picture of another shape than its window.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/display.h"
#include "engine/render/gl.h"
#include "engine/render/gl_handles.h"
#include "engine/render/graphics_device.h"
#include "engine/render/image.h"
#include "engine/render/render_system.h"
#include "engine/render/render_texture.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_renderer.h"
#include "tests/render/gl_fixture.h"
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

// The game's host on a 64x32 offscreen screen, drawn whole (no 9:16 picture in it), a fresh
// world per test with a keeper of frames.
class SceneRenderTest : public test::HostTest {
protected:
    static void SetUpTestSuite() { open_host(64, 32, {}); }
    void SetUp() override {
        HostTest::SetUp();
        keeper.render = &render();
        world->add_system(keeper);
        world->application().set_persistent_data_path(dir.path().string());
    }

    Camera& camera(const std::string& name, float depth, Color clear) {
        SceneObject& o = world->create(name);
        Camera& c = o.add<Camera>();
        c.depth = depth;
        c.background_color = clear;
        c.orthographic_size = 16;  // one world unit a pixel on the 64x32 screen
        return c;
    }
    Color32 screen_pixel(int x, int y) { return keeper.frame.pixel(x, y); }

    test::TempDir dir;
    test::FrameKeeper keeper;
};

// Records, after its camera rendered, which target was active and what colour it held.
struct TargetProbe : Behaviour {
    std::vector<std::string>* order = nullptr;
    std::shared_ptr<RenderTexture> seen;
    Color32 texel;
    void on_post_render() override {
        order->push_back(object().name());
        GraphicsDevice& device = world().system<RenderSystem>()->device();
        seen = device.targets().active().texture;
        texel = device.targets().read_pixels(0, 0, 1, 1).pixel(0, 0);
    }
};

TEST_F(SceneRenderTest, CamerasRenderByDepthAndEachHookSeesItsOwnTarget) {
    std::vector<std::string> order;
    Camera& screen = camera("ScreenCam", 5, {0, 0, 1, 1});
    Camera& mask = camera("MaskCam", -1, {1, 0, 0, 1});
    mask.set_target_texture(RenderTexture::create(4, 4));
    mask.culling_mask = 0;  // hosts after-render work only
    auto& screen_probe = screen.object().add<TargetProbe>();
    auto& mask_probe = mask.object().add<TargetProbe>();
    screen_probe.order = mask_probe.order = &order;
    world->step();

    EXPECT_EQ(order, (std::vector<std::string>{"MaskCam", "ScreenCam"}));
    EXPECT_EQ(mask_probe.seen, mask.target_texture());
    EXPECT_EQ(mask_probe.texel, (Color32{255, 0, 0, 255}));
    EXPECT_EQ(screen_probe.seen, nullptr) << "the screen camera's target is the screen";
    EXPECT_EQ(screen_probe.texel, (Color32{0, 0, 255, 255}));
}

TEST_F(SceneRenderTest, SpriteRendererLandsWhereItsTransformPutsIt) {
    camera("Cam", 0, {0, 0, 0, 1});
    SceneObject& o = world->create("Sprite");
    auto& r = o.add<SpriteRenderer>();
    r.sprite.texture = solid({0, 255, 0, 255}, 8, 8);
    r.sprite.rect = {0, 0, 8, 8};
    r.sprite.pixels_per_unit = 1;
    o.transform().set_local_position({-16, 0, 0});  // centred 16 px left of the screen's centre
    world->step();

    EXPECT_EQ(screen_pixel(16, 16), (Color32{0, 255, 0, 255}));
    EXPECT_EQ(screen_pixel(12, 12), (Color32{0, 255, 0, 255}));
    EXPECT_EQ(screen_pixel(21, 16), (Color32{0, 0, 0, 255}));
    EXPECT_NEAR(r.bounds().size().x, 8, 1e-4);
}

// What a camera draws follows the scene as it changes: layers, sibling order, renderers added
// at run time, activation and destruction. Overlapping opaque squares at the screen's centre:
// the one drawn last is the one seen.
TEST_F(SceneRenderTest, DrawListsFollowLayersHierarchyActivationAndDestruction) {
    Camera& cam = camera("Cam", 0, {0, 0, 0, 1});
    cam.culling_mask = (1u << 0) | (1u << 8);
    auto square = [&](SceneObject& o, Color32 c) {
        auto& r = o.add<SpriteRenderer>();
        r.sprite.texture = solid(c, 8, 8);
        r.sprite.rect = {0, 0, 8, 8};
        r.sprite.pixels_per_unit = 1;
        return &r;
    };
    const Color32 red{255, 0, 0, 255}, green{0, 255, 0, 255}, blue{0, 0, 255, 255}, black{0, 0, 0, 255};
    SceneObject& holder = world->create("Holder");
    SceneObject& a = world->create("A", &holder);
    square(a, red);
    SceneObject& b = world->create("B", &holder);
    b.set_layer(8);
    square(b, green);
    SceneObject& other = world->create("Other");
    other.set_layer(3);  // a layer the camera does not draw
    square(other, blue);
    auto seen = [&] {
        world->step();
        return screen_pixel(32, 16);
    };
    EXPECT_EQ(seen(), green) << "B after A in hierarchy order, across two layers";
    b.transform().set_sibling_index(0);
    EXPECT_EQ(seen(), red) << "B moved before A";
    a.set_layer(3);
    EXPECT_EQ(seen(), green) << "A moved to a layer the camera does not draw";
    a.set_layer(8);
    b.set_active(false);
    EXPECT_EQ(seen(), red);
    b.set_active(true);
    // A renderer added at run time to an object drawn before both squares is covered by them.
    square(holder, blue);
    EXPECT_EQ(seen(), red);
    a.transform().set_parent(nullptr);  // a root made after Holder: drawn after Holder's tree
    EXPECT_EQ(seen(), red);
    world->destroy(a);  // goes after the routines, before the cameras draw
    EXPECT_EQ(seen(), green);
    b.transform().set_parent(&other.transform());  // under a layer-3 object: B keeps layer 8
    world->destroy(holder);
    world->step();
    EXPECT_EQ(seen(), green);
    cam.culling_mask = 1u << 3;
    EXPECT_EQ(seen(), blue);
    cam.culling_mask = ~0u;
    EXPECT_EQ(seen(), green);
    world->destroy_immediate(b);
    EXPECT_EQ(seen(), blue);
    world->destroy_immediate(other);
    EXPECT_EQ(seen(), black);
}

TEST_F(SceneRenderTest, CapturedPngMatchesTheFrameReadBackByLibpng) {
    world->application().set_screen_size(64, 32);
    SceneObject& canvas = world->create("Canvas");
    canvas.add<ui::RectTransform>();
    canvas.add<ui::Canvas>().reference_resolution = {64, 32};
    SceneObject& top_left = world->create("TopLeft", &canvas);
    top_left.add<ui::RectTransform>().set_fixed({0, 1}, {16, 8}, {}, {0, 1});
    top_left.add<ui::Image>().color = {1, 1, 0, 1};
    world->step();
    render().capture_screenshot("shot.png");
    world->step();
    ASSERT_EQ(render().last_screenshot(), dir.file("shot.png"));

    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&png, dir.file("shot.png").c_str()));
    png.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> rgba(PNG_IMAGE_SIZE(png));
    ASSERT_TRUE(png_image_finish_read(&png, nullptr, rgba.data(), 0, nullptr));
    ASSERT_EQ(png.width, 64u);
    ASSERT_EQ(png.height, 32u);
    auto at = [&](int x, int y_from_top) {
        size_t i = (static_cast<size_t>(y_from_top) * 64 + static_cast<size_t>(x)) * 4;
        return Color32{rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
    };
    EXPECT_EQ(at(2, 2), (Color32{255, 255, 0, 255})) << "yellow in the top-left corner";
    EXPECT_EQ(at(2, 30), (Color32{0, 0, 0, 255}));
    EXPECT_EQ(at(20, 2), (Color32{0, 0, 0, 255}));
    for (int y = 0; y < 32; y += 5)
        for (int x = 0; x < 64; x += 7) ASSERT_EQ(at(x, y), screen_pixel(x, 31 - y)) << x << "," << y;
}

// A game canvas with a yellow strip over a red ground (a blue square beside them), under a
// platform's view: a green band over the bottom, as an ad banner lies over a phone game.
TEST_F(SceneRenderTest, TheGamesFrameLeavesThePlatformsViewsOutAndAnOffscreenPictureDrawsOnlyItsParts) {
    world->application().set_screen_size(64, 32);
    auto rect = [&](const char* name, SceneObject* parent, Vec2 anchor, Vec2 size, Color colour) -> SceneObject& {
        SceneObject& o = world->create(name, parent);
        o.add<ui::RectTransform>().set_fixed(anchor, size, {}, anchor);
        o.add<ui::Image>().color = colour;
        return o;
    };
    SceneObject& game = world->create("Game");
    game.add<ui::RectTransform>();
    game.add<ui::Canvas>().reference_resolution = {64, 32};
    SceneObject& ground = rect("Ground", &game, {0, 0}, {48, 32}, {1, 0, 0, 1});
    rect("Strip", &ground, {0, 0}, {48, 8}, {1, 1, 0, 1});
    SceneObject& square = rect("Square", &game, {1, 1}, {16, 16}, {0, 0, 1, 1});
    SceneObject& ad = world->create("AdView");
    ad.add<ui::RectTransform>();
    ui::Canvas& ad_canvas = ad.add<ui::Canvas>();
    ad_canvas.reference_resolution = {64, 32};
    ad_canvas.sort_order = 30000;
    ad_canvas.platform_view = true;
    rect("Banner", &ad, {0, 0}, {64, 6}, {0, 1, 0, 1});
    world->step();

    render().capture_screenshot("seen.png");
    render().capture_game_frame("game.png");
    world->step();
    std::optional<Image> seen = Image::load_file(dir.file("seen.png"));
    std::optional<Image> own = Image::load_file(dir.file("game.png"));
    ASSERT_TRUE(seen && own);
    EXPECT_EQ(seen->pixel(10, 2), (Color32{0, 255, 0, 255})) << "the player sees the banner";
    EXPECT_EQ(own->pixel(10, 2), (Color32{255, 255, 0, 255})) << "the game's frame has its own strip there";
    EXPECT_EQ(own->pixel(10, 20), seen->pixel(10, 20));

    // The ground and its strip at twice the screen's size, the square left out, and the canvas
    // laid out for the screen again afterwards.
    ui::OffscreenPicture what;
    what.width = 128;
    what.height = 64;
    what.parts = {&game};
    what.left_out = {&square};
    std::optional<Image> picture = ui_renderer().render_offscreen(*game.get<ui::Canvas>(), what);
    ASSERT_TRUE(picture);
    ASSERT_EQ(picture->width(), 128);
    EXPECT_EQ(picture->pixel(20, 4), (Color32{255, 255, 0, 255}));
    EXPECT_EQ(picture->pixel(20, 40), (Color32{255, 0, 0, 255}));
    EXPECT_EQ(picture->pixel(120, 60), (Color32{0, 0, 0, 255})) << "no square";
    EXPECT_FLOAT_EQ(game.get<ui::Canvas>()->scale_factor(), 1.0f);
    what.width = 0;
    EXPECT_FALSE(ui_renderer().render_offscreen(*game.get<ui::Canvas>(), what));
}

TEST_F(SceneRenderTest, ManySceneLoadsLeaveNoGlObjectBehind) {
    world->register_scene(0, "busy", [](World& w) {
        SceneObject& c = w.create("Cam");
        c.add<Camera>().set_target_texture(RenderTexture::create(32, 32));
        for (int i = 0; i < 10; ++i) {
            auto& r = w.create("S" + std::to_string(i)).add<SpriteRenderer>();
            r.sprite.texture = solid({static_cast<uint8_t>(i * 20), 0, 0, 255});
            r.sprite.rect = {0, 0, 4, 4};
        }
    });
    world->register_scene(1, "empty", [](World&) {});
    world->load_scene_now(1);
    world->step();
    int textures = gl_live_count(GlKind::Texture), framebuffers = gl_live_count(GlKind::Framebuffer);
    for (int i = 0; i < 25; ++i) {
        world->load_scene(i % 2 == 0 ? 0 : 1);
        world->step();
    }
    world->load_scene(1);
    world->step();
    EXPECT_EQ(gl_live_count(GlKind::Texture), textures);
    EXPECT_EQ(gl_live_count(GlKind::Framebuffer), framebuffers);
}

// The persistent "PopupCanvas" pattern: an overlay canvas under a kept-alive root that is
// moved, turned and scaled. The canvas stays that root's child through the frames, so it
// survives the next scene load, and it is still laid out on the screen and drawn there.
TEST_F(SceneRenderTest, OverlayCanvasUnderAKeptAliveRootSurvivesASceneLoadAndStillDraws) {
    world->application().set_screen_size(64, 32);
    world->register_scene(0, "first", [](World& w) {
        SceneObject& root = w.create("Persistent");
        root.transform().set_local_position({10, 5, 0});
        root.transform().set_local_rotation(30);
        root.transform().set_local_scale({2, 2, 1});
        w.keep_alive(root);
        SceneObject& canvas = w.create("PopupCanvas", &root);
        canvas.add<ui::RectTransform>();
        canvas.add<ui::Canvas>().reference_resolution = {128, 64};  // scale 0.5 on 64 x 32
        SceneObject& dialog = w.create("Dialog", &canvas);
        dialog.add<ui::RectTransform>().set_fixed({0, 1}, {32, 16}, {}, {0, 1});
        dialog.add<ui::Image>().color = {1, 1, 0, 1};
        w.create("FirstOnly");
    });
    world->register_scene(1, "second", [](World& w) { w.create("SecondOnly"); });
    world->load_scene_now(0);
    world->run_frames(3);
    SceneObject* canvas = world->find_path("Persistent/PopupCanvas");
    ASSERT_NE(canvas, nullptr) << "the canvas left its kept-alive root";
    world->load_scene(1);
    world->run_frames(2);

    ASSERT_EQ(world->find("FirstOnly"), nullptr) << "the scene was replaced";
    ASSERT_NE(world->find("SecondOnly"), nullptr);
    ASSERT_EQ(world->find_path("Persistent/PopupCanvas"), canvas) << "the canvas went with the scene";
    SceneObject* dialog = world->find_path("Persistent/PopupCanvas/Dialog");
    ASSERT_NE(dialog, nullptr);
    // The dialog is the screen's top-left 16 x 8 pixels.
    Vec3 c[4];
    dialog->get<ui::RectTransform>()->world_corners(c);
    EXPECT_NEAR(c[1].x, 0, 1e-3);
    EXPECT_NEAR(c[1].y, 32, 1e-3);
    EXPECT_NEAR(c[3].x, 16, 1e-3);
    EXPECT_NEAR(c[3].y, 24, 1e-3);
    const Color32 yellow{255, 255, 0, 255}, black{0, 0, 0, 255};
    EXPECT_EQ(screen_pixel(1, 30), yellow);
    EXPECT_EQ(screen_pixel(14, 25), yellow);
    EXPECT_EQ(screen_pixel(18, 30), black);
    EXPECT_EQ(screen_pixel(1, 22), black);
}

TEST_F(SceneRenderTest, TextDrawsItsGlyphsInItsColourWhereItsAlignmentPutsThem) {
    ASSERT_TRUE(ui_renderer().rasterizer().has_font()) << "fonts-dejavu-core is part of the set-up";
    world->application().set_screen_size(64, 32);
    SceneObject& canvas = world->create("Canvas");
    canvas.add<ui::RectTransform>();
    canvas.add<ui::Canvas>().reference_resolution = {64, 32};
    SceneObject& label = world->create("Label", &canvas);
    label.add<ui::RectTransform>().set_stretch();
    ui::Text& text = label.add<ui::Text>();
    text.set_text("II");
    text.font_size = 20;
    text.color = {0, 1, 0, 1};
    auto lit_columns = [&] {
        const Image& frame = keeper.frame;
        int first = -1, last = -1;
        for (int x = 0; x < 64; ++x)
            for (int y = 0; y < 32; ++y) {
                Color32 p = frame.pixel(x, y);
                EXPECT_EQ(p.r, 0) << "glyphs take the text's colour";
                if (p.g > 128) {
                    if (first < 0) first = x;
                    last = x;
                }
            }
        return std::make_pair(first, last);
    };
    text.alignment = ui::TextAnchor::MiddleLeft;
    world->step();
    auto [left_first, left_last] = lit_columns();
    ASSERT_GE(left_first, 0) << "nothing drawn";
    EXPECT_LT(left_last, 32);

    text.alignment = ui::TextAnchor::MiddleRight;
    world->step();
    auto [right_first, right_last] = lit_columns();
    EXPECT_GT(right_first, 32);
    EXPECT_EQ(right_last - right_first, left_last - left_first);
}

TEST_F(SceneRenderTest, WrappedLinesLineUpTheWayTheTextIsAligned) {
    ASSERT_TRUE(ui_renderer().rasterizer().has_font());
    world->application().set_screen_size(64, 64);
    SceneObject& canvas = world->create("Canvas");
    canvas.add<ui::RectTransform>();
    canvas.add<ui::Canvas>().reference_resolution = {64, 64};
    SceneObject& label = world->create("Label", &canvas);
    label.add<ui::RectTransform>().set_stretch();
    ui::Text& text = label.add<ui::Text>();
    text.set_text("IIIII\nI");
    text.font_size = 16;
    text.color = {0, 1, 0, 1};
    // The lit columns of the long upper line and of the short lower one, as their middles.
    auto line_middles = [&] {
        const Image& frame = keeper.frame;
        int top = -1, bottom = 64;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                if (frame.pixel(x, y).g > 128) {
                    top = std::max(top, y);
                    bottom = std::min(bottom, y);
                }
        int split = (top + bottom) / 2;
        auto middle = [&](int y0, int y1) {
            int first = 64, last = -1;
            for (int y = y0; y <= y1; ++y)
                for (int x = 0; x < 64; ++x)
                    if (frame.pixel(x, y).g > 128) {
                        first = std::min(first, x);
                        last = std::max(last, x);
                    }
            return std::make_pair(first, (first + last) / 2);
        };
        return std::make_pair(middle(split + 1, top), middle(bottom, split - 1));
    };
    text.alignment = ui::TextAnchor::MiddleLeft;
    world->step();
    auto [long_left, short_left] = line_middles();
    EXPECT_EQ(long_left.first, short_left.first) << "left: both lines start together";
    text.alignment = ui::TextAnchor::MiddleCenter;
    world->step();
    auto [long_centre, short_centre] = line_middles();
    EXPECT_NEAR(long_centre.second, short_centre.second, 1) << "centred: the short line sits under the long one's middle";
    EXPECT_GT(short_centre.first, long_centre.first + 3);
}

// A 64x32 window holding a square picture: 32x32 at x = 16, bars left and right.
class PictureInWindowTest : public test::HostTest {
protected:
    static void SetUpTestSuite() { open_host(64, 32, {16, 16}); }
    void SetUp() override {
        HostTest::SetUp();
        keeper.device = &device();
        keeper.render = &render();
        world->add_system(keeper);
        world->application().set_persistent_data_path(dir.path().string());
    }
    void TearDown() override {
        render().set_screen_frames(ScreenFrames::WhenRead);
        HostTest::TearDown();
    }
    // The whole window as drawn, bars included, taken before present (every frame drawn).
    struct WindowKeeper : FrameSystem {
        GraphicsDevice* device = nullptr;
        RenderSystem* render = nullptr;
        Image frame;
        void begin_frame(World&) override { render->draw_this_frame(); }
        void end_of_frame(World&) override { frame = read_window(*device); }
    };
    // The window's pixels as they stand; the active target stays bound.
    static Image read_window(GraphicsDevice& device) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        Image window = read_bound_framebuffer(0, 0, display().drawable_width(), display().drawable_height());
        device.targets().bind_active();
        return window;
    }
    // A red camera under a canvas with a yellow 8x8 square at its top-left corner.
    void make_scene() {
        SceneObject& cam = world->create("Cam");
        Camera& camera = cam.add<Camera>();
        camera.background_color = {1, 0, 0, 1};  // a camera's clear stays inside the picture
        camera.orthographic_size = 16;
        SceneObject& canvas = world->create("Canvas");
        canvas.add<ui::RectTransform>();
        canvas.add<ui::Canvas>().reference_resolution = {32, 32};
        SceneObject& corner = world->create("TopLeft", &canvas);
        corner.add<ui::RectTransform>().set_fixed({0, 1}, {8, 8}, {}, {0, 1});
        corner.add<ui::Image>().color = {1, 1, 0, 1};
    }
    test::TempDir dir;
    WindowKeeper keeper;
};

TEST_F(PictureInWindowTest, EverythingDrawsInThePictureAndOnlyTheBarsTakeTheLetterboxColour) {
    EXPECT_EQ(world->application().picture(), (PictureFrame{64, 32, 16, 0, 32, 32}));
    make_scene();
    world->step();
    render().capture_screenshot("picture.png");
    world->step();

    const Color32 bar = Color32::from(display().letterbox_color());
    const Color32 red{255, 0, 0, 255}, yellow{255, 255, 0, 255};
    for (int y = 0; y < 32; y += 3) {
        for (int x : {0, 15, 48, 63}) EXPECT_EQ(keeper.frame.pixel(x, y), bar) << x << "," << y;
        EXPECT_EQ(keeper.frame.pixel(40, y), red) << y;
    }
    EXPECT_EQ(keeper.frame.pixel(17, 30), yellow) << "the canvas's top-left corner is the picture's";
    EXPECT_EQ(keeper.frame.pixel(25, 30), red);

    // Captures and read-backs of the screen are of the picture alone.
    EXPECT_EQ(render().last_screenshot_width(), 32);
    EXPECT_EQ(render().last_screenshot_height(), 32);
    std::ifstream file(dir.file("picture.png"), std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::optional<Image> shot = Image::decode(bytes);
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->pixel(1, 30), yellow);
    EXPECT_EQ(shot->pixel(20, 10), red);
}

// Drawn only where it changes, the picture goes into a canvas of the picture's size (not the
// window's), which present copies into the window at the picture's place after painting the
// bars; reads of the screen read the canvas. A new picture size makes a new canvas.
TEST_F(PictureInWindowTest, TheCanvasIsThePictureAndGoesBetweenTheBars) {
    world->remove_system(keeper);  // frames are drawn only when they change
    render().set_screen_frames(ScreenFrames::WhenChanged);
    make_scene();
    world->step();
    RenderTargetStack& targets = device().targets();
    ASSERT_TRUE(targets.has_screen_canvas());
    EXPECT_TRUE(render().screen_drawn());
    EXPECT_EQ(targets.screen_width(), 32);
    EXPECT_EQ(targets.screen_height(), 32);
    world->step();
    EXPECT_FALSE(render().screen_drawn()) << "a still frame is not drawn again";

    // As present puts the canvas on the window.
    const Color32 bar = Color32::from(display().letterbox_color());
    const Color32 red{255, 0, 0, 255}, yellow{255, 255, 0, 255};
    targets.clear_window(display().letterbox_color());
    targets.copy_canvas_to_window();
    Image window = read_window(device());
    for (int y = 0; y < 32; y += 3) {
        for (int x : {0, 15, 48, 63}) EXPECT_EQ(window.pixel(x, y), bar) << x << "," << y;
        EXPECT_EQ(window.pixel(40, y), red) << y;
    }
    EXPECT_EQ(window.pixel(17, 30), yellow) << "the canvas's corner is the picture's";

    render().capture_screenshot("canvas.png");
    world->step();
    EXPECT_EQ(render().last_screenshot_width(), 32);
    EXPECT_EQ(render().last_screenshot_height(), 32);
    std::ifstream file(dir.file("canvas.png"), std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::optional<Image> shot = Image::decode(bytes);
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->pixel(1, 30), yellow);
    EXPECT_EQ(shot->pixel(20, 10), red);

    // A taller window: the picture fills it, and the canvas follows, drawn whole at once.
    display().resize(64, 64);
    EXPECT_TRUE(display().picture_lost());
    world->step();
    EXPECT_TRUE(render().screen_drawn());
    EXPECT_EQ(targets.screen_width(), 64);
    EXPECT_EQ(targets.screen_height(), 64);
    targets.clear_window(display().letterbox_color());
    targets.copy_canvas_to_window();
    Image tall = read_window(device());
    EXPECT_EQ(tall.pixel(0, 0), red) << "no bars left";
    EXPECT_EQ(tall.pixel(2, 62), yellow);
    display().resize(64, 32);
    world->step();
    EXPECT_EQ(targets.screen_width(), 32);
}

}  // namespace
}  // namespace lacq
