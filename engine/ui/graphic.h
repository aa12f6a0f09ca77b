#pragma once
// Something a canvas draws: a colour, an optional material, and whether it stops the pointer
// (a raycast target). A widget such as a button tints its graphic through `tint`, leaving the
// colour the game set untouched.

#include <memory>

#include "engine/anim/fadeable.h"
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace lacq {
class Material;
}

namespace lacq::ui {

class RectTransform;

class Graphic : public Behaviour, public Fadeable {
public:
    Color color = Color::white();
    bool raycast_target = true;
    std::shared_ptr<Material> material;  // null: the default UI material
    Color tint = Color::white();

    Color final_color() const {
        return {color.r * tint.r, color.g * tint.g, color.b * tint.b, color.a * tint.a};
    }
    RectTransform* rect_transform() const;

    float alpha() const override { return color.a; }
    void set_alpha(float a) override { color.a = a; }
};

}  // namespace lacq::ui
