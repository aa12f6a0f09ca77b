#pragma once
// A sprite: a rectangle of a texture with a pivot. Sprites are small values; the texture is
// shared. `name` is what the game and the automation driver call it (usually the file name
// without its folder and extension).

#include <memory>
#include <string>

#include "engine/core/math.h"

namespace lacq {

class Texture;

struct Sprite {
    std::shared_ptr<Texture> texture;
    Rect rect;                  // in texels of `texture`, lower-left origin
    Vec2 pivot{0.5f, 0.5f};     // normalised within `rect`
    float pixels_per_unit = 100.0f;
    std::string name;

    bool valid() const { return texture != nullptr && rect.width > 0 && rect.height > 0; }
    // Size in world units for sprite renderers.
    Vec2 world_size() const { return {rect.width / pixels_per_unit, rect.height / pixels_per_unit}; }
};

using SpriteRef = std::shared_ptr<const Sprite>;

}  // namespace lacq
