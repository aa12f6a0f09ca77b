#pragma once
// Lets the player move the scene object it sits on with a finger: while a drag is under way
// the object sits at the pointer's screen position (z = 0). The drag's start and end do
// nothing. The object needs a raycast target of its own or beneath it to be grabbed; it suits
// objects on a canvas drawn in screen space.
//
// With `Bounds` set (a layout rectangle on the same canvas), the object's centre stays inside
// the ellipse inscribed in that rectangle: a decoration dragged towards the edge of the nail
// stops at the edge instead of leaving it. `return_home` puts the object back where the scene
// placed it (each new finger's close-up starts with its decorations in place).

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/core/reflect_fwd.h"
#include "engine/core/scene_object.h"
#include "engine/ui/pointer_events.h"

namespace lacq::game {

class DragingScript : public Behaviour, public ui::DragHandler {
public:
    static void reflect(scene::Reflector<DragingScript>& r);

    Ref<SceneObject> Bounds;

    void awake() override;
    void on_drag(const ui::PointerEvent& e) override;
    void return_home();

private:
    bool m_has_home = false;
    Vec2 m_home{};  // the anchored position the scene gave the object
};

}  // namespace lacq::game
