// What it costs to load 400 distinct pictures cold, on a 540x960 offscreen screen:
//   before   one after the other, each SVG rasterised at its own size (the old library)
//   now      handed to the decoding threads first, rasterised at the screen's scale, taken in
//            order as a scene build takes them
// and the two effects apart (serial at the screen's scale, threads at own size), then a scene
// of 400 images loaded cold and after a warm-up. Every run uploads everything and ends with a
// one-texel read-back, so the GPU's part is inside the timing. Prints the median of 3 runs of
// each, the ratio to "before" and the texture memory. Run it on two cores:
//   taskset -c 0,1 build/bench/bench_sprites
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/host.h"
#include "bench/bench_host.h"
#include "engine/core/world.h"
#include "engine/render/display.h"
#include "engine/render/graphics_device.h"
#include "engine/render/render_system.h"
#include "engine/render/sprite_library.h"
#include "engine/render/texture.h"
#include "engine/scene/scene_file.h"
#include "game/scenes/types.h"

using namespace lacq;
namespace fs = std::filesystem;

namespace {

constexpr int kWidth = 540, kHeight = 960, kPictures = 400, kRuns = 3;

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Every picture of the game once, then again under new names up to `n`: the mix of sizes the
// makeover scene has (nails, thumbnails, buttons, panels, a few full-screen backgrounds).
std::vector<std::string> make_folder(const fs::path& folder, const std::string& sprites, int n) {
    std::vector<fs::path> sources;
    for (const auto& entry : fs::recursive_directory_iterator(sprites))
        if (entry.path().extension() == ".svg") sources.push_back(entry.path());
    std::sort(sources.begin(), sources.end());
    std::vector<std::string> names;
    for (int i = 0; i < n; ++i) {
        std::string name = "p" + std::to_string(i);
        fs::copy_file(sources[static_cast<size_t>(i) % sources.size()], folder / (name + ".svg"),
                      fs::copy_options::overwrite_existing);
        names.push_back(name);
    }
    return names;
}

struct Result {
    double ms = 0;
    double mib = 0;  // texture memory of one run
};

template <typename Run>
Result measure(GraphicsDevice& device, Run run) {
    std::vector<double> times;
    double mib = 0;
    for (int i = 0; i < kRuns; ++i) {
        auto start = std::chrono::steady_clock::now();
        mib = run();
        device.targets().read_pixels(0, 0, 1, 1);  // waits for the uploads
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    return {median(times), mib};
}

double mib_of(const std::vector<std::shared_ptr<Texture>>& textures) {
    double bytes = 0;
    for (const auto& t : textures) bytes += 4.0 * t->width() * t->height();
    return bytes / (1024.0 * 1024.0);
}

}  // namespace

int main() {
    std::unique_ptr<app::Host> owned = bench::open_drawing_host("bench_sprites", kWidth, kHeight);
    app::Host& host = *owned;
    GraphicsDevice& device = host.display().device();
    game::register_types();

    fs::path root = fs::temp_directory_path() / ("bench_sprites_" + std::to_string(::getpid()));
    fs::create_directories(root / "sprites");
    fs::create_directories(root / "scenes");
    std::vector<std::string> names = make_folder(root / "sprites", host.application().assets_path() + "/sprites", kPictures);
    std::string folder = (root / "sprites").string();
    const float scale = host.sprites().screen_scale();
    const int processors = SpriteLibrary(folder, {-1, {1080, 1920}}).workers();

    // The old library: SpriteLibrary::get loaded each file with Texture::load at its own size.
    Result before = measure(device, [&] {
        std::vector<std::shared_ptr<Texture>> textures;
        for (const std::string& name : names) textures.push_back(Texture::load(folder + "/" + name + ".svg"));
        return mib_of(textures);
    });
    auto library_run = [&](int workers, float at) {
        return measure(device, [&, workers, at] {
            SpriteLibrary library(folder, {workers, {1080, 1920}});
            library.warm(names, at);
            std::vector<std::shared_ptr<Texture>> textures;
            for (const std::string& name : names) textures.push_back(library.get(name, at).texture);
            return mib_of(textures);
        });
    };
    Result serial_small = library_run(0, scale);
    Result threads_full = library_run(-1, 1.0f);
    Result now = library_run(-1, scale);

    // A scene of 400 images through the scene loader, with the host's own library setting.
    std::string objects;
    for (size_t i = 0; i < names.size(); ++i)
        objects += std::string(i ? "," : "") + R"({"name": "i)" + std::to_string(i) +
                   R"(", "rect": {"size": [100, 100]}, "components": [{"type": "Image", "sprite": ")" + names[i] + "\"}]}";
    std::ofstream(root / "scenes" / "pictures.json")
        << R"({"name": "pictures", "objects": [{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [)"
        << objects << "]}]}";
    scene::AssetFolders folders{root.string(), host.application().sounds_path()};
    const std::string scene_file = (root / "scenes" / "pictures.json").string();
    // The load alone, in a fresh world with a cold library; `warmed`: after what a warm-up in
    // the scene before would have done while that scene ran.
    double longest_frame = 0, names_ms = 0, bare_frame = 0;
    int warm_frames = 0;
    auto scene_run = [&](bool warmed) {
        std::vector<double> times;
        for (int i = 0; i < kRuns; ++i) {
            SpriteLibrary library(folder, {-1, {1080, 1920}});
            World& world = host.reset_world();
            library.set_screen_size(kWidth, kHeight);
            library.attach_main_thread(&world.main_thread());
            world.provide(library);
            scene::register_scene_file(world, 0, "pictures", scene_file, folders);
            if (warmed) {
                // The same world's frames with nothing to upload, for scale.
                std::vector<double> bare;
                for (int f = 0; f < 60; ++f) {
                    auto f0 = std::chrono::steady_clock::now();
                    world.step();
                    device.targets().read_pixels(0, 0, 1, 1);
                    bare.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - f0).count());
                }
                bare_frame = median(bare);
                // As a warm-up does it, behind frames of the scene before.
                auto t0 = std::chrono::steady_clock::now();
                std::vector<std::string> wanted = scene::scene_sprite_names(scene_file, folders);
                names_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
                library.warm_for_screen(wanted);
                warm_frames = 0;
                while (library.cached_count() < wanted.size() && warm_frames < 100000) {
                    auto f0 = std::chrono::steady_clock::now();
                    world.step();
                    device.targets().read_pixels(0, 0, 1, 1);
                    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - f0).count();
                    longest_frame = std::max(longest_frame, ms);
                    ++warm_frames;
                }
            }
            auto start = std::chrono::steady_clock::now();
            world.load_scene_now(0);
            device.targets().read_pixels(0, 0, 1, 1);
            times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
            library.attach_main_thread(nullptr);
            host.reset_world();
        }
        return median(times);
    };
    double scene_cold = scene_run(false);
    double scene_warmed = scene_run(true);

    std::printf("bench_sprites: %d distinct pictures, %d processors, %dx%d screen (scale %.3g), median of %d runs\n",
                kPictures, processors, kWidth, kHeight, scale, kRuns);
    auto line = [&](const char* what, const Result& r) {
        std::printf("  %-44s %8.1f ms  %5.2f x before  %7.1f MiB of textures\n", what, r.ms, r.ms / before.ms, r.mib);
    };
    line("before: serial, own size", before);
    line("serial, screen scale", serial_small);
    line("decoding threads, own size", threads_full);
    line("now: decoding threads, screen scale", now);
    std::printf("  %-44s %8.1f ms  %5.2f x before\n", "scene of 400 images, cold: its load", scene_cold,
                scene_cold / before.ms);
    std::printf("  %-44s %8.1f ms  %5.2f x before\n", "scene of 400 images, warmed: its load", scene_warmed,
                scene_warmed / before.ms);
    std::printf("  %-44s %8.1f ms over %d frames (a bare frame %.2f ms); reading the scene's names %.1f ms\n",
                "warm-up behind a running scene: longest frame", longest_frame, warm_frames, bare_frame, names_ms);
    std::printf("  ratio now / before = %.2f\n", now.ms / before.ms);

    std::error_code ec;
    fs::remove_all(root, ec);
    return 0;
}
