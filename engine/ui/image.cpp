/*
 * Fits the sprite's aspect inside the element's rectangle; without a valid sprite or any area the
 * rectangle comes back unchanged.
 */
#include "engine/ui/image.h"

#include "engine/ui/rect_transform.h"

namespace lacq::ui {

Rect Image::drawn_rect() const {
    RectTransform* rt = rect_transform();
    Rect r = rt ? rt->rect() : Rect{};
    if (!preserve_aspect || !sprite.valid() || r.width <= 0 || r.height <= 0) return r;
    float aspect = sprite.rect.width / sprite.rect.height;
    // A square sprite in a 200 by 100 rectangle gets w = 100 and moves right by 50.
    if (r.width / r.height > aspect) {
        float w = r.height * aspect;
        return {r.x + (r.width - w) * 0.5f, r.y, w, r.height};
    }
    float h = r.width / aspect;
    return {r.x, r.y + (r.height - h) * 0.5f, r.width, h};
}

}  // namespace lacq::ui
