#include "game/shell/PlaceholderScreen.h"

#include <string>

#include "engine/core/world.h"
#include "engine/scene/reflect.h"
#include "engine/ui/text.h"

namespace lacq::game {

void PlaceholderScreen::reflect(scene::Reflector<PlaceholderScreen>& r) {
    r.field("Clicks", &PlaceholderScreen::Clicks);
    r.field("next_scene", &PlaceholderScreen::next_scene);
    r.op("nextbtn", &PlaceholderScreen::nextbtn);
}

void PlaceholderScreen::nextbtn() {
    ++m_clicks;
    if (Clicks) Clicks->set_text("Clicked " + std::to_string(m_clicks) + (m_clicks == 1 ? " time" : " times"));
    if (m_clicks >= 2) world().load_scene(next_scene);
}

}  // namespace lacq::game
