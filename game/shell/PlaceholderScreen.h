#pragma once
// A screen for a scene still to be filled in: its name and one button on to the next scene.
// The button counts its clicks on the read-out and moves on at the second, so a walk through
// the scenes taps each button twice.

#include "engine/core/component.h"
#include "engine/scene/reflect_fwd.h"
#include "engine/scene/ref.h"

namespace lacq::ui {
class Text;
}

namespace lacq::game {

class PlaceholderScreen : public Behaviour {
public:
    static void reflect(scene::Reflector<PlaceholderScreen>& r);

    Ref<ui::Text> Clicks;  // "Clicked 1 time", ...
    int next_scene = 0;

    void nextbtn();

private:
    int m_clicks = 0;
};

}  // namespace lacq::game
