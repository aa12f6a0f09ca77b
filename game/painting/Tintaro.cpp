/*
 * Links the painting surface to the TintaroManager's gate and hints. The hints go through
 * whichever manager is found by type, whereas the gate is read from the object named "Tintaro".
 */
#include "game/painting/Tintaro.h"

#include "engine/core/world.h"
#include "game/painting/TintaroManager.h"
#include "engine/render/camera.h"
#include "engine/scene/reflect.h"

namespace lacq::game {

// ScratchDemoUI calls this at each tutorial report from 1 % on; showing the hint again is
// harmless.
void Tintaro::PointingHand() {
    if (TintaroManager* manager = world().find_object_of_type<TintaroManager>())
        if (manager->handPointingOnHandButton) manager->handPointingOnHandButton->set_active(true);
}

bool Tintaro::stamping_allowed() const {
    // Looked up every frame: the gate belongs to the scene's controller, not to the surface.
    SceneObject* holder = world().find("Tintaro");
    TintaroManager* manager = holder ? holder->get<TintaroManager>() : nullptr;
    // Without a manager the gate counts as closed, so nothing is stamped.
    return manager && manager->scratchAllow;
}

void Tintaro::on_stroke_taken_up() {
    if (TintaroManager* manager = world().find_object_of_type<TintaroManager>())
        if (manager->handPointingPuttingNailpolish) manager->handPointingPuttingNailpolish->set_active(false);
}

void Tintaro::reflect(scene::Reflector<Tintaro>& r) {
    reflect_surface(r);
    r.op("PointingHand", &Tintaro::PointingHand);
}

}  // namespace lacq::game
