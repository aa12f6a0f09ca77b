// The makeover scene's cost, offscreen, pinned to two cores, each figure beside a bare frame
// measured in the same run:
//   (a) the frame of the whole hand with every decoration family on every finger, a ring on
//       every finger and a footer panel open, at 540x960 and at 1080x1920, against a frame of
//       one full-screen textured, blended picture at the same size; goal at most 4 x;
//   (b) the first load of scene 3 in a fresh process and a reload (replay), at 540x960, each
//       from the frame that asks for it to the end of the new scene's first frame; the replay's
//       figure is the median of five, the first after the makeover below, each of the others
//       after the hand is dressed again; goals under 1 s and at most 60 ms;
//   (d) the close-up frame while the nail is rubbed with the meter on, beside the same close-up
//       idle, at 540x960 and 1080x1920; goals: rubbing at most 1.25 x idle, idle at most 4 x
//       the full-screen picture's frame;
//   (c) peak resident memory over a makeover (the scene loaded, every footer panel opened and
//       an item of each chosen, rings put on, the scene replayed), at 540x960; goal under
//       300 MiB;
//   (e) whole makeovers as the demo plays them, through the driver in a fresh process: the
//       demo itself (assets/demo/makeover.jsonl) at 540x960, each makeover's wall time (also
//       in full-screen picture frames of (a)) and the peak memory after it; then the soak
//       (tools/demo/makeover_demo.py --soak, 200 makeovers, at 270x480 as the soak test plays
//       it), how long it took, and at the menu after makeover 10 and after the last: resident
//       memory, goal the last within 5 % of the 10th (beside it the heap in use, which tells a
//       leak from memory the allocator keeps), and the live GL objects of each kind, goal none
//       more (nothing is left over by a scene load). `--soak N` plays N instead.

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "app/game_app.h"
#include "app/host.h"
#include "bench/bench_host.h"
#include "bench/child_process.h"
#include "engine/automation/driver.h"
#include "engine/core/world.h"
#include "engine/render/gl.h"
#include "engine/render/gl_handles.h"
#include "engine/render/render_system.h"
#include "engine/render/sprite_library.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/automation/screen_rect.h"
#include "engine/input/input.h"
#include "game/makeover/GameManager.h"
#include "game/painting/TintaroManager.h"
#include "game/scenes/scenes.h"

namespace lacq {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

std::unique_ptr<app::Host> open_host(int width, int height, const fs::path& data, const std::string& settings = {}) {
    app::HostOptions options;
    options.headless = true;
    options.width = width;
    options.height = height;
    options.data_dir = data.string();
    options.settings_file = settings;
    return bench::open_drawing_host("bench_makeover", options);
}

// The median frame time of `frames` frames, in milliseconds.
double frame_ms(World& world, int frames) {
    for (int i = 0; i < 30; ++i) world.step();
    std::vector<double> times;
    for (int i = 0; i < frames; ++i) {
        Clock::time_point t = Clock::now();
        world.step();
        glFinish();
        times.push_back(seconds_since(t) * 1e3);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

void show_tree(SceneObject* o) {
    if (!o) return;
    o->set_active(true);
    for (Transform* child : o->transform().children()) show_tree(&child->object());
}

// The busiest hand: every decoration family on every finger, a ring on each, a panel open.
void dress_the_hand(World& world) {
    auto* gm = world.find_object_of_type<game::GameManager>();
    if (!gm) {
        std::fprintf(stderr, "bench_makeover: no GameManager in scene 3\n");
        std::exit(1);
    }
    if (gm->welcomepanel) gm->welcomepanel->set_active(false);
    for (game::ObjectList* list : {&gm->nailcolor, &gm->pattrendesgin, &gm->nailart, &gm->stickerpanels, &gm->stonepanel})
        if (list->size() > 1) show_tree((*list)[1].get());
    for (game::ObjectList* rings : {&gm->finger1rings, &gm->finger2rings, &gm->finger3rings, &gm->finger4rings, &gm->finger5rings})
        if (rings->size() > 1) show_tree((*rings)[1].get());
    gm->footersliderSelection(0);
}

void hand_frame_bare(app::Host& host, double* bare);

// A player past the tutorial: the welcome panel rather than the tutorial, and every item open
// (the first-run values are written once, so they do not come back over these).
void returning_player(World& world) {
    world.prefs().set_int("settingsDone166", 24179);
    world.prefs().set_int("tutorial", 1);
}

// The makeover scene loaded for a returning player on a host of its own, five frames in.
std::unique_ptr<app::Host> open_makeover(int width, int height, const fs::path& data) {
    auto host = open_host(width, height, data);
    World& world = host->world();
    game::register_scenes(world);
    returning_player(world);
    world.load_scene_now(game::kMakeoverScene);
    world.run_frames(5);
    return host;
}

double hand_frame(int width, int height, const fs::path& data, double* bare) {
    auto host = open_makeover(width, height, data);
    World& world = host->world();
    dress_the_hand(world);
    double hand = frame_ms(world, 200);

    hand_frame_bare(*host, bare);
    return hand;
}

// One full-screen picture, textured and blended, on the same host.
void hand_frame_bare(app::Host& host_ref, double* bare) {
    app::Host* host = &host_ref;
    World& plain = host->reset_world();
    SceneObject& canvas = plain.create("Canvas");
    canvas.add<ui::RectTransform>();
    canvas.add<ui::Canvas>();
    SceneObject& picture = plain.create("Picture", &canvas);
    picture.add<ui::RectTransform>().set_stretch();
    ui::Image& image = picture.add<ui::Image>();
    image.sprite = host->sprites().get_for_screen("bg/bg0");
    image.color = {1, 1, 1, 0.9f};
    *bare = frame_ms(plain, 200);
}

// The close-up of the index finger with the first colour chosen, idle and then rubbed back and
// forth across the nail one pointer move a frame.
void closeup_frames(int width, int height, const fs::path& data, double* idle, double* rubbing, double* bare) {
    auto host = open_makeover(width, height, data);
    World& world = host->world();
    auto* gm = world.find_object_of_type<game::GameManager>();
    if (!gm) std::exit(1);
    gm->welcomepnalok();
    world.run_frames(240);  // the welcome sequence runs to its end
    gm->fingersclick(1);
    world.run_frames(30);
    auto* tintaro = world.find_object_of_type<game::TintaroManager>();
    if (tintaro) {
        tintaro->color1();  // the host shows once a colour is chosen
        world.run_frames(10);
    }
    SceneObject* card = world.find_path("secondCanvas/ImageCard");
    if (card && !card->active_in_hierarchy()) {
        std::string chain;
        for (SceneObject* o = card; o; o = o->parent()) chain += o->name() + (o->active_self() ? "+ " : "- ");
        std::fprintf(stderr, "bench_makeover: the nail host is hidden: %s\n", chain.c_str());
        card = nullptr;
    }
    if (!tintaro || !card) {
        std::fprintf(stderr, "bench_makeover: no close-up to paint (%s)\n", tintaro ? "no nail host" : "no polish set-up");
        std::exit(1);
    }
    *idle = frame_ms(world, 150);

    Rect r = automation::window_rect(world, *card).value_or(Rect{});
    Input& input = host->input();
    float y = r.y + r.height * 0.5f;
    input.pointer_down({r.x + r.width * 0.2f, y});
    world.step();
    int step = 0;
    std::vector<double> times;
    for (int i = 0; i < 180; ++i) {
        // Across and back, a little further down each pass.
        float t = static_cast<float>(step % 40) / 39.0f;
        float x = step / 40 % 2 == 0 ? r.x + r.width * (0.1f + 0.8f * t) : r.x + r.width * (0.9f - 0.8f * t);
        float row = r.y + r.height * (0.15f + 0.7f * static_cast<float>(step % 400) / 400.0f);
        ++step;
        input.pointer_move({x, row});
        Clock::time_point start = Clock::now();
        world.step();
        glFinish();
        if (i >= 30) times.push_back(seconds_since(start) * 1e3);
    }
    input.pointer_up({r.x, y});
    world.step();
    // The strokes must really paint, or the rubbed frame measures nothing.
    if (tintaro->Progress) std::printf("    (%dx%d: the rubbing painted %.0f %% of the nail)\n", width, height,
                                       tintaro->Progress->GetProgress() * 100.0);
    std::sort(times.begin(), times.end());
    *rubbing = times[times.size() / 2];
    hand_frame_bare(*host, bare);
}

constexpr int kReplays = 5;

// In a fresh process: the first load of scene 3, a makeover and replays; the makeover's peak.
int child(const fs::path& data) {
    auto host = open_host(540, 960, data);
    World& world = host->world();
    game::register_scenes(world);
    returning_player(world);
    world.load_scene_now(game::kSplashScene);
    world.step();
    Clock::time_point t = Clock::now();
    world.load_scene(game::kMakeoverScene);
    world.step();  // the load happens at the end of this frame
    world.step();  // and the new scene's first frame
    double first = seconds_since(t);

    auto* gm = world.find_object_of_type<game::GameManager>();
    if (!gm) return 1;
    gm->welcomepnalok();
    world.run_frames(60);
    for (int panel = 0; panel < 5; ++panel) {
        gm->footersliderSelection(panel);
        world.run_frames(10);
    }
    for (int i = 0; i < 3; ++i) {
        gm->skinToneSelection(i % 2);
        gm->bg_img_change(i % 3);
        gm->simplenalSelection(i % 3);
        gm->naildesginsSelection(i % 2);
        world.run_frames(5);
    }
    gm->ringPanel();
    for (int finger = 0; finger < 5; ++finger) {
        gm->ringingcheck(finger);
        world.run_frames(2);
        gm->ringbtn(1);
        world.run_frames(2);
    }
    dress_the_hand(world);
    world.run_frames(30);

    std::vector<double> reloads;
    for (int i = 0; i < kReplays; ++i) {
        if (i > 0) {
            gm = world.find_object_of_type<game::GameManager>();
            if (!gm) return 1;
            dress_the_hand(world);
            world.run_frames(30);
        }
        t = Clock::now();
        gm->replay();
        world.step();
        world.step();
        reloads.push_back(seconds_since(t));
    }
    std::printf("%.4f", first);
    for (double r : reloads) std::printf(" %.4f", r);
    std::printf("\n");
    return 0;
}

struct ChildResult {
    double first = -1;
    std::vector<double> reloads;  // sorted
    long peak_kib = 0;
    double reload() const { return reloads.empty() ? -1 : reloads[reloads.size() / 2]; }
};

ChildResult makeover_in_a_fresh_process(const fs::path& data) {
    bench::ChildRun run = bench::run_child({"/proc/self/exe", "--child", data.string()}, false);
    ChildResult r;
    r.peak_kib = run.peak_kib;
    if (run.status != 0) return r;
    std::istringstream in(run.output);
    in >> r.first;
    for (double s; in >> s;) r.reloads.push_back(s);
    std::sort(r.reloads.begin(), r.reloads.end());
    return r;
}

// --- (e) whole makeovers through the driver ----------------------------------------------------

// A field of /proc/self/status in KiB ("VmRSS", "VmHWM").
long status_kib(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string prefix = std::string(field) + ":";
    for (std::string line; std::getline(status, line);)
        if (line.rfind(prefix, 0) == 0) return std::atol(line.c_str() + prefix.size());
    return -1;
}

// Where a played script reads the saved state (a `prefs` command, at the menu after each
// makeover and once before the first capture): what the process holds then.
struct Checkpoint {
    double seconds = 0;  // since the script started
    long resident_kib = 0, peak_kib = 0;
    long heap_kib = 0;   // what the allocator has handed out and not had back
    std::array<int, kGlKindCount> gl{};
};

const char* const kGlKindNames[kGlKindCount] = {"textures", "framebuffers", "renderbuffers", "buffers",
                                                "vertex arrays", "shaders", "programs"};

// In a fresh process: the game from the splash as the executable starts it, played by the
// script's lines through the driver; one line a checkpoint on standard output.
int play_child(const std::string& script, const fs::path& data, int width, int height, const std::string& settings) {
    auto host = open_host(width, height, data, settings);
    World& world = host->world();
    game::register_scenes(world);
    world.load_scene_now(game::kSplashScene);
    // Its frames run as the game's headless ones do, until the quit pop-up's yes.
    automation::Driver driver(world, host->input(), host->ui_events(), host->render());
    std::ifstream in(script);
    if (!in) {
        std::fprintf(stderr, "bench_makeover: cannot read the script %s\n", script.c_str());
        return 1;
    }
    Clock::time_point start = Clock::now();
    for (std::string line; !driver.quit_requested() && std::getline(in, line);) {
        if (line.empty()) continue;
        std::string answer = driver.handle(line);
        if (!nlohmann::json::parse(answer, nullptr, false).value("ok", false)) {
            std::fprintf(stderr, "bench_makeover: %s answered %s\n", line.c_str(), answer.c_str());
            return 1;
        }
        if (nlohmann::json::parse(line).value("cmd", "") != "prefs") continue;
        struct mallinfo2 heap = mallinfo2();
        std::printf("%.3f %ld %ld %zu", seconds_since(start), status_kib("VmRSS"), status_kib("VmHWM"),
                    (heap.uordblks + heap.hblkhd) / 1024);
        for (size_t k = 0; k < kGlKindCount; ++k) std::printf(" %d", gl_live_count(static_cast<GlKind>(k)));
        std::printf("\n");
    }
    world.prefs().save();
    return 0;
}

std::vector<Checkpoint> play_in_a_fresh_process(const std::string& script, const fs::path& data, const char* size,
                                                const std::string& settings) {
    bench::ChildRun run =
        bench::run_child({"/proc/self/exe", "--play-child", script, data.string(), size, settings}, false);
    std::vector<Checkpoint> points;
    if (run.status != 0) return points;
    std::istringstream lines(run.output);
    for (Checkpoint c; lines >> c.seconds >> c.resident_kib >> c.peak_kib >> c.heap_kib;) {
        for (int& n : c.gl) lines >> n;
        points.push_back(c);
    }
    return points;
}

// A settings file in `dir` that puts the gallery's pictures in dir/pictures.
std::string gallery_settings(const fs::path& dir) {
    fs::path file = dir / "settings.json";
    fs::create_directories(dir);
    std::ofstream(file) << nlohmann::json{{"gallery", {{"pictures_dir", (dir / "pictures").string()}}}}.dump();
    return file.string();
}

bool whole_makeovers(const fs::path& dir, double bare_frame_ms, int soak_makeovers) {
    auto verdict = [](bool ok) { return ok ? "met" : "NOT MET"; };
    auto mib = [](long kib) { return static_cast<double>(kib) / 1024.0; };
    std::vector<Checkpoint> demo = play_in_a_fresh_process(LACQ_DEMO_SCRIPT, dir / "demo", "540x960",
                                                           gallery_settings(dir / "demo-settings"));
    if (demo.size() != 3) {
        std::fprintf(stderr, "bench_makeover: the demo did not play to its end\n");
        return false;
    }
    std::printf("(e) 540x960, the demo: the opening and the tutorial %.1f s; then", demo[0].seconds);
    for (size_t i = 1; i < demo.size(); ++i) {
        double s = demo[i].seconds - demo[i - 1].seconds;
        std::printf("%s makeover %zu %.1f s (%.0f full-screen picture frames), peak memory %.0f MiB", i > 1 ? ";" : "",
                    i, s, s * 1e3 / bare_frame_ms, mib(demo[i].peak_kib));
    }
    std::printf("\n");

    fs::path script = dir / "soak.jsonl";
    bench::ChildRun written = bench::run_child(
        {LACQ_PYTHON, LACQ_DEMO_GENERATOR, "--soak", std::to_string(soak_makeovers), "--size", "270x480", "--out",
         script.string()},
        false);
    if (written.status != 0) {
        std::fprintf(stderr, "bench_makeover: the soak script could not be written\n");
        return false;
    }
    std::vector<Checkpoint> soak =
        play_in_a_fresh_process(script.string(), dir / "soak", "270x480", gallery_settings(dir / "soak-settings"));
    if (soak.size() != static_cast<size_t>(soak_makeovers) + 1) {
        std::fprintf(stderr, "bench_makeover: the soak stopped after %zu of %d makeovers\n",
                     soak.empty() ? 0 : soak.size() - 1, soak_makeovers);
        return false;
    }
    const Checkpoint &tenth = soak[10], &last = soak.back();
    double growth = 100.0 * static_cast<double>(last.resident_kib - tenth.resident_kib) /
                    static_cast<double>(tenth.resident_kib);
    double took = last.seconds - soak[0].seconds;
    std::printf("(e) 270x480, %d makeovers in one process: %.0f s (%.1f s a makeover); resident memory after 10 "
                "%.1f MiB, after %d %.1f MiB: %+.1f %% (goal within 5 %%) %s; the heap in use %.1f and %.1f MiB\n",
                soak_makeovers, took, took / soak_makeovers, mib(tenth.resident_kib), soak_makeovers,
                mib(last.resident_kib), growth, verdict(growth <= 5.0), mib(tenth.heap_kib), mib(last.heap_kib));
    bool level = true;
    std::string counts;
    for (size_t k = 0; k < kGlKindCount; ++k) {
        level = level && last.gl[k] <= tenth.gl[k];
        counts += (k ? ", " : "") + std::string(kGlKindNames[k]) + " " + std::to_string(tenth.gl[k]) + " and " +
                  std::to_string(last.gl[k]);
    }
    std::printf("(e) live GL objects at the menu after makeover 10 and after %d: %s (goal none more) %s\n",
                soak_makeovers, counts.c_str(), verdict(level));
    return true;
}

}  // namespace
}  // namespace lacq

int main(int argc, char** argv) {
    using namespace lacq;
    // As the game's own main() does; the soak's memory is the game's.
    app::hold_the_allocators_mmap_threshold();
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (argc == 3 && std::strcmp(argv[1], "--child") == 0) return child(argv[2]);
    if (argc >= 2 && std::strcmp(argv[1], "--play-child") == 0) {
        int w = 0, h = 0;
        if (argc != 6 || std::sscanf(argv[4], "%dx%d", &w, &h) != 2) return 2;
        return play_child(argv[2], argv[3], w, h, argv[5]);
    }
    int soak_makeovers = 200;
    if (argc == 3 && std::strcmp(argv[1], "--soak") == 0) soak_makeovers = std::max(10, std::atoi(argv[2]));

    bench::pin_to_two_cores();
    fs::path dir = fs::temp_directory_path() / ("lacq-bench-makeover-" + std::to_string(getpid()));
    fs::create_directories(dir);
    auto verdict = [](bool ok) { return ok ? "met" : "NOT MET"; };

    ChildResult c = makeover_in_a_fresh_process(dir / "child");
    if (c.first < 0 || c.reloads.size() != kReplays) {
        std::fprintf(stderr, "bench_makeover: the makeover run failed\n");
        return 1;
    }
    double bare_540 = 0;
    for (auto [w, h] : {std::pair{540, 960}, std::pair{1080, 1920}}) {
        double bare = 0;
        double hand = hand_frame(w, h, dir / ("hand" + std::to_string(w)), &bare);
        if (w == 540) bare_540 = bare;
        std::printf("(a) %dx%d: the dressed hand %.2f ms a frame, a full-screen picture %.2f ms: %.1f x "
                    "(goal at most 4 x) %s\n",
                    w, h, hand, bare, hand / bare, verdict(hand / bare <= 4));
    }
    for (auto [w, h] : {std::pair{540, 960}, std::pair{1080, 1920}}) {
        double idle = 0, rubbing = 0, bare = 0;
        closeup_frames(w, h, dir / ("closeup" + std::to_string(w)), &idle, &rubbing, &bare);
        std::printf("(d) %dx%d: the close-up rubbed %.2f ms, idle %.2f ms: %.2f x (goal at most 1.25 x) %s; idle against "
                    "a full-screen picture %.2f ms: %.1f x (goal at most 4 x) %s\n",
                    w, h, rubbing, idle, rubbing / idle, verdict(rubbing / idle <= 1.25), bare, idle / bare,
                    verdict(idle / bare <= 4));
    }
    std::printf("(b) 540x960: first load of scene 3 %.0f ms (goal under 1 s) %s; replay %.0f ms, the median of %d "
                "(%.0f to %.0f) (goal at most 60 ms) %s\n",
                c.first * 1e3, verdict(c.first < 1), c.reload() * 1e3, kReplays, c.reloads.front() * 1e3,
                c.reloads.back() * 1e3, verdict(c.reload() <= 0.06));
    std::printf("(c) 540x960: peak resident memory over a makeover %.0f MiB (goal under 300 MiB) %s\n",
                static_cast<double>(c.peak_kib) / 1024.0, verdict(c.peak_kib < 300 * 1024));
    std::fflush(stdout);
    bool played = whole_makeovers(dir / "whole", bare_540, soak_makeovers);
    fs::remove_all(dir);
    return played ? 0 : 1;
}
