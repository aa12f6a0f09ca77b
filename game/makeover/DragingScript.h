#pragma once
// Lets the player move the scene object it sits on with a finger: while a drag is under way
// the object sits at the pointer's screen position (z = 0). The drag's start and end do
// nothing. The object needs a raycast target of its own or beneath it to be grabbed; it suits
// objects on a canvas drawn in screen space.

#include "engine/core/component.h"
#include "engine/scene/reflect_fwd.h"
#include "engine/ui/pointer_events.h"

namespace lacq::game {

class DragingScript : public Behaviour, public ui::DragHandler {
public:
    static void reflect(scene::Reflector<DragingScript>& r);

    void on_drag(const ui::PointerEvent& e) override;
};

}  // namespace lacq::game
