/*
 * Waits in a routine rather than in start() itself, so start() returns at once and the load
 * follows later.
 */
#include "game/shell/EmptyScene.h"

#include "engine/core/world.h"
#include "engine/scene/reflect.h"

namespace lacq::game {

void EmptyScene::reflect(scene::Reflector<EmptyScene>&) {}

void EmptyScene::start() { start_routine(ChangeScene()); }

Routine EmptyScene::ChangeScene() {
    co_await WaitForSeconds{1};
    world().load_scene(1);
}

}  // namespace lacq::game
