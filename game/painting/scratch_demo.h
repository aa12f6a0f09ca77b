#pragma once
// A scratch demo scene built in code: one nail, large, in the middle of the screen, with its
// covering (the bare nail) over a polish layer, the surface's camera and the meter's camera.
// Rubbing with the pointer or a finger erases the covering and reveals the polish; the meter
// reports the stamped fraction. Used as the extra scene "scratchdemo", by the painting tests
// and by the painting benchmark.
//
// Needs the world's RenderSystem (shaders) and its SpriteLibrary service (pictures; the brushes
// are looked for in "brushes" beside the sprites folder). The returned pointers belong to the
// world and live as long as the scene.

namespace lacq {
class Camera;
class SceneObject;
class World;
}  // namespace lacq

namespace lacq::game {

class ColornailManager;
class EraseProgress;
class Tintaro;
class TintaroManager;
class nailProgress;
class nailScratch;

enum class ScratchDemoHost {
    Canvas,  // a user-interface image under an overlay canvas, set up by TintaroManager
    Sprite,  // a sprite renderer seen by the main camera, set up by ColornailManager
};

struct ScratchDemo {
    Camera* main_camera = nullptr;
    SceneObject* host = nullptr;    // shows the covering through the mask material
    SceneObject* polish = nullptr;  // the polish layer beneath it
    // The canvas host's parts (null for the sprite host) ...
    TintaroManager* manager = nullptr;
    Tintaro* surface = nullptr;
    EraseProgress* meter = nullptr;
    // ... and the sprite host's (null for the canvas host).
    ColornailManager* sprite_manager = nullptr;
    nailScratch* sprite_surface = nullptr;
    nailProgress* sprite_meter = nullptr;
};

// Builds the scene into the world (inside World::build, so every awake runs after it).
ScratchDemo build_scratch_demo(World& world, ScratchDemoHost host = ScratchDemoHost::Canvas);

// The scene builder registered as "scratchdemo": the canvas host.
void build_scratch_demo_scene(World& world);

}  // namespace lacq::game
