/*
 * Exposes its target scene and its home operation by name, so the scene data can say where the
 * button leads.
 */
#include "game/shell/PlaceholderScreen.h"

#include "engine/core/world.h"
#include "engine/scene/reflect.h"
#include "game/shell/shell_audio.h"

namespace lacq::game {

void PlaceholderScreen::reflect(scene::Reflector<PlaceholderScreen>& r) {
    r.field("next_scene", &PlaceholderScreen::next_scene);
    r.op("home", &PlaceholderScreen::home);
}

void PlaceholderScreen::home() {
    click_sound(world());
    world().load_scene(next_scene);
}

}  // namespace lacq::game
