// The cost of the frame loop itself: behaviours updated, routines resumed, objects found.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "app/host.h"
#include "engine/core/world.h"

namespace {

using namespace lacq;

// The game's host without a display: the world and the frame systems that do not draw.
std::unique_ptr<app::Host> engine_host() {
    app::HostOptions options;
    options.graphics = false;
    app::Host::Created created = app::Host::create(options);
    if (!created) {
        std::fprintf(stderr, "bench_core: %s\n", created.error.c_str());
        std::exit(1);
    }
    return std::move(created.host);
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

}  // namespace

BENCHMARK_MAIN();
