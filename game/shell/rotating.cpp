#include "game/shell/rotating.h"

#include <cmath>

#include "engine/core/transform.h"
#include "engine/scene/reflect.h"

namespace lacq::game {

void rotating::update() {
    // Kept within one turn so the float stays exact however long the object spins.
    transform().set_local_rotation(std::fmod(transform().local_rotation() + 10.0f, 360.0f));
}

// Nothing to set: it turns at a fixed rate.
void rotating::reflect(scene::Reflector<rotating>&) {}

}  // namespace lacq::game
