#pragma once
// The root of a user-interface tree. An overlay canvas is drawn straight over the screen,
// after every camera, and its world space is the screen in pixels (origin lower-left): the
// canvas sits at the screen's centre, scaled so that the reference layout fits the screen.
// Its object must carry a RectTransform; the UI system sizes it every frame. A canvas may sit
// under other objects (the persistent "PopupCanvas" under a kept-alive root): it stays their
// child, and is placed on the screen whatever their position, rotation and scale.

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/reflect_fwd.h"

namespace lacq::ui {

enum class RenderMode { ScreenSpaceOverlay, WorldSpace };

class Canvas : public Component {
public:
    static void reflect(scene::Reflector<Canvas>& r);

    RenderMode render_mode = RenderMode::ScreenSpaceOverlay;
    // Canvases with a higher order draw later, so on top, and take input first.
    int sort_order = 0;
    // The layout is made for this size and scaled to the screen.
    Vec2 reference_resolution{1080, 1920};
    // A view a platform service lays over the game (an ad network's banner or full-screen ad),
    // as a phone's ad SDK draws its own views above the game's: the player sees it, but the
    // pictures the game takes of itself (RenderSystem::capture_game_frame) leave it out, and
    // with it every canvas drawn after it. Such canvases sort above the game's.
    bool platform_view = false;

    bool is_overlay() const { return render_mode == RenderMode::ScreenSpaceOverlay; }
    float scale_factor() const { return m_scale_factor; }

    // Sizes and places the canvas for a screen of that many pixels, then lays out its tree.
    void fit_to_screen(int width, int height);

private:
    float m_scale_factor = 1;
};

}  // namespace lacq::ui
