/*
 * Ties the scratch surface to one of three hosts when the object awakes. The shared set-up runs
 * first, then RenderType selects the branch that switches one host on and the others off. The mesh
 * and sprite branches point Card at the host's transform and give its renderer the scratch
 * material; the image branch leaves the hosting to host_on_image.
 */
#include "game/painting/ColornailManager.h"
#include "engine/render/camera.h"
#include "engine/scene/reflect.h"

namespace lacq::game {

void ColornailManager::awake() {
    set_up_camera_and_materials();
    switch (RenderType) {
        case MeshSurface:
            set_active(MeshCard, true);
            set_active(SpriteCard, false);
            set_active(ImageCard, false);
            if (MeshCard) {
                // Card and the renderer are tested separately, so lacking one does not stop the
                // other's set-up.
                if (Card) Card->Surface = &MeshCard->transform();
                if (auto* renderer = MeshCard->get<Renderer>()) renderer->material = scratchSurfaceMaterial;
            }
            break;
        case SpriteSurface:
            set_active(MeshCard, false);
            set_active(SpriteCard, true);
            set_active(ImageCard, false);
            if (SpriteCard) {
                if (Card) Card->Surface = &SpriteCard->transform();
                if (auto* renderer = SpriteCard->get<SpriteRenderer>()) {
                    // A sprite host needs its picture as well as the material.
                    renderer->sprite = ScratchSurfaceSprite;
                    renderer->material = scratchSurfaceMaterial;
                }
            }
            break;
        case CanvasSurface:
        default:
            set_active(MeshCard, false);
            set_active(SpriteCard, false);
            set_active(ImageCard, true);
            host_on_image(ImageCard);
            break;
    }
}

void ColornailManager::reflect(scene::Reflector<ColornailManager>& r) { reflect_setup(r); }

}  // namespace lacq::game
