// What a busy UI frame costs against a bare one, at 1080x1920 offscreen:
//   busy: 100 UI images in 10 textures, plus two cameras drawing into render textures
//   bare: a clear and 8 full-screen quads
// Prints the median milliseconds per frame of each, their ratio and draw calls per frame.
// Every frame ends with a one-texel read-back so the GPU work is inside the timing.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "app/host.h"
#include "bench/bench_host.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/display.h"
#include "engine/render/graphics_device.h"
#include "engine/render/material.h"
#include "engine/render/render_system.h"
#include "engine/render/render_texture.h"
#include "engine/render/texture.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"

using namespace lacq;

namespace {

constexpr int kWidth = 1080, kHeight = 1920, kFrames = 120;

std::shared_ptr<Texture> gradient_texture(int seed) {
    const int n = 64;
    std::vector<uint8_t> px;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            px.insert(px.end(), {static_cast<uint8_t>(x * 4), static_cast<uint8_t>(y * 4),
                                 static_cast<uint8_t>(seed * 25), 220});
    return Texture::from_pixels(n, n, px);
}

double median_ms(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Runs frames and returns the time of each, in milliseconds.
template <typename Frame>
std::vector<double> time_frames(Frame frame, GraphicsDevice& device) {
    std::vector<double> out;
    for (int i = 0; i < kFrames + 10; ++i) {
        auto start = std::chrono::steady_clock::now();
        frame();
        device.targets().read_pixels(0, 0, 1, 1);  // waits for the GPU
        double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        if (i >= 10) out.push_back(ms);  // the first frames warm caches up
    }
    return out;
}

}  // namespace

int main() {
    std::unique_ptr<app::Host> owned = bench::open_drawing_host("bench_render", kWidth, kHeight);
    app::Host& host = *owned;
    Display& display = host.display();
    RenderSystem& render = host.render();

    double busy_ms = 0, bare_ms = 0;
    int busy_calls = 0, bare_calls = 0;
    {
        World& world = host.world();
        std::vector<std::shared_ptr<Texture>> textures;
        for (int i = 0; i < 10; ++i) textures.push_back(gradient_texture(i));
        for (int c = 0; c < 2; ++c) {
            Camera& cam = world.create("TargetCam" + std::to_string(c)).add<Camera>();
            cam.set_target_texture(RenderTexture::create(540, 540));
            cam.depth = static_cast<float>(c - 2);
        }
        SceneObject& canvas = world.create("Canvas");
        canvas.add<ui::RectTransform>();
        canvas.add<ui::Canvas>();
        // Ten rows of ten: neighbours share a texture, as a catalogue panel's buttons do.
        for (int i = 0; i < 100; ++i) {
            SceneObject& o = world.create("Image" + std::to_string(i), &canvas);
            o.add<ui::RectTransform>().set_fixed({0.1f + 0.09f * static_cast<float>(i % 10), 0.1f + 0.08f * static_cast<float>(i / 10)},
                                                 {160, 160});
            ui::Image& image = o.add<ui::Image>();
            image.sprite.texture = textures[static_cast<size_t>(i / 10)];
            image.sprite.rect = {0, 0, 64, 64};
        }
        world.step();
        std::vector<double> t = time_frames([&] { world.step(); }, render.device());
        busy_ms = median_ms(t);
        busy_calls = render.batch().draw_calls() + render.device().immediate().draw_calls();
        host.reset_world();
    }
    {
        GraphicsDevice& device = render.device();
        auto material = render.default_material();
        std::vector<double> t = time_frames(
            [&] {
                device.immediate().reset_stats();
                device.targets().clear({0.2f, 0.2f, 0.2f, 1});
                Immediate& gl = device.immediate();
                gl.push_matrix();
                material->set_pass(0, device.white_texture().get());
                gl.load_ortho();
                for (int q = 0; q < 8; ++q) gl.draw_unit_quad({1, 1, 1, 0.1f});
                gl.pop_matrix();
                display.present();
            },
            device);
        bare_ms = median_ms(t);
        bare_calls = device.immediate().draw_calls();
    }
    std::printf("busy frame (100 UI images in 10 textures + 2 render textures): %.3f ms median, %d draw calls\n",
                busy_ms, busy_calls);
    std::printf("bare frame (clear + 8 full-screen quads):                      %.3f ms median, %d draw calls\n",
                bare_ms, bare_calls);
    std::printf("ratio busy/bare: %.2f (goal: at most 2)\n", busy_ms / bare_ms);
    return 0;
}
