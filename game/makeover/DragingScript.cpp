/*
 * Moves its object to the pointer during a drag and, when a bounds rectangle is set, pulls the
 * centre back onto the ellipse inside it. awake notes the starting anchored position that
 * return_home restores.
 */
#include "game/makeover/DragingScript.h"

#include <cmath>

#include "engine/core/transform.h"
#include "engine/scene/reflect.h"
#include "engine/ui/rect_transform.h"

namespace lacq::game {

void DragingScript::awake() {
    if (auto* rect = object().get<ui::RectTransform>()) {
        m_home = rect->anchored_position;
        m_has_home = true;
    }
}

void DragingScript::on_drag(const ui::PointerEvent& e) {
    Transform& t = object().transform();
    t.set_position({e.position.x, e.position.y, 0});
    if (!Bounds) return;
    auto* area = Bounds->get<ui::RectTransform>();
    if (!area) return;
    // The centre, in the bounds' own frame, pulled back onto the inscribed ellipse if outside.
    const Transform& b = Bounds->transform();
    Rect r = area->rect();
    Vec3 p = b.inverse_transform_point(t.position());
    Vec2 c = r.center();
    float rx = r.width / 2, ry = r.height / 2;
    if (rx <= 0 || ry <= 0) return;
    // Dividing by the radii turns the ellipse into a unit circle: with rx 100, a point 200 to the
    // right of the centre has dx 2 and d 2, and comes back to 100.
    float dx = (p.x - c.x) / rx, dy = (p.y - c.y) / ry;
    float d = std::sqrt(dx * dx + dy * dy);
    if (d <= 1) return;
    Vec3 inside = b.transform_point({c.x + dx / d * rx, c.y + dy / d * ry, 0});
    t.set_position({inside.x, inside.y, 0});
}

void DragingScript::return_home() {
    if (!m_has_home) return;
    if (auto* rect = object().get<ui::RectTransform>()) rect->set_anchored_position(m_home);
}

void DragingScript::reflect(scene::Reflector<DragingScript>& r) { r.field("Bounds", &DragingScript::Bounds); }

}  // namespace lacq::game
