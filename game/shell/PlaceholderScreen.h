#pragma once
// A screen for a scene still to be filled in: its name and a home button that loads another
// scene at once (the makeover scene's stands in for its home button, back to the menu).

#include "engine/core/component.h"
#include "engine/core/reflect_fwd.h"

namespace lacq::game {

class PlaceholderScreen : public Behaviour {
public:
    static void reflect(scene::Reflector<PlaceholderScreen>& r);

    int next_scene = 2;

    // Click sound, then the load.
    void home();
};

}  // namespace lacq::game
