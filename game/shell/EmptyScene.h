#pragma once
// The transit scene: one second, then the pre-loading scene. It leaves the time scale alone.
// Nothing in the game loads it; it stays in the build at index 4.

#include "engine/core/component.h"
#include "engine/core/reflect_fwd.h"
#include "engine/core/routine.h"

namespace lacq::game {

class EmptyScene : public Behaviour {
public:
    static void reflect(scene::Reflector<EmptyScene>& r);

    void start() override;

private:
    Routine ChangeScene();
};

}  // namespace lacq::game
