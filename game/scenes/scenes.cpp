#include "game/scenes/scenes.h"

#include "engine/core/world.h"
#include "game/shell/PersistentRoot.h"

namespace lacq::game {
namespace {

// The splash scene carries the persistent singletons, so they are live from the first frame.
void build_splash(World& world) {
    world.create("PersistentRoot").add<PersistentRoot>();
    world.create("SplashRoot");
}

// Scenes still to be filled in: each has a root object named after it, so flows and tests
// can tell which scene is on.
SceneBuilder placeholder(const char* root_name) {
    return [root_name](World& world) { world.create(root_name); };
}

}  // namespace

void register_scenes(World& world) {
    world.register_scene(kSplashScene, "splash", build_splash);
    world.register_scene(kPreLoadingScene, "preloading", placeholder("PreLoadingRoot"));
    world.register_scene(kMainMenuScene, "mainmenu", placeholder("MainMenuRoot"));
    world.register_scene(kMakeoverScene, "makeover", placeholder("MakeoverRoot"));
    world.register_scene(kTransitScene, "transit", placeholder("TransitRoot"));
}

}  // namespace lacq::game
