#pragma once
// The pre-loading scene (build index 1): one second of its loading screen, then the main
// menu, whatever the time scale was before.

#include "engine/core/component.h"
#include "engine/core/reflect_fwd.h"
#include "engine/core/routine.h"

namespace lacq::game {

class PreLoading : public Behaviour {
public:
    static void reflect(scene::Reflector<PreLoading>& r);

    void start() override;

private:
    Routine ChangeScene();
};

}  // namespace lacq::game
