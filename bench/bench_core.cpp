// The cost of the frame loop itself: behaviours updated, routines resumed, objects found; and
// whether it grows with what is due rather than with the scene.
//
//   BM_MakeoverFrame_Engine        world.step() with no frame systems (no drawing), for a scene
//                                  of the makeover scene's size: 1,500 objects, 300 behaviours,
//                                  400 UI images under two overlay canvases
//   BM_MakeoverFrame_EngineAndUi   the same plus the UI event system's per-frame layout pass
//   BM_BareFrame540x960            one camera clearing one layer at 540 x 960, presented, on a
//                                  real GL context (offscreen display), with a glFinish so the
//                                  GPU's work is inside the time
//   BM_DueDelayedCalls/N           the frame in which N delayed calls (invoke) fall due
//   BM_DestroyWorld/N              tearing down a world of N objects that all run a routine
//   BM_LoadMakeoverSizedSceneFile  reading, checking and building a scene file of that size
//                                  (pictures named, not decoded)
//   BM_ScratchDemoResidentMemory   resident memory after 300 and 3,000 headless frames of the
//                                  scratch demo scene (scene 5), as counters
//
// After the run a few lines compare the figures with their goals (with repetitions, on
// the fastest of them; the growth of delayed calls and teardown from 1,000 to 10,000 on the
// medians of the nine repetitions those two always run). Run on two cores:
//   taskset -c 0,1 build/bench/bench_core --benchmark_repetitions=5
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "app/host.h"
#include "bench/bench_host.h"
#include "engine/automation/probe.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/render/display.h"
#include "engine/render/gl.h"
#include "engine/render/render_system.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite_library.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_renderer.h"
#include "engine/scene/reflect.h"
#include "engine/scene/scene_file.h"
#include "game/scenes/scenes.h"
#include "game/scenes/types.h"
#include <nlohmann/json.hpp>

namespace {

using namespace lacq;
using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// --- the existing small frame benchmarks ------------------------------------------------------

// The game's host without a display: the world and the frame systems that do not draw.
std::unique_ptr<app::Host> engine_host() {
    app::HostOptions options;
    options.graphics = false;
    return bench::open_host("bench_core", options);
}

class Spinner : public Behaviour {
public:
    void update() override { transform().set_local_rotation(transform().local_rotation() + 1); }
};

class Waiter : public Behaviour {
public:
    Routine loop() {
        for (;;) co_await WaitForSeconds{0.05f};
    }
    void start() override { start_routine(loop()); }
};

void BM_FrameWithBehavioursAndRoutines(benchmark::State& state) {
    auto host = engine_host();
    World& world = host->world();
    world.build([&] {
        for (int i = 0; i < state.range(0); ++i) {
            SceneObject& o = world.create("Object" + std::to_string(i));
            o.add<Spinner>();
            o.add<Waiter>();
        }
    });
    for (auto _ : state) world.step();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FrameWithBehavioursAndRoutines)->Arg(100)->Arg(1000);

void BM_FindByNameAmongObjects(benchmark::State& state) {
    auto host = engine_host();
    World& world = host->world();
    for (int i = 0; i < state.range(0); ++i) world.create("Object" + std::to_string(i));
    world.create("S_Canvas");
    for (auto _ : state) benchmark::DoNotOptimize(world.find("S_Canvas"));
}
BENCHMARK(BM_FindByNameAmongObjects)->Arg(1000);

// With --benchmark_repetitions, the fastest repetition is reported beside the mean and median:
// on a shared machine other work only ever adds time, so the goals are judged on it.
double fastest(const std::vector<double>& v) { return v.empty() ? 0 : *std::min_element(v.begin(), v.end()); }

// --- a scene of the makeover scene's size -----------------------------------------------------

// Game scripts of the kinds the makeover scene carries: most look at their state each frame,
// some blink on a routine, some keep a delayed call going.
class Watcher : public Behaviour {
public:
    int* counter = nullptr;
    void update() override {
        if (transform().local_position().x > 1e9f) ++*counter;
    }
};

class Blinker : public Behaviour {
public:
    Routine blink() {
        for (;;) {
            co_await WaitForSeconds{0.5f};
            if (auto* image = object().get<ui::Image>()) image->color.a = image->color.a > 0.5f ? 0.4f : 1.0f;
        }
    }
    void start() override { start_routine(blink()); }
};

class Ticker : public Behaviour {
public:
    int ticks = 0;
    void tick() { ++ticks; }
    static void reflect(scene::Reflector<Ticker>& r) { r.op("tick", &Ticker::tick); }
    void update() override {
        if (!is_invoking("tick")) invoke("tick", 0.25f);
    }
};

struct SceneSize {
    int objects = 0, behaviours = 0, images = 0;
};

// Builds, inside one World::build, a scene shaped like the makeover scene: two overlay
// canvases (the main one with ten catalogue families of buttons with lock badges, five
// decoration lists of containers with five finger slots each, ring sets and tutorial objects;
// a popup canvas of panels), a world-space hand with its nails on a second camera layer, the
// game manager. Exactly 1,500 objects, 300 behaviours (buttons and scripts; the images'
// own Graphic behaviours are counted apart) and 400 images.
SceneSize build_makeover_sized_scene(World& world, int* counter) {
    SceneSize size;
    int scripts = 0;
    auto object = [&](const std::string& name, SceneObject* parent) -> SceneObject& {
        ++size.objects;
        return world.create(name, parent);
    };
    auto ui_object = [&](const std::string& name, SceneObject* parent, Vec2 anchor, Vec2 extent) -> SceneObject& {
        SceneObject& o = object(name, parent);
        o.add<ui::RectTransform>().set_fixed(anchor, extent);
        return o;
    };
    auto image = [&](SceneObject& o) -> ui::Image& {
        ++size.images;
        return o.add<ui::Image>();
    };
    // Scripts spread over the scene: four watchers to one blinker to one ticker.
    auto script = [&](SceneObject& o) {
        ++size.behaviours;
        int kind = scripts++ % 6;
        if (kind == 4) o.add<Blinker>();
        else if (kind == 5) o.add<Ticker>();
        else o.add<Watcher>().counter = counter;
    };
    auto f = [](int i, int n) { return (static_cast<float>(i) + 0.5f) / static_cast<float>(n); };

    world.build([&] {
        SceneObject& manager = object("GameManager", nullptr);
        script(manager);
        object("Main Camera", nullptr).add<Camera>().culling_mask = 1u << 0;
        Camera& nail_camera = object("NailCamera", nullptr).add<Camera>();
        nail_camera.culling_mask = 1u << 8;
        nail_camera.depth = 1;
        nail_camera.clear_flags = CameraClearFlags::Nothing;

        // The hand: five fingers, each with its nail on the nail camera's layer.
        SceneObject& hand = object("Hand", nullptr);
        hand.add<SpriteRenderer>();
        for (int i = 0; i < 5; ++i) {
            SceneObject& finger = object("finger" + std::to_string(i), &hand);
            finger.add<SpriteRenderer>().sorting_order = 1;
            SceneObject& nail = object("nail", &finger);
            nail.set_layer(8);
            nail.add<SpriteRenderer>().sorting_order = 2;
            script(nail);
        }

        SceneObject& canvas = object("maincanvas", nullptr);
        canvas.add<ui::RectTransform>();
        canvas.add<ui::Canvas>();
        image(ui_object("Background", &canvas, {0.5f, 0.5f}, {1080, 1920}));

        // Ten catalogue families of 12 buttons, each with its lock badge; one family shown.
        SceneObject& catalogue = ui_object("catalogue", &canvas, {0.5f, 0.2f}, {1080, 400});
        for (int family = 0; family < 10; ++family) {
            SceneObject& panel = ui_object("family" + std::to_string(family), &catalogue, {0.5f, 0.5f}, {1080, 400});
            image(panel);
            script(panel);
            for (int item = 0; item < 12; ++item) {
                SceneObject& button = ui_object("item" + std::to_string(item), &panel, {f(item, 12), 0.5f}, {64, 64});
                image(button);
                button.add<ui::Button>();
                ++size.behaviours;
                SceneObject& badge = ui_object("lock", &button, {0.8f, 0.8f}, {24, 24});
                image(badge).raycast_target = false;
                if (item % 3 == 0) badge.set_active(false);
            }
            if (family != 0) panel.set_active(false);
        }

        // Five decoration lists of sixteen containers, each with five finger slots.
        for (int list = 0; list < 5; ++list) {
            SceneObject& deco = ui_object("decorations" + std::to_string(list), &canvas, {0.5f, 0.6f}, {1000, 200});
            script(deco);
            for (int c = 0; c < 16; ++c) {
                SceneObject& container = ui_object("container" + std::to_string(c), &deco, {f(c, 16), 0.5f}, {60, 160});
                image(container);
                if (c % 2 == 0) script(container);
                for (int slot = 0; slot < 5; ++slot) {
                    SceneObject& s = ui_object("finger" + std::to_string(slot), &container, {f(slot, 5), 0.3f}, {20, 30});
                    if (slot == 0) script(s);
                }
            }
            if (list > 1) deco.set_active(false);
        }

        // Ring sets: rings of ten icons.
        SceneObject& rings = ui_object("rings", &canvas, {0.5f, 0.8f}, {1000, 200});
        for (int set = 0; set < 4; ++set) {
            SceneObject& ring = ui_object("ringset" + std::to_string(set), &rings, {f(set, 4), 0.5f}, {150, 150});
            script(ring);
            for (int i = 0; i < 10; ++i) image(ui_object("ring" + std::to_string(i), &ring, {f(i, 10), 0.5f}, {14, 14}));
            if (set > 1) ring.set_active(false);
        }

        // The popup canvas: panels of buttons and texts-to-be, all but one closed.
        SceneObject& popup = object("PopupCanvas", nullptr);
        popup.add<ui::RectTransform>();
        popup.add<ui::Canvas>().sort_order = 10;
        for (int p = 0; p < 4; ++p) {
            SceneObject& panel = ui_object("panel" + std::to_string(p), &popup, {0.5f, 0.5f}, {900, 1200});
            image(panel);
            script(panel);
            for (int i = 0; i < 6; ++i) {
                SceneObject& row = ui_object("row" + std::to_string(i), &panel, {0.5f, f(i, 6)}, {800, 80});
                image(row);
                if (i % 2 == 0) script(row);
            }
            if (p != 0) panel.set_active(false);
        }

        // Tutorial objects and plain slots make up the rest: the scene's many empty holders.
        SceneObject& tutorial = ui_object("tutorial", &canvas, {0.5f, 0.5f}, {1080, 1920});
        tutorial.set_active(false);
        SceneObject* step = nullptr;
        for (int i = 0; size.objects < 1500; ++i) {
            if (i % 10 == 0) step = &ui_object("step" + std::to_string(i / 10), &tutorial, {0.5f, 0.5f}, {500, 500});
            else {
                SceneObject& o = ui_object("hint" + std::to_string(i), step, {0.5f, 0.5f}, {50, 50});
                if (size.images < 400) image(o);
                if (size.behaviours < 300) script(o);
            }
        }
        while (size.behaviours < 300) script(manager);
    });
    return size;
}

void check_size(benchmark::State& state, const SceneSize& size) {
    if (size.objects != 1500 || size.behaviours != 300 || size.images != 400)
        state.SkipWithError(("scene is not the makeover scene's size: " + std::to_string(size.objects) + " objects, " +
                             std::to_string(size.behaviours) + " behaviours, " + std::to_string(size.images) +
                             " images")
                                .c_str());
    state.counters["objects"] = size.objects;
    state.counters["behaviours"] = size.behaviours;
    state.counters["images"] = size.images;
}

void BM_MakeoverFrame_Engine(benchmark::State& state) {
    World world;
    world.application().set_screen_size(540, 960);
    int counter = 0;
    SceneSize size = build_makeover_sized_scene(world, &counter);
    check_size(state, size);
    for (int i = 0; i < 10; ++i) world.step();
    for (auto _ : state) world.step();
    benchmark::DoNotOptimize(counter);
}
BENCHMARK(BM_MakeoverFrame_Engine)->ComputeStatistics("min", fastest)->Unit(benchmark::kMicrosecond);

void BM_MakeoverFrame_EngineAndUi(benchmark::State& state) {
    World world;
    world.application().set_screen_size(540, 960);
    ui::EventSystem events;
    world.add_system(events);
    int counter = 0;
    SceneSize size = build_makeover_sized_scene(world, &counter);
    check_size(state, size);
    for (int i = 0; i < 10; ++i) world.step();
    for (auto _ : state) world.step();
    benchmark::DoNotOptimize(counter);
}
BENCHMARK(BM_MakeoverFrame_EngineAndUi)->ComputeStatistics("min", fastest)->Unit(benchmark::kMicrosecond);

// --- loading a scene file of the makeover scene's size ----------------------------------------

// A scene file of 1,500 objects under one canvas in panels of 50, 400 of them images, 300 of
// them buttons bound to an operation: the makeover scene's size and mix. Pictures are named but
// not decoded (the world has no sprite library), so this is the reading, checking and building.
std::string write_makeover_sized_scene_file() {
    nlohmann::json objects = nlohmann::json::array();
    nlohmann::json panels = nlohmann::json::array();
    for (int p = 0; p < 30; ++p) {
        nlohmann::json items = nlohmann::json::array();
        for (int k = 0; k < 49; ++k) {
            int i = p * 49 + k;
            nlohmann::json comps = nlohmann::json::array();
            if (i < 400) comps.push_back({{"type", "Image"}, {"sprite", "bg/bg" + std::to_string(i % 6)}});
            if (i < 300)
                comps.push_back({{"type", "Button"}, {"on_click", {{{"target", "maincanvas"}, {"op", "clicked"}}}}});
            items.push_back({{"name", "item" + std::to_string(i)},
                             {"rect", {{"anchor", {0.5, 0.5}}, {"size", {160, 160}}, {"pos", {k * 10, p * 10}}}},
                             {"components", comps}});
        }
        panels.push_back({{"name", "panel" + std::to_string(p)}, {"rect", {{"stretch", 0}}}, {"children", items}});
    }
    objects.push_back({{"name", "maincanvas"},
                       {"components", {{{"type", "Canvas"}}, {{"type", "ClickProbe"}, {"label", "bench"}}}},
                       {"children", panels}});
    std::string path = "/tmp/lacq-bench-core-scene-" + std::to_string(getpid()) + ".json";
    std::ofstream(path) << nlohmann::json{{"name", "makeover_sized"}, {"objects", objects}}.dump(1);
    return path;
}

void BM_LoadMakeoverSizedSceneFile(benchmark::State& state) {
    game::register_types();
    automation::register_probes();
    std::string path = write_makeover_sized_scene_file();
    scene::AssetFolders folders{app::Host::assets_folder({}), app::Host::sounds_folder({})};
    size_t objects = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto world = std::make_unique<World>();
        state.ResumeTiming();
        auto errors = scene::load_scene_file(*world, path, folders);
        state.PauseTiming();
        if (!errors.empty()) state.SkipWithError(errors.front().line().c_str());
        objects = world->object_count();
        world.reset();
        state.ResumeTiming();
    }
    state.counters["objects"] = static_cast<double>(objects);
    std::remove(path.c_str());
}
BENCHMARK(BM_LoadMakeoverSizedSceneFile)->ComputeStatistics("min", fastest)->Unit(benchmark::kMillisecond);

// --- one real GL display, shared by the GL benchmarks -----------------------------------------

constexpr int kGlWidth = 540, kGlHeight = 960;  // the game's default window

struct GlRig {
    std::unique_ptr<Display> display;
    std::unique_ptr<RenderSystem> render;
    std::unique_ptr<SpriteLibrary> sprites;
    std::unique_ptr<ui::UiRenderer> ui_renderer;
    std::string error;
};

GlRig* g_rig = nullptr;

GlRig& gl_rig() {
    if (g_rig) return *g_rig;
    g_rig = new GlRig;
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    Display::Created created = Display::create_headless(kGlWidth, kGlHeight);
    if (!created) {
        g_rig->error = created.error;
        return *g_rig;
    }
    g_rig->display = std::move(created.display);
    g_rig->render = std::make_unique<RenderSystem>(*g_rig->display, app::Host::assets_folder({}) + "/shaders");
    // Every frame drawn, as a window whose picture changes every frame draws it.
    g_rig->render->set_screen_frames(ScreenFrames::Always);
    g_rig->sprites = std::make_unique<SpriteLibrary>(app::Host::assets_folder({}) + "/sprites");
    g_rig->ui_renderer = std::make_unique<ui::UiRenderer>(*g_rig->render);
    return *g_rig;
}

// GL objects go while the context is still there.
void release_gl_rig() {
    if (!g_rig) return;
    if (g_rig->sprites) g_rig->sprites->clear();
    g_rig->ui_renderer.reset();
    g_rig->render.reset();
    g_rig->display.reset();
    delete g_rig;
    g_rig = nullptr;
}

void BM_BareFrame540x960(benchmark::State& state) {
    GlRig& rig = gl_rig();
    if (!rig.display) {
        state.SkipWithError(rig.error.c_str());
        return;
    }
    World world;
    world.add_system(*rig.render);
    world.create("Main Camera").add<Camera>().culling_mask = 1u << 0;
    for (int i = 0; i < 10; ++i) {
        world.step();
        glFinish();
    }
    for (auto _ : state) {
        world.step();
        glFinish();
    }
}
BENCHMARK(BM_BareFrame540x960)->ComputeStatistics("min", fastest)->Unit(benchmark::kMicrosecond)->UseRealTime();

// --- delayed calls and teardown: linear in the count ------------------------------------------

class Pinger : public Behaviour {
public:
    int* calls = nullptr;
    void ping() { ++*calls; }
    static void reflect(scene::Reflector<Pinger>& r) { r.op("ping", &Pinger::ping); }
};

// N calls from 100 behaviours, at slightly different delays, all falling due in one frame.
void BM_DueDelayedCalls(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    int calls = 0;
    for (auto _ : state) {
        World world;
        std::vector<Pinger*> hosts;
        for (int h = 0; h < 100; ++h) {
            Pinger& p = world.create("Host" + std::to_string(h)).add<Pinger>();
            p.calls = &calls;
            hosts.push_back(&p);
        }
        world.step();
        for (int i = 0; i < n; ++i)
            hosts[static_cast<size_t>(i % 100)]->invoke("ping", static_cast<float>(i % 10) * 0.001f);
        auto start = Clock::now();
        world.step();
        state.SetIterationTime(seconds_since(start));
    }
    if (calls != n * static_cast<int>(state.iterations())) state.SkipWithError("not every call ran");
    state.SetItemsProcessed(state.iterations() * n);
}
// The growth goals compare medians of this many repetitions: a ten times larger scene no longer
// sits in a core's own cache, and other work on the machine slows some repetitions of it.
constexpr int kGrowthRepetitions = 9;

BENCHMARK(BM_DueDelayedCalls)->ComputeStatistics("min", fastest)->Arg(1000)->Arg(10000)->Repetitions(kGrowthRepetitions)->UseManualTime()->Unit(benchmark::kMillisecond);

class Looper : public Behaviour {
public:
    Routine loop() {
        for (;;) co_await WaitForSeconds{1.0f};
    }
    void start() override { start_routine(loop()); }
};

// N objects in trees of ten (a root and nine children), each running a routine, half of them
// with a delayed call pending; timed from the world's destructor's start to its end.
void BM_DestroyWorld(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        auto world = std::make_unique<World>();
        world->build([&] {
            SceneObject* root = nullptr;
            for (int i = 0; i < n; ++i) {
                SceneObject& o = world->create("Object" + std::to_string(i), i % 10 == 0 ? nullptr : root);
                if (i % 10 == 0) root = &o;
                o.add<Looper>();
                if (i % 2 == 0) o.add<Ticker>();
            }
        });
        world->step();
        world->step();
        auto start = Clock::now();
        world.reset();
        state.SetIterationTime(seconds_since(start));
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_DestroyWorld)->ComputeStatistics("min", fastest)->Arg(1000)->Arg(3000)->Arg(10000)->Repetitions(kGrowthRepetitions)->UseManualTime()->Unit(benchmark::kMillisecond);

// --- resident memory over a long headless run -------------------------------------------------

double resident_mb() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// The scratch demo scene (build index 5) as the headless game runs it: input, the UI event
// system, cameras and the UI drawn and presented every frame, nothing waiting on the GPU.
void BM_ScratchDemoResidentMemory(benchmark::State& state) {
    GlRig& rig = gl_rig();
    if (!rig.display) {
        state.SkipWithError(rig.error.c_str());
        return;
    }
    double after_300 = 0, after_3000 = 0;
    for (auto _ : state) {
        Input input;
        input.set_picture(PictureFrame::fit(kGlWidth, kGlHeight));
        ui::EventSystem events;
        World world;
        world.application().set_screen_size(kGlWidth, kGlHeight);
        world.provide(*rig.sprites);
        for (FrameSystem* s : std::vector<FrameSystem*>{&input, &events, rig.render.get(), rig.ui_renderer.get()})
            world.add_system(*s);
        game::register_scenes(world);
        world.load_scene_now(game::kScratchDemoScene);
        world.run_frames(300);
        after_300 = resident_mb();
        world.run_frames(2700);
        after_3000 = resident_mb();
    }
    state.counters["rss_300_MB"] = after_300;
    state.counters["rss_3000_MB"] = after_3000;
    state.counters["growth_pct"] = 100.0 * (after_3000 - after_300) / after_300;
    state.counters["growth_KB_per_frame"] = (after_3000 - after_300) * 1024.0 / 2700.0;
}
BENCHMARK(BM_ScratchDemoResidentMemory)->Iterations(1)->Repetitions(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// --- the goals --------------------------------------------------------------------------------

// Prints as the console reporter does and keeps each run's time and counters for the goals.
class GoalReporter : public benchmark::ConsoleReporter {
public:
    struct Result {
        double ms = 0;  // real time per iteration, in milliseconds
        std::map<std::string, double> counters;
    };
    std::map<std::string, Result> results;
    std::map<std::string, Result> medians;  // of the benchmarks run with repetitions

    // With --benchmark_repetitions, the fastest repetition stands for the benchmark.
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            bool aggregate = run.run_type == Run::RT_Aggregate;
            bool fastest = aggregate && run.aggregate_name == "min";
            bool median = aggregate && run.aggregate_name == "median";
            if (run.error_occurred || (run.run_type != Run::RT_Iteration && !fastest && !median)) continue;
            Result r;
            r.ms = run.GetAdjustedRealTime() * to_ms(run.time_unit);
            for (const auto& [name, counter] : run.counters) r.counters[name] = counter.value;
            (median ? medians : results)[run.run_name.str()] = r;
        }
    }

    // The run named `name`, or `name/...` (a run's name carries its options after a slash).
    const Result* find(const std::string& name) const { return find_in(results, name); }
    // Its median, or the run itself when it ran once.
    const Result* median(const std::string& name) const {
        const Result* m = find_in(medians, name);
        return m ? m : find(name);
    }

private:
    static const Result* find_in(const std::map<std::string, Result>& runs, const std::string& name) {
        for (const auto& [full, r] : runs)
            if (full == name || full.rfind(name + "/", 0) == 0) return &r;
        return nullptr;
    }
    static double to_ms(benchmark::TimeUnit unit) {
        switch (unit) {
        case benchmark::kNanosecond: return 1e-6;
        case benchmark::kMicrosecond: return 1e-3;
        case benchmark::kMillisecond: return 1;
        case benchmark::kSecond: return 1e3;
        }
        return 1;
    }
};

void print_goals(const GoalReporter& r) {
    std::printf("\nGoals:\n");
    auto verdict = [](bool ok) { return ok ? "met" : "NOT MET"; };
    const auto* engine = r.find("BM_MakeoverFrame_Engine");
    const auto* engine_ui = r.find("BM_MakeoverFrame_EngineAndUi");
    const auto* bare = r.find("BM_BareFrame540x960");
    if (engine && bare) {
        double ratio = engine->ms / bare->ms;
        std::printf("  frame's engine cost, makeover-sized scene: %.1f us = %.3f of a bare 540x960 frame (%.1f us); "
                    "goal at most 0.1: %s\n",
                    engine->ms * 1e3, ratio, bare->ms * 1e3, verdict(ratio <= 0.1));
        if (engine_ui)
            std::printf("    with the UI event system's layout pass: %.1f us = %.3f of the bare frame\n",
                        engine_ui->ms * 1e3, engine_ui->ms / bare->ms);
    }
    auto growth = [&](const char* what, const std::string& small, const std::string& large) {
        const auto* a = r.median(small);
        const auto* b = r.median(large);
        if (!a || !b) return;
        double x = b->ms / a->ms;
        std::printf("  %s (medians): %.3f ms for 1,000, %.3f ms for 10,000: %.1fx; goal about 10x at most (judged as "
                    "12x, for caches and noise): %s\n",
                    what, a->ms, b->ms, x, verdict(x <= 12));
    };
    growth("due delayed calls", "BM_DueDelayedCalls/1000", "BM_DueDelayedCalls/10000");
    growth("world teardown", "BM_DestroyWorld/1000", "BM_DestroyWorld/10000");
    if (const auto* t = r.median("BM_DestroyWorld/3000")) std::printf("    (teardown of 3,000 objects: %.3f ms)\n", t->ms);
    if (const auto* l = r.find("BM_LoadMakeoverSizedSceneFile"))
        std::printf("  loading a makeover-sized scene file (1,500 objects, pictures not decoded): %.1f ms; goal under "
                    "50 ms: %s\n",
                    l->ms, verdict(l->ms < 50));
    if (const auto* m = r.find("BM_ScratchDemoResidentMemory")) {
        double a = m->counters.at("rss_300_MB"), b = m->counters.at("rss_3000_MB");
        double pct = m->counters.at("growth_pct");
        std::printf("  scratch demo resident memory: %.1f MB after 300 frames, %.1f MB after 3,000 (%+.1f%%, %.0f KB a "
                    "frame); goal within 5%%: %s\n",
                    a, b, pct, m->counters.at("growth_KB_per_frame"), verdict(pct <= 5 && pct >= -5));
    }
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    // Delayed calls find their operations by name in the type registry.
    TypeRegistry::global().add<Ticker>("Ticker");
    TypeRegistry::global().add<Pinger>("Pinger");
    GoalReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    print_goals(reporter);
    release_gl_rig();
    benchmark::Shutdown();
    return 0;
}
