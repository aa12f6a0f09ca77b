#include "engine/ui/canvas.h"

#include <algorithm>

#include "engine/core/scene_object.h"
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
        transform().set_parent(nullptr);
        transform().set_local_position({w * 0.5f, h * 0.5f, 0});
        transform().set_local_rotation(0);
        transform().set_local_scale({m_scale_factor, m_scale_factor, 1});
    }
    apply_layout(object());
}

}  // namespace lacq::ui
