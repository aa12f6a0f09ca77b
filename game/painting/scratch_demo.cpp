#include "game/painting/scratch_demo.h"

#include <filesystem>
#include <string>

#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/render_system.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite_library.h"
#include "engine/render/texture.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "game/painting/ColornailManager.h"
#include "game/painting/TintaroManager.h"
#include "game/scenes/ui_builder.h"

namespace lacq::game {
namespace {

constexpr const char* kCovering = "nail/nail0";
constexpr const char* kPolish = "color/color4";
// The nail as large as on the close-up finger (its nail box is 430 × 688 on the 200 × 320 nail
// art), on the 1080 × 1920 layout.
constexpr Vec2 kNailSize{430, 688};

std::shared_ptr<Texture> load_brush(World& world, int index) {
    std::filesystem::path folder = std::filesystem::path(world.application().assets_path()) / "brushes";
    return Texture::load((folder / ("brush" + std::to_string(index) + ".svg")).string());
}

Sprite sprite_named(World& world, const char* name) {
    SpriteLibrary* sprites = world.service<SpriteLibrary>();
    return sprites ? sprites->get(name) : Sprite{};
}

// The surface's camera only hosts the stamping: it draws nothing and never clears, so the
// stamps add up in the mask. It renders before the meter's camera, so the meter sees each
// frame's stamps in the same frame.
Camera& surface_camera(SceneObject& o) {
    Camera& camera = o.add<Camera>();
    camera.clear_flags = CameraClearFlags::Nothing;
    camera.culling_mask = 0;
    camera.depth = -2;
    return camera;
}

Camera& meter_camera(SceneObject& o) {
    Camera& camera = o.add<Camera>();
    camera.culling_mask = 0;
    camera.background_color = {0, 0, 0, 0};
    camera.depth = -1;
    return camera;
}

template <typename Manager>
void give_shaders(World& world, Manager& manager) {
    if (RenderSystem* render = world.system<RenderSystem>()) {
        manager.MaskShader = render->shaders().get("mask");
        manager.BrushShader = render->shaders().get("brush");
        manager.MaskProgressShader = render->shaders().get("progress");
    }
}

}  // namespace

ScratchDemo build_scratch_demo(World& world, ScratchDemoHost host) {
    ScratchDemo demo;
    world.build([&] {
        Application& app = world.application();
        SceneObject& camera_object = world.create("MainCamera");
        demo.main_camera = &camera_object.add<Camera>();
        demo.main_camera->background_color = {0.98f, 0.93f, 0.95f, 1};
        demo.main_camera->orthographic_size = 960;  // world units are reference pixels

        if (host == ScratchDemoHost::Canvas) {
            SceneObject& canvas = make_canvas(world, "ScratchCanvas");
            make_backdrop(world, canvas, "Backdrop", "bg/bg1");
            demo.polish = &make_image(world, canvas, "Polish", kPolish, {0.5f, 0.5f}, kNailSize).object();
            demo.host = &make_image(world, canvas, "ImageCard", "", {0.5f, 0.5f}, kNailSize).object();
            // Laid out now, so the surface measures the host at its real size on its first frame.
            canvas.get<ui::Canvas>()->fit_to_screen(app.screen_width(), app.screen_height());

            SceneObject& surface_object = world.create("ScratchSurface");
            surface_camera(surface_object);
            demo.surface = &surface_object.add<Tintaro>();
            SceneObject& meter_object = world.create("ScratchProgress");
            meter_camera(meter_object);
            demo.meter = &meter_object.add<EraseProgress>();
            demo.meter->Card = demo.surface;

            SceneObject& manager_object = world.create("Tintaro");
            TintaroManager& manager = manager_object.add<TintaroManager>();
            manager.MainCamera = demo.main_camera;
            manager.RenderType = TintaroManager::CanvasSurface;
            manager.ScratchSurfaceSprite = sprite_named(world, kCovering);
            manager.EraseTexture = load_brush(world, 0);
            manager.Card = demo.surface;
            manager.Progress = demo.meter;
            // One host serves during the tutorial and after it.
            manager.ImageCard = demo.host;
            manager.tutorialImageCard = demo.host;
            manager.temp1 = manager.ScratchSurfaceSprite;
            manager.scratchAllow = true;  // the demo starts with a colour chosen
            give_shaders(world, manager);
            demo.manager = &manager;
        } else {
            SceneObject& polish = world.create("Polish");
            auto& polish_renderer = polish.add<SpriteRenderer>();
            polish_renderer.sprite = sprite_named(world, kPolish);
            polish_renderer.sorting_order = -1;
            demo.polish = &polish;
            SceneObject& card = world.create("SpriteCard");
            card.add<SpriteRenderer>();
            // Sprites are 100 texels a unit; scaled so the nail is as large as the canvas one.
            float scale = kNailSize.x / 200.0f * 100.0f;
            polish.transform().set_local_scale({scale, scale, 1});
            card.transform().set_local_scale({scale, scale, 1});
            demo.host = &card;

            SceneObject& surface_object = world.create("NailScratchSurface");
            surface_camera(surface_object);
            demo.sprite_surface = &surface_object.add<nailScratch>();
            SceneObject& meter_object = world.create("NailScratchProgress");
            meter_camera(meter_object);
            demo.sprite_meter = &meter_object.add<nailProgress>();
            demo.sprite_meter->Card = demo.sprite_surface;

            SceneObject& manager_object = world.create("Colornail");
            ColornailManager& manager = manager_object.add<ColornailManager>();
            manager.MainCamera = demo.main_camera;
            manager.RenderType = ColornailManager::SpriteSurface;
            manager.ScratchSurfaceSprite = sprite_named(world, kCovering);
            manager.EraseTexture = load_brush(world, 0);
            manager.Card = demo.sprite_surface;
            manager.Progress = demo.sprite_meter;
            manager.SpriteCard = &card;
            give_shaders(world, manager);
            demo.sprite_manager = &manager;
        }
    });
    return demo;
}

void build_scratch_demo_scene(World& world) { build_scratch_demo(world, ScratchDemoHost::Canvas); }

}  // namespace lacq::game
