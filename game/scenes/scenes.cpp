/*
 * Connects the game to the scene loader: the component types are entered first, then the scene
 * files that name them.
 */
#include "game/scenes/scenes.h"

#include "engine/core/world.h"
#include "game/scenes/types.h"

namespace lacq::game {

scene::AssetFolders asset_folders(const Application& app) { return {app.assets_path(), app.sounds_path()}; }

void register_scenes(World& world) {
    register_types();
    scene::register_scene_files(world, asset_folders(world.application()));
}

}  // namespace lacq::game
