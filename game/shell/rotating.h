#pragma once
// Spins its scene object in the screen plane by a fixed 10 degrees every frame, whatever the
// frame time (so 600 degrees a second at 60 frames a second). The angle is kept in
// (-360, 360), so it stays exact for as long as the object spins.

#include "engine/core/component.h"
#include "engine/core/reflect_fwd.h"

namespace lacq::game {

class rotating : public Behaviour {
public:
    static void reflect(scene::Reflector<rotating>& r);

    void update() override;
};

}  // namespace lacq::game
