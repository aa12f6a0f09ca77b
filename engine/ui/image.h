#pragma once
// An image widget: a sprite stretched over the element's rectangle (or fitted inside it with
// its aspect kept).

#include "engine/core/reflect_fwd.h"
#include "engine/render/sprite.h"
#include "engine/ui/graphic.h"

namespace lacq::ui {

class Image : public Graphic {
public:
    static void reflect(scene::Reflector<Image>& r);

    Sprite sprite;
    bool preserve_aspect = false;

    // The rectangle actually covered, in local space: the whole rect, or the largest part of
    // it with the sprite's aspect, centred.
    Rect drawn_rect() const;
};

}  // namespace lacq::ui
