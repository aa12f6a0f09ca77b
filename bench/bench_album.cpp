// The album of past makeovers with 200 keepsakes (1080x1920 pictures as SAVE keeps them), at the
// main menu, offscreen at 540x960, pinned to two cores:
//   (a) opening the album to its first frame drawn, once with no thumbnails made yet and once
//       with them cached beside the pictures; goal under 300 ms;
//   (b) a frame while the grid is dragged (one pointer move a frame, new rows coming into view)
//       against an idle album frame; goal at most 1.5 x;
//   (c) resident memory with the album open and scrolled through, over the menu's; goal at most
//       +64 MiB.
// The pictures are made once into a folder of their own and copied for each run.

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/host.h"
#include "bench/bench_host.h"
#include "bench/child_process.h"
#include "engine/automation/screen_rect.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/render/gl.h"
#include "engine/render/image.h"
#include "game/album/AlbumCanvas.h"
#include "game/album/album_store.h"
#include "game/scenes/scenes.h"

namespace lacq {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kPictures = 200;

double ms_since(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

long rss_kib() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return 0;
}

// 200 keepsakes of a few looks, saved a minute apart.
void make_album(const fs::path& data) {
    game::AlbumStore album(data.string());
    std::vector<std::vector<uint8_t>> looks;
    for (int k = 0; k < 4; ++k) {
        Image picture(1080, 1920);
        for (int y = 0; y < 1920; ++y)
            for (int x = 0; x < 1080; ++x)
                picture.set_pixel(x, y, {static_cast<uint8_t>(200 + k * 12), static_cast<uint8_t>((x + y * k) % 256),
                                         static_cast<uint8_t>(y * 255 / 1920), 255});
        looks.push_back(picture.encode_png());
    }
    for (int i = 0; i < kPictures; ++i)
        if (!album.add(looks[static_cast<size_t>(i % 4)], i, 1'790'000'000 + 60LL * i)) std::exit(1);
}

std::unique_ptr<app::Host> open_menu(const fs::path& data) {
    app::HostOptions options;
    options.headless = true;
    options.width = 540;
    options.height = 960;
    options.data_dir = data.string();
    std::unique_ptr<app::Host> host = bench::open_host("bench_album", options);
    World& world = host->world();
    game::register_scenes(world);
    world.load_scene_now(game::kMainMenuScene);
    world.run_frames(30);
    return host;
}

game::AlbumCanvas& album_of(World& world) {
    auto* album = world.find_object_of_type<game::AlbumCanvas>();
    if (!album) {
        std::fprintf(stderr, "bench_album: the menu has no album\n");
        std::exit(1);
    }
    return *album;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double frame(World& world) {
    Clock::time_point t = Clock::now();
    world.step();
    glFinish();
    return ms_since(t);
}

struct Figures {
    double open_ms = 0, idle_ms = 0, scroll_ms = 0;
    long menu_kib = 0, open_kib = 0;
};

Figures run(const fs::path& data) {
    Figures f;
    auto host = open_menu(data);
    World& world = host->world();
    f.menu_kib = rss_kib();
    game::AlbumCanvas& album = album_of(world);
    Clock::time_point t = Clock::now();
    album.open();
    world.step();
    glFinish();
    f.open_ms = ms_since(t);
    // Every visible thumbnail in, then idle frames.
    for (int i = 0; i < 600 && album.pictures().size() == kPictures; ++i) {
        world.step();
        bool all = true;
        for (int k = 0; k < 12; ++k) all = all && album.cell_picture(k) >= 0;
        if (all && i > 120) break;
    }
    std::vector<double> idle, scroll;
    for (int i = 0; i < 120; ++i) idle.push_back(frame(world));
    f.idle_ms = median(idle);

    // Dragged up through the whole album and back, one move a frame.
    Input& input = host->input();
    SceneObject* grid = world.find_path("AlbumCanvas/albumRoot/albumGrid");
    Rect r = grid ? automation::window_rect(world, *grid).value_or(Rect{}) : Rect{};
    float x = r.x + r.width / 2, bottom = r.y + r.height * 0.85f, top = r.y + r.height * 0.15f;
    for (int pass = 0; pass < 8; ++pass) {
        input.pointer_down({x, pass % 2 ? top : bottom});
        world.step();
        for (int i = 1; i <= 40; ++i) {
            float s = static_cast<float>(i) / 40;
            input.pointer_move({x, pass % 2 ? top + (bottom - top) * s : bottom - (bottom - top) * s});
            scroll.push_back(frame(world));
        }
        input.pointer_up({x, pass % 2 ? bottom : top});
        world.step();
    }
    f.scroll_ms = median(scroll);
    f.open_kib = rss_kib();
    return f;
}

}  // namespace
}  // namespace lacq

int main() {
    using namespace lacq;
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    bench::pin_to_two_cores();
    fs::path dir = fs::temp_directory_path() / ("lacq-bench-album-" + std::to_string(getpid()));
    fs::create_directories(dir / "data");
    make_album(dir / "data");
    auto verdict = [](bool ok) { return ok ? "met" : "NOT MET"; };
    Figures cold = run(dir / "data");  // thumbnails made on the way
    Figures warm = run(dir / "data");  // thumbnails read from the cache
    std::printf("(a) opening the album of %d to its first frame: %.1f ms with no thumbnails yet, %.1f ms with them "
                "cached (goal under 300 ms) %s\n",
                kPictures, cold.open_ms, warm.open_ms, verdict(cold.open_ms < 300 && warm.open_ms < 300));
    std::printf("(b) a scrolling frame %.2f ms, an idle album frame %.2f ms: %.2f x (goal at most 1.5 x) %s\n",
                warm.scroll_ms, warm.idle_ms, warm.scroll_ms / warm.idle_ms, verdict(warm.scroll_ms <= 1.5 * warm.idle_ms));
    double extra = static_cast<double>(warm.open_kib - warm.menu_kib) / 1024.0;
    std::printf("(c) resident memory with the album open and scrolled through: +%.1f MiB over the menu (goal at most "
                "+64 MiB) %s\n",
                extra, verdict(extra <= 64));
    fs::remove_all(dir);
    return 0;
}
