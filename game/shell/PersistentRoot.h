#pragma once
// Writes the first-run saved state once per installation: the first-run marker, the play
// counter, the tutorial flag and every catalogue lock key, saved once the first frame is on
// screen. One live instance for the whole process; copies in scenes loaded later destroy
// themselves when created.

#include "engine/core/component.h"
#include "engine/core/reflect_fwd.h"

namespace lacq::game {

class PersistentRoot : public Behaviour {
public:
    static void reflect(scene::Reflector<PersistentRoot>& r);
    static PersistentRoot* instance;

    void awake() override;
    void start() override;
    void on_destroy() override;

private:
    Routine save_after_first_frame();
};

}  // namespace lacq::game
