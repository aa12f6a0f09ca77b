#include "game/scenes/scenes.h"

#include <filesystem>

#include "engine/core/world.h"
#include "game/scenes/types.h"

namespace lacq::game {

scene::AssetFolders asset_folders(const Application& app) {
    scene::AssetFolders folders;
    folders.assets = app.data_path();
    // The sounds are made by the build; an installed game carries them in its assets folder.
    folders.sounds = folders.assets + "/sounds";
    if (!std::filesystem::is_directory(folders.sounds)) folders.sounds = LACQ_BUILD_ASSETS "/sounds";
    return folders;
}

void register_scenes(World& world) {
    register_types();
    scene::register_scene_files(world, asset_folders(world.application()));
}

}  // namespace lacq::game
