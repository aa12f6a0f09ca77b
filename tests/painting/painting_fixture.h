#pragma once
// The game's host on a headless 540 × 960 screen (real GL on Mesa through SDL's offscreen
// driver), shared by a suite; a fresh world and input per test (tests/support/host_fixture.h).
// Small scenes with one scratch surface on an overlay canvas at scale 1, so a screen pixel is one
// image unit, and helpers to feed the pointer and touches in screen points and to read a mask.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/render/display.h"
#include "engine/render/gl.h"
#include "engine/render/graphics_device.h"
#include "engine/render/render_system.h"
#include "engine/render/render_texture.h"
#include "engine/render/sprite_library.h"
#include "engine/render/texture.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_renderer.h"
#include "game/painting/EraseProgress.h"
#include "game/painting/Tintaro.h"
#include "game/painting/TintaroManager.h"
#include "tests/support/host_fixture.h"

namespace lacq::test {

// Opaque white texels: a hard square brush of that many texels.
inline std::shared_ptr<Texture> square_brush(int size) {
    std::vector<uint8_t> px(static_cast<size_t>(size * size * 4), 255);
    return Texture::from_pixels(size, size, px);
}

class PaintingTest : public HostTest {
protected:
    static constexpr int kWidth = 540;
    static constexpr int kHeight = 960;
    // Where the test surfaces' lower-left corner sits on the screen.
    static constexpr Vec2 kOrigin{100, 100};

    static void SetUpTestSuite() { open_host(kWidth, kHeight); }

    // A new world and input within one test, for tables of cases that each need a scene.
    void fresh() {
        TearDown();
        SetUp();
    }

    // --- input, in screen points (origin lower-left) -------------------------------------
    Vec2 window(Vec2 screen) const { return {screen.x, static_cast<float>(kHeight) - screen.y}; }
    void press(Vec2 p) { input->pointer_down(window(p)); }
    void move(Vec2 p) { input->pointer_move(window(p)); }
    void release(Vec2 p) { input->pointer_up(window(p)); }
    void finger_down(int64_t id, Vec2 p) { input->touch_down(id, window(p)); }
    void finger_move(int64_t id, Vec2 p) { input->touch_move(id, window(p)); }
    void finger_up(int64_t id, Vec2 p) { input->touch_up(id, window(p)); }
    // The screen point of an image point on a test surface.
    static Vec2 at(Vec2 image) { return kOrigin + image; }

    // --- masks ------------------------------------------------------------------------------
    static Image read(const std::shared_ptr<RenderTexture>& texture) {
        RenderTargetStack& targets = device().targets();
        targets.push(texture);
        Image image = targets.read_pixels(0, 0, texture->width(), texture->height());
        targets.pop();
        return image;
    }
    static void clear(const std::shared_ptr<RenderTexture>& texture) {
        RenderTargetStack& targets = device().targets();
        targets.push(texture);
        targets.clear(Color::clear());
        targets.pop();
    }
    static bool stamped(const Image& mask, int x, int y) { return mask.pixel(x, y).r == 255; }
    // Any texel stamped within one texel of (x, y).
    static bool stamped_near(const Image& mask, int x, int y) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (stamped(mask, x + dx, y + dy)) return true;
        return false;
    }
    static int stamped_count(const Image& mask) {
        int n = 0;
        for (int y = 0; y < mask.height(); ++y)
            for (int x = 0; x < mask.width(); ++x) n += stamped(mask, x, y);
        return n;
    }

    // --- a test scene -------------------------------------------------------------------------
    struct SceneOptions {
        Vec2 size{64, 64};  // image units of the host (layout units at canvas scale 1)
        game::Tintaro::Quality quality = game::Tintaro::High;
        int brush = 2;  // texels of the square brush
        bool gate = true;
        bool surface_camera = true;
        bool meter = false;
        bool meter_camera = true;
    };
    struct Scene {
        game::TintaroManager* manager = nullptr;
        game::Tintaro* surface = nullptr;
        game::EraseProgress* meter = nullptr;
        SceneObject* host = nullptr;
        Camera* main_camera = nullptr;
    };
    // An overlay canvas at scale 1 with the host's lower-left corner at kOrigin, the surface
    // and (optionally) its meter, set up by a TintaroManager on "Tintaro".
    Scene build_scene(const SceneOptions& o) {
        Scene s;
        world->build([&] {
            SceneObject& cam = world->create("MainCamera");
            s.main_camera = &cam.add<Camera>();
            s.main_camera->orthographic_size = kHeight / 2.0f;

            SceneObject& canvas = world->create("Canvas");
            canvas.add<ui::RectTransform>();
            canvas.add<ui::Canvas>().reference_resolution = {kWidth, kHeight};
            SceneObject& host = world->create("ImageCard", &canvas);
            host.add<ui::RectTransform>().set_fixed({0, 0}, o.size, kOrigin + o.size * 0.5f);
            host.add<ui::Image>();
            canvas.get<ui::Canvas>()->fit_to_screen(kWidth, kHeight);
            s.host = &host;

            SceneObject& surface = world->create("Surface");
            if (o.surface_camera) {
                Camera& c = surface.add<Camera>();
                c.clear_flags = CameraClearFlags::Nothing;
                c.culling_mask = 0;
                c.depth = -2;
            }
            s.surface = &surface.add<game::Tintaro>();
            s.surface->RenderTextureQuality = o.quality;
            if (o.meter) {
                SceneObject& meter = world->create("Meter");
                if (o.meter_camera) {
                    Camera& c = meter.add<Camera>();
                    c.culling_mask = 0;
                    c.depth = -1;
                }
                s.meter = &meter.add<game::EraseProgress>();
                s.meter->Card = s.surface;
            }

            SceneObject& holder = world->create("Tintaro");
            s.manager = &holder.add<game::TintaroManager>();
            s.manager->MainCamera = s.main_camera;
            s.manager->Card = s.surface;
            s.manager->Progress = s.meter;
            s.manager->ImageCard = &host;
            s.manager->tutorialImageCard = &host;
            s.manager->EraseTexture = square_brush(o.brush);
            s.manager->MaskShader = shaders().get("mask");
            s.manager->BrushShader = shaders().get("brush");
            s.manager->MaskProgressShader = shaders().get("progress");
            s.manager->scratchAllow = o.gate;
        });
        return s;
    }
};

}  // namespace lacq::test
