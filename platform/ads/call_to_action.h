#pragma once
// The one part of a house creative where a tap is a click: its call-to-action button ("PLAY"),
// drawn at the same place in every creative of a format (tools/artgen/ui.py draws them). A tap
// anywhere else on an ad is taken and does nothing, so a tap meant for the game that lands on
// an ad as it comes up opens no store page.

#include <functional>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/ui/pointer_events.h"

namespace lacq {
class SceneObject;
class World;
}  // namespace lacq

namespace lacq::platform::detail {

// Where the button is in the creative's picture: a rectangle of the picture's own pixels,
// (x, y) its top-left corner, in a picture of `picture` pixels.
struct CallToActionArea {
    Rect rect;
    Vec2 picture;
};

inline constexpr CallToActionArea kBannerCallToAction{{250, 10, 62, 30}, {320, 50}};
inline constexpr CallToActionArea kMrecCallToAction{{90, 206, 120, 34}, {300, 250}};
inline constexpr CallToActionArea kFullScreenCallToAction{{290, 1588, 500, 182}, {1080, 1920}};

class CallToAction : public Behaviour, public ui::PointerDownHandler, public ui::PointerClickHandler {
public:
    // An invisible tap target named "CallToAction" over the area of `creative`, whose layout
    // rectangle shows the whole picture; it follows the creative's layout.
    static CallToAction& add_to(World& world, SceneObject& creative, const CallToActionArea& area,
                                std::function<void()> clicked);

    // While this says no, presses are not taken; a click counts only when its press was
    // taken and input is still taken at its release. Unset: always.
    std::function<bool()> accepts_input;

    void on_pointer_down(const ui::PointerEvent& e) override;
    void on_pointer_click(const ui::PointerEvent& e) override;

private:
    bool accepting() const { return !accepts_input || accepts_input(); }

    std::function<void()> m_clicked;
    bool m_armed = false;
};

}  // namespace lacq::platform::detail
