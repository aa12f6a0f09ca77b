#include "engine/ui/canvas.h"

#include <algorithm>

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/ui/rect_transform.h"

namespace lacq::ui {

void Canvas::fit_to_screen(int width, int height) {
    auto* rt = object().get<RectTransform>();
    if (!rt) return;
    if (is_overlay()) {
        float w = static_cast<float>(width), h = static_cast<float>(height);
        // The whole reference layout stays visible; the spare room goes to the longer side.
        m_scale_factor = std::min(w / reference_resolution.x, h / reference_resolution.y);
        if (m_scale_factor <= 0) m_scale_factor = 1;
        rt->pivot = {0.5f, 0.5f};
        rt->set_root_rect({w / m_scale_factor, h / m_scale_factor});
        // The canvas stays where the scene put it in the hierarchy (under a kept-alive root
        // it lives as long as that root); its local values are chosen so that, whatever its
        // parents' placement, the canvas sits at the screen's centre, upright, at its scale.
        Transform& t = transform();
        const Transform* parent = t.parent();
        Vec3 parent_scale = parent ? parent->lossy_scale() : Vec3{1, 1, 1};
        auto over = [](float a, float b) { return b == 0.0f ? a : a / b; };
        t.set_local_rotation(parent ? -parent->rotation() : 0.0f);
        t.set_local_scale({over(m_scale_factor, parent_scale.x), over(m_scale_factor, parent_scale.y),
                           over(1.0f, parent_scale.z)});
        t.set_position({w * 0.5f, h * 0.5f, 0});
    }
    apply_layout(object());
}

}  // namespace lacq::ui
