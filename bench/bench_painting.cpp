// The painting engine at 1080 × 1920 offscreen, on the scratch demo scene:
//   (a) frames while a stroke is rubbed with the meter on,
//   (b) the same frames with no stroke,
//   (c) the meter's measurement alone (one-texel draw and read-back) for square masks of 270,
//       540 and 1080 texels and for the demo's own mask (each with its top quarter off the
//       nail), beside a full read-back of the same mask counted on the CPU, and the meter's
//       largest error against that count.
// Prints medians and the ratios a/b and meter/frame. Frames end with glFinish, so the GPU
// work of every frame is inside its time (llvmpipe otherwise defers it to the next sync).
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/host.h"
#include "bench/bench_host.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/render/display.h"
#include "engine/render/gl.h"
#include "engine/render/graphics_device.h"
#include "engine/render/immediate.h"
#include "engine/render/material.h"
#include "engine/render/render_system.h"
#include "engine/render/render_texture.h"
#include "game/painting/EraseProgress.h"
#include "game/painting/Tintaro.h"
#include "game/painting/TintaroManager.h"
#include "tests/support/scratch_demo.h"

namespace {

using namespace lacq;
using Clock = std::chrono::steady_clock;

constexpr int kWidth = 1080, kHeight = 1920;
constexpr int kFrames = 240;

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

double time_ms(const std::function<void()>& what) {
    auto start = Clock::now();
    what();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The meter's own measuring step on `mask`, as after its camera rendered: its one-texel target
// bound, the stroke in progress, the quad drawn through the surface's progress material and the
// texel read back. Returns the red level; the completion latch is reset for the next call.
int measure(GraphicsDevice& device, game::EraseProgress& meter, const std::shared_ptr<RenderTexture>& mask) {
    meter.Card->Progress->set_main_texture(mask);
    meter.Card->isScratching = true;
    device.targets().push(meter.renderPercent);
    meter.on_post_render();
    device.targets().pop();
    meter.isCompleted = false;
    return static_cast<int>(std::lround(meter.GetProgress() * 255));
}

// The CPU's way: the whole mask read back, the texels on the nail (blue) and the stamped ones
// among them (red) counted.
struct Count {
    size_t stamped = 0, on_nail = 0;
};
Count cpu_count(GraphicsDevice& device, const std::shared_ptr<RenderTexture>& mask) {
    device.targets().push(mask);
    Image image = device.targets().read_pixels(0, 0, mask->width(), mask->height());
    device.targets().pop();
    Count count;
    const std::vector<uint8_t>& px = image.pixels();
    for (size_t i = 0; i < px.size(); i += 4) {
        bool on_nail = px[i + 2] == 255;
        count.on_nail += on_nail;
        count.stamped += on_nail && px[i] == 255;
    }
    return count;
}

// Stamped with probability p; on the nail below the top quarter, like a nail picture's canvas.
Image random_mask(int w, int h, double p, std::mt19937& random) {
    Image image(w, h);
    std::bernoulli_distribution coin(p);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t stamp = coin(random) ? 255 : 0, mark = 4 * y < 3 * h ? 255 : 0;
            image.set_pixel(x, y, {stamp, stamp, mark, stamp});
        }
    return image;
}

// Rubs to and fro across the lower half of the nail (x 325 to 755, y 616 to 1304 on the
// screen), never covering all of it.
Vec2 stroke_point(int frame) {
    int i = frame % 28;
    float t = static_cast<float>(i < 14 ? i : 28 - i) / 14.0f;
    return {340 + 400 * t, 700 + 40 * static_cast<float>((frame / 14) % 8)};
}

}  // namespace

int main() {
    std::unique_ptr<app::Host> owned = bench::open_drawing_host("bench_painting", kWidth, kHeight);
    app::Host& host = *owned;
    Display& display = host.display();
    GraphicsDevice& device = display.device();
    RenderSystem& render = host.render();
    Input& input = host.input();
    World& world = host.world();
    test::ScratchDemo demo = test::load_scratch_demo(world);
    auto window = [](Vec2 p) { return Vec2{p.x, static_cast<float>(kHeight) - p.y}; };
    auto frame = [&] {
        world.step();
        glFinish();
    };
    for (int i = 0; i < 10; ++i) frame();

    std::printf("bench_painting: %dx%d offscreen, %s\n", kWidth, kHeight, display.gl_version().c_str());
    const std::shared_ptr<RenderTexture>& game_mask = demo.surface->renderTexture;
    std::printf("demo mask: %dx%d texels (host %.0fx%.0f image units, quality divisor %d)\n", game_mask->width(),
                game_mask->height(), demo.surface->imageSize.x, demo.surface->imageSize.y,
                static_cast<int>(demo.surface->RenderTextureQuality));

    // (a) rubbing, meter on; (b) the same frames with the finger up. Interleaved in blocks so
    // that drift of the machine affects both alike.
    // A third run rubs with the meter switched off, to tell the stamping from the measuring.
    std::vector<double> rubbing, idle, rubbing_unmetered;
    int stroke_frame = 0;
    auto rub = [&](std::vector<double>& into) {
        input.pointer_down(window(stroke_point(stroke_frame)));
        frame();
        for (int i = 0; i < 40; ++i) {
            input.pointer_move(window(stroke_point(++stroke_frame)));
            into.push_back(time_ms(frame));
        }
        input.pointer_up(window(stroke_point(stroke_frame)));
        frame();
        frame();
    };
    for (int block = 0; block < kFrames / 40; ++block) {
        rub(rubbing);
        for (int i = 0; i < 40; ++i) idle.push_back(time_ms(frame));
        demo.meter->object().set_active(false);
        rub(rubbing_unmetered);
        demo.meter->object().set_active(true);
    }
    float progress = demo.meter->GetProgress();
    double a = median(rubbing), b = median(idle);
    std::printf("(a) frame, rubbing, meter on : %8.3f ms median of %zu (progress reached %.3f)\n", a, rubbing.size(),
                progress);
    std::printf("(b) frame, no stroke         : %8.3f ms median of %zu\n", b, idle.size());
    std::printf("    frame, rubbing, meter off: %8.3f ms median of %zu\n", median(rubbing_unmetered),
                rubbing_unmetered.size());
    std::printf("    a/b = %.3f (goal <= 1.25)\n", a / b);

    // (c) the meter alone, beside the CPU count, for both progress shaders.
    std::mt19937 random(6);
    struct Size {
        int w, h;
        const char* what;
    };
    const Size sizes[] = {{270, 270, "270^2"}, {540, 540, "540^2"}, {1080, 1080, "1080^2"},
                          {game_mask->width(), game_mask->height(), "demo"}};
    Material& progress_material = *demo.surface->Progress;
    for (const char* shader : {"progress", "progress_fetch"}) {
        progress_material.set_shader(render.shaders().get(shader));
        std::printf("(c) meter with %s.shader\n", shader);
        for (const Size& size : sizes) {
            auto mask = RenderTexture::create(size.w, size.h);
            double worst = 0;
            bool exact_ends = true;
            for (double p : {0.0, 1.0, 0.003, 0.25, 0.5, 0.75, 0.97, 0.999}) {
                mask->upload(random_mask(size.w, size.h, p, random));
                Count count = cpu_count(device, mask);
                int level = measure(device, *demo.meter, mask);
                double error = std::abs(level / 255.0 - static_cast<double>(count.stamped) / count.on_nail);
                worst = std::max(worst, error);
                if (p == 0.0 && level != 0) exact_ends = false;
                if (p == 1.0 && level != 255) exact_ends = false;
                if (p != 1.0 && count.stamped < count.on_nail && level == 255) exact_ends = false;
            }
            mask->upload(random_mask(size.w, size.h, 0.5, random));
            std::vector<double> meter_ms, cpu_ms;
            for (int i = 0; i < 15; ++i) {
                meter_ms.push_back(time_ms([&] { measure(device, *demo.meter, mask); }));
                cpu_ms.push_back(time_ms([&] { cpu_count(device, mask); }));
            }
            double m = median(meter_ms), c = median(cpu_ms);
            std::printf("    %-7s %4dx%-4d meter %8.3f ms | full read-back + CPU count %8.3f ms | meter/idle frame "
                        "%.3f | largest error %.5f (%.3f/255) | 0 and full exact: %s\n",
                        size.what, size.w, size.h, m, c, m / b, worst, worst * 255, exact_ends ? "yes" : "NO");
        }
    }
    progress_material.set_shader(render.shaders().get("progress"));
    progress_material.set_main_texture(game_mask);
    return 0;
}
