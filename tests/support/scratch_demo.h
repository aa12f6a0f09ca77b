#pragma once
// The scratch demo scene loaded from its file for tests and benchmarks, with its parts found
// by name: the canvas host (assets/scenes/scratchdemo.json, the game's scene 5) or the same
// nail as a sprite seen by the main camera (tests/assets/scenes/scratch_demo_sprite.json).
// The world needs its RenderSystem (shaders) and SpriteLibrary; the pointers belong to the
// world and live as long as the scene.

#include <string>

#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/scene/scene_file.h"
#include "game/painting/ColornailManager.h"
#include "game/painting/EraseProgress.h"
#include "game/painting/Tintaro.h"
#include "game/painting/TintaroManager.h"
#include "game/painting/nailProgress.h"
#include "game/painting/nailScratch.h"
#include "game/scenes/types.h"

namespace lacq::test {

enum class ScratchDemoHost { Canvas, Sprite };

struct ScratchDemo {
    Camera* main_camera = nullptr;
    SceneObject* host = nullptr;    // shows the covering through the mask material
    SceneObject* polish = nullptr;  // the polish layer beneath it
    // The canvas host's parts (null for the sprite host) ...
    game::TintaroManager* manager = nullptr;
    game::Tintaro* surface = nullptr;
    game::EraseProgress* meter = nullptr;
    // ... and the sprite host's (null for the canvas host).
    game::ColornailManager* sprite_manager = nullptr;
    game::nailScratch* sprite_surface = nullptr;
    game::nailProgress* sprite_meter = nullptr;
};

inline ScratchDemo load_scratch_demo(World& world, ScratchDemoHost host = ScratchDemoHost::Canvas) {
    game::register_types();
    // The world's folders are the source tree's (the host sets them); the sprite host's scene
    // is a test asset beside them.
    const Application& app = world.application();
    std::string file = host == ScratchDemoHost::Canvas
                           ? app.assets_path() + "/scenes/scratchdemo.json"
                           : app.assets_path() + "/../tests/assets/scenes/scratch_demo_sprite.json";
    scene::load_scene_file(world, file, {app.assets_path(), app.sounds_path()});
    auto component = [&world]<typename T>(const char* path, T*) -> T* {
        SceneObject* o = world.find_path(path);
        return o ? o->get<T>() : nullptr;
    };
    ScratchDemo demo;
    demo.main_camera = component("MainCamera", static_cast<Camera*>(nullptr));
    if (host == ScratchDemoHost::Canvas) {
        demo.host = world.find_path("ScratchCanvas/ImageCard");
        demo.polish = world.find_path("ScratchCanvas/Polish");
        demo.manager = component("Tintaro", static_cast<game::TintaroManager*>(nullptr));
        demo.surface = component("ScratchSurface", static_cast<game::Tintaro*>(nullptr));
        demo.meter = component("ScratchProgress", static_cast<game::EraseProgress*>(nullptr));
    } else {
        demo.host = world.find_path("SpriteCard");
        demo.polish = world.find_path("Polish");
        demo.sprite_manager = component("Colornail", static_cast<game::ColornailManager*>(nullptr));
        demo.sprite_surface = component("NailScratchSurface", static_cast<game::nailScratch*>(nullptr));
        demo.sprite_meter = component("NailScratchProgress", static_cast<game::nailProgress*>(nullptr));
    }
    return demo;
}

}  // namespace lacq::test
