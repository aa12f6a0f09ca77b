#pragma once
// What the two scratch set-up controllers (TintaroManager, ColornailManager) share: in their
// awake, before any surface or meter of the scene starts, they hand the surface a camera and
// the three materials it lacks (mask, brush, progress) and choose the scene object that shows
// the surface. Which host they choose is theirs to say.
//
// Contract: the scene fills the members up to MaskProgressShader; the scene leaves the
// surface's three materials empty so that the controller builds (and owns) them. A material
// the surface already has stays in use and the controller's member for it stays empty, so the
// brush can then not be changed from here.
//
// Lifetime: the controller owns the materials it builds (the surface only references them);
// everything else is the scene's. Main thread only.

#include <memory>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/scene_object.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "engine/render/shader.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"
#include "engine/ui/image.h"

namespace lacq {
class Camera;
}

namespace lacq::game {

template <typename SurfaceT, typename MeterT>
class ScratchSetupBase : public Behaviour {
public:
    enum TintaroRenderType : int { MeshSurface = 0, SpriteSurface = 1, CanvasSurface = 2 };

    Ref<Camera> MainCamera;
    TintaroRenderType RenderType = MeshSurface;
    Sprite ScratchSurfaceSprite;
    std::shared_ptr<Texture> EraseTexture;
    Ref<SurfaceT> Card;
    Ref<MeterT> Progress;
    Ref<SceneObject> MeshCard;
    Ref<SceneObject> SpriteCard;
    Ref<SceneObject> ImageCard;
    std::shared_ptr<Shader> MaskShader;
    std::shared_ptr<Shader> BrushShader;
    std::shared_ptr<Shader> MaskProgressShader;
    std::shared_ptr<Material> scratchSurfaceMaterial;
    std::shared_ptr<Material> eraserMaterial;
    std::shared_ptr<Material> progressMaterial;

    // Every later stamp uses this brush shape. Does nothing when the surface came with a brush
    // material of its own (eraserMaterial then stays empty).
    // The fields a scene sets on every kind of set-up.
    template <typename R>
    static void reflect_setup(R& r) {
        r.field("MainCamera", &ScratchSetupBase::MainCamera);
        r.field("RenderType", &ScratchSetupBase::RenderType,
                {{"MeshSurface", MeshSurface}, {"SpriteSurface", SpriteSurface}, {"CanvasSurface", CanvasSurface}});
        r.field("ScratchSurfaceSprite", &ScratchSetupBase::ScratchSurfaceSprite);
        r.field("EraseTexture", &ScratchSetupBase::EraseTexture);
        r.field("Card", &ScratchSetupBase::Card);
        r.field("Progress", &ScratchSetupBase::Progress);
        r.field("MeshCard", &ScratchSetupBase::MeshCard);
        r.field("SpriteCard", &ScratchSetupBase::SpriteCard);
        r.field("ImageCard", &ScratchSetupBase::ImageCard);
        r.field("MaskShader", &ScratchSetupBase::MaskShader);
        r.field("BrushShader", &ScratchSetupBase::BrushShader);
        r.field("MaskProgressShader", &ScratchSetupBase::MaskProgressShader);
    }

    void SetEraseTexture(std::shared_ptr<Texture> texture) {
        if (eraserMaterial) eraserMaterial->set_main_texture(std::move(texture));
    }

protected:
    // Camera first, then the mask, brush and progress materials, each only if the surface
    // lacks it.
    void set_up_camera_and_materials() {
        if (!Card) return;
        if (!Card->MainCamera) Card->MainCamera = MainCamera;
        if (!Card->ScratchSurface) {
            scratchSurfaceMaterial = std::make_shared<Material>(MaskShader);
            scratchSurfaceMaterial->set_main_texture(ScratchSurfaceSprite.texture);
            Card->ScratchSurface = scratchSurfaceMaterial;
        }
        if (!Card->Eraser) {
            eraserMaterial = std::make_shared<Material>(BrushShader);
            eraserMaterial->set_main_texture(EraseTexture);
            Card->Eraser = eraserMaterial;
        }
        if (!Card->Progress) {
            // The surface binds its mask here under "_MainTex" when it makes one.
            progressMaterial = std::make_shared<Material>(MaskProgressShader);
            Card->Progress = progressMaterial;
        }
    }

    static void set_active(SceneObject* o, bool active) {
        if (o) o->set_active(active);
    }

    // The surface is shown by a user-interface image: it shows the covering sprite through the
    // mask material.
    void host_on_image(SceneObject* host) {
        if (!host) return;
        if (Card) Card->Surface = &host->transform();
        if (auto* image = host->get<ui::Image>()) {
            image->sprite = ScratchSurfaceSprite;
            image->material = scratchSurfaceMaterial;
        }
    }
};

}  // namespace lacq::game
