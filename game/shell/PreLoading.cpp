#include "game/shell/PreLoading.h"

#include "engine/core/world.h"
#include "engine/scene/reflect.h"

namespace lacq::game {

// Nothing to set: the wait is fixed.
void PreLoading::reflect(scene::Reflector<PreLoading>&) {}

void PreLoading::start() {
    world().time().set_time_scale(1);
    start_routine(ChangeScene());
}

Routine PreLoading::ChangeScene() {
    co_await WaitForSeconds{1};
    world().load_scene(2);
}

}  // namespace lacq::game
