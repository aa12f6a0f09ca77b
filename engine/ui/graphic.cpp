/*
 * Looks the rectangle up on the graphic's own object every call.
 */
#include "engine/ui/graphic.h"

#include "engine/core/scene_object.h"
#include "engine/ui/rect_transform.h"

namespace lacq::ui {

RectTransform* Graphic::rect_transform() const { return object().get<RectTransform>(); }

}  // namespace lacq::ui
