#pragma once
// Registers every scene of the game with the world under its build index.

namespace lacq {
class World;
}

namespace lacq::game {

enum SceneIndex : int {
    kSplashScene = 0,
    kPreLoadingScene = 1,
    kMainMenuScene = 2,
    kMakeoverScene = 3,
    kTransitScene = 4,  // forwards to the pre-loading scene; nothing loads it
    kScratchDemoScene = 5,  // a nail to rub polish onto, for trying the painting engine
};

void register_scenes(World& world);

}  // namespace lacq::game
