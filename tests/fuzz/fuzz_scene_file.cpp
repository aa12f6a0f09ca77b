// Scene files, read and checked as `lacqueria --check-scenes` does: whatever the file holds,
// every fault becomes a listed error line.
#include <vector>

#include "engine/scene/scene_file.h"
#include "game/scenes/types.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace lacq;
    static const bool ready = [] {
        fuzz::quiet_environment();
        game::register_types();
        return true;
    }();
    (void)ready;
    scene::AssetFolders folders{fuzz::assets_dir(), fuzz::sounds_dir()};
    std::string path = fuzz::write_scratch("scene.json", fuzz::as_text(data, size));
    std::vector<scene::SceneError> errors;
    scene::SceneDocument doc = scene::read_scene_file(path, folders, errors);
    scene::check_scene(doc, folders, errors);
    for (const scene::SceneError& e : errors) (void)e.line();
    (void)scene::scene_sprite_names(path, folders);
    return 0;
}
