/*
 * Gathers the distinct picture names of chosen scenes and of a fixed list, and asks the world's
 * SpriteLibrary to warm them. start() either schedules warm() for the next frame through a routine
 * or leaves it to a caller; each call to warm() builds its list afresh from the current fields.
 */
#include "engine/scene/sprite_warmup.h"

#include <algorithm>
#include <set>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/render/sprite_library.h"
#include "engine/scene/reflect.h"
#include "engine/scene/scene_file.h"

namespace lacq::scene {

void SpriteWarmup::reflect(scene::Reflector<SpriteWarmup>& r) {
    r.field("scenes", &SpriteWarmup::scenes);
    r.field("sprites", &SpriteWarmup::sprites);
    r.field("warm_on_start", &SpriteWarmup::warm_on_start);
    r.op("warm", &SpriteWarmup::warm);
}

void SpriteWarmup::start() {
    if (warm_on_start) start_routine(warm_next_frame());
}

Routine SpriteWarmup::warm_next_frame() {
    co_await NextFrame{};
    warm();
}

void SpriteWarmup::warm() {
    SpriteLibrary* library = world().service<SpriteLibrary>();
    // Without a library nothing is asked for, and requested() keeps its previous value.
    if (!library) return;
    const Application& app = world().application();
    AssetFolders folders{app.assets_path(), app.sounds_path()};

    std::vector<std::string> names;
    std::set<std::string> seen;
    // The set drops repeats while the vector keeps first-seen order, so a picture shared by two
    // scenes is requested once.
    auto add = [&](const std::string& name) {
        if (seen.insert(name).second) names.push_back(name);
    };
    if (!scenes.empty()) {
        std::vector<SceneError> errors;
        std::vector<BuildEntry> build = read_build_list(folders, errors);
        for (const SceneError& e : errors) log_error("{}", e.line());
        for (int index : scenes) {
            // Matches the entry's own index, not its position in the list; an unknown index is
            // logged and the remaining scenes still count.
            auto entry = std::find_if(build.begin(), build.end(), [&](const BuildEntry& e) { return e.index == index; });
            if (entry == build.end()) {
                log_error("SpriteWarmup on '{}': no scene {} in the build list", object().name(), index);
                continue;
            }
            for (const std::string& name : scene_sprite_names(entry->file, folders)) add(name);
        }
    }
    for (const std::string& name : sprites) add(name);

    // Set before the request, because warm_for_screen is given no size.
    library->set_screen_size(app.screen_width(), app.screen_height());
    // Pictures for later: the threads take them once this frame is on the screen.
    library->warm_for_screen(names, SpriteLibrary::When::Later);
    m_requested = static_cast<int>(names.size());
    log_info("SpriteWarmup: {} pictures for the scenes to come", names.size());
}

}  // namespace lacq::scene
