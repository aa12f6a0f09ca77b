#include "game/painting/TintaroManager.h"

#include "engine/core/world.h"

namespace lacq::game {

void TintaroManager::awake() {
    tut = world().prefs().get_int("tutorial");
    set_up_camera_and_materials();
    // The painting panel always paints on an image; RenderType is not consulted.
    set_active(MeshCard, false);
    set_active(SpriteCard, false);
    SceneObject* host = tut == 0 ? tutorialImageCard : ImageCard;
    set_active(host, true);
    host_on_image(host);
}

}  // namespace lacq::game
