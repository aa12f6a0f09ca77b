#pragma once
// Where an object shows on the screen, for the driver's `find` and `tap`: a rectangle in
// window pixels with the origin at the top-left. A UI element's comes from its layout
// rectangle (an overlay canvas's world space is the screen already; a world-space canvas is
// projected), a sprite or mesh renderer's from its bounds seen through the first camera that
// draws to the screen. Objects with neither, or a renderer with no such camera, have none.

#include <optional>

#include "engine/core/math.h"

namespace lacq {
class SceneObject;
class World;
}  // namespace lacq

namespace lacq::automation {

std::optional<Rect> window_rect(World& world, const SceneObject& object);

}  // namespace lacq::automation
