#include "platform/ads/call_to_action.h"

#include "engine/core/world.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"

namespace lacq::platform::detail {

CallToAction& CallToAction::add_to(World& world, SceneObject& creative, const CallToActionArea& area,
                                   std::function<void()> clicked) {
    SceneObject& o = world.create("CallToAction", &creative);
    auto& rt = o.add<ui::RectTransform>();
    const Rect& r = area.rect;
    // Anchored to the picture's fractions, so the target grows and shrinks with the creative.
    rt.anchor_min = {r.x / area.picture.x, 1 - (r.y + r.height) / area.picture.y};
    rt.anchor_max = {(r.x + r.width) / area.picture.x, 1 - r.y / area.picture.y};
    rt.size_delta = {};
    rt.anchored_position = {};
    o.add<ui::Image>().color = Color::clear();  // the button is in the picture; this only takes taps
    auto& target = o.add<CallToAction>();
    target.m_clicked = std::move(clicked);
    return target;
}

void CallToAction::on_pointer_down(const ui::PointerEvent&) { m_armed = accepting(); }

void CallToAction::on_pointer_click(const ui::PointerEvent&) {
    bool armed = m_armed;
    m_armed = false;
    if (armed && accepting() && m_clicked) m_clicked();
}

}  // namespace lacq::platform::detail
