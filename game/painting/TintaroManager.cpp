#include "game/painting/TintaroManager.h"

#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/scene/reflect.h"
#include "engine/ui/image.h"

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

void TintaroManager::btn() {
    if (c) {
        Sprite nail_sprite;
        if (nailImg)
            if (auto* image = nailImg->get<ui::Image>()) nail_sprite = image->sprite;
        if (ImageCard)
            if (auto* host = ImageCard->get<ui::Image>()) host->sprite = nail_sprite;
        if (Card) Card->CreateRenderTexture();
        temp1 = nail_sprite;
    }
    c = true;
}

void TintaroManager::reflect(scene::Reflector<TintaroManager>& r) {
    reflect_setup(r);
    r.field("nail", &TintaroManager::nail);
    r.field("temp1", &TintaroManager::temp1);
    r.field("checks", &TintaroManager::checks);
    r.field("nailcolor", &TintaroManager::nailcolor);
    r.field("nailcolorSelection", &TintaroManager::nailcolorSelection);
    r.field("nailImg", &TintaroManager::nailImg);
    r.field("scratchAllow", &TintaroManager::scratchAllow);
    r.field("singlebutton", &TintaroManager::singlebutton);
    r.field("tutorialImageCard", &TintaroManager::tutorialImageCard);
    r.field("handPointingNailPolishChildSlider", &TintaroManager::handPointingNailPolishChildSlider);
    r.field("handPointingPuttingNailpolish", &TintaroManager::handPointingPuttingNailpolish);
    r.field("handPointingOnHandButton", &TintaroManager::handPointingOnHandButton);
    r.field("tut", &TintaroManager::tut);
    r.field("c", &TintaroManager::c);
    r.op("btn", &TintaroManager::btn);
}

}  // namespace lacq::game
