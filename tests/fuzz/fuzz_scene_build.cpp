// A scene file built into a live world: the objects are made, their fields set, awake and the
// first frames run, with real GL on the offscreen driver.
#include <memory>

#include "app/host.h"
#include "engine/core/world.h"
#include "engine/scene/scene_file.h"
#include "game/scenes/types.h"
#include "tests/fuzz/fuzz_host.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace lacq;
    static std::unique_ptr<app::Host> host = fuzz::open_host();
    scene::AssetFolders folders{fuzz::assets_dir(), fuzz::sounds_dir()};
    std::string path = fuzz::write_scratch("scene.json", fuzz::as_text(data, size));
    World& world = host->reset_world();
    scene::register_scene_file(world, 0, "fuzzed", path, folders);
    world.load_scene_now(0);
    for (int i = 0; i < 3 && !world.application().quit_requested(); ++i) world.step();
    host->reset_world();
    return 0;
}
