#pragma once
// Spins its scene object in the screen plane by a fixed 10 degrees every frame, whatever the
// frame time (so 600 degrees a second at 60 frames a second). The angle is kept in
// (-360, 360), so it stays exact for as long as the object spins.

#include "engine/core/component.h"

namespace lacq::game {

class rotating : public Behaviour {
public:
    void update() override;
};

}  // namespace lacq::game
