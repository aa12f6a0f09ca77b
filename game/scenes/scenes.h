#pragma once
// Registers every scene of the game with the world under its build index. The scenes are
// files under assets/scenes/ (listed in assets/scenes/build.json); this registers the types
// they name and the files themselves.

#include "engine/scene/scene_file.h"

namespace lacq {
class Application;
class World;
}  // namespace lacq

namespace lacq::game {

enum SceneIndex : int {
    kSplashScene = 0,
    kPreLoadingScene = 1,
    kMainMenuScene = 2,
    kMakeoverScene = 3,
    kTransitScene = 4,      // forwards to the pre-loading scene; nothing loads it
    kScratchDemoScene = 5,  // a nail to rub polish onto, for trying the painting engine
};

// Where the running game's scene files find their assets.
scene::AssetFolders asset_folders(const Application& app);

void register_scenes(World& world);

}  // namespace lacq::game
