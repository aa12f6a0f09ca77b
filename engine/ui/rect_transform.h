#pragma once
// The layout rectangle of a user-interface element, relative to its parent's rectangle:
// anchors (normalised points of the parent's rectangle), a pivot (normalised point of this
// rectangle that sits at the object's position), a size delta and an anchored position.
//
//   anchor points  a0 = parent.min + parent.size * anchor_min, a1 likewise with anchor_max
//   size           (a1 - a0) + size_delta
//   local position a0 + (a1 - a0) * pivot + anchored_position
//
// The layout pass (ui::apply_layout) writes the object's local position from these. A script
// that moves the object through its transform instead is respected: the next pass takes the
// anchored position back from where the object was put.

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace lacq::ui {

class RectTransform : public Component {
public:
    Vec2 anchor_min{0.5f, 0.5f};
    Vec2 anchor_max{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 size_delta{100, 100};
    Vec2 anchored_position{};

    // This element's rectangle in its own local space (the pivot at the origin).
    Rect rect() const { return m_rect; }
    float width() const { return m_rect.width; }
    float height() const { return m_rect.height; }

    // Lays this element out inside `parent_rect` (the parent's rect() in the parent's space).
    void apply(const Rect& parent_rect);
    // For a root element (a canvas): the rectangle is set directly.
    void set_root_rect(Vec2 size);

    // The anchored position the element has now, a script's move of its transform since the
    // last layout pass included (the pass would take it back as this).
    Vec2 current_anchored_position() const;
    // Moves the element to anchored position `a` at once, whatever a script did to its
    // transform since the last pass; the next pass keeps it there. Anchored positions stay
    // true when the screen's shape changes, where local positions need not.
    void set_anchored_position(Vec2 a);

    // The four corners in world space: lower-left, upper-left, upper-right, lower-right.
    void world_corners(Vec3 out[4]) const;
    // Whether a world point (z ignored) falls inside the rectangle.
    bool contains_world_point(Vec2 world) const;

    // Convenience for builders: a fixed-size element anchored at a point of its parent.
    void set_fixed(Vec2 anchor, Vec2 size, Vec2 position = {}, Vec2 pivot_point = {0.5f, 0.5f});
    // Stretched over the parent's rectangle, inset by `inset` on every side.
    void set_stretch(float inset = 0);

private:
    Rect m_rect{-50, -50, 100, 100};
    bool m_placed = false;
    Vec2 m_written{};  // the local position this element last wrote
};

// Lays out the subtree under `root` (whose rectangle must be set) from the top down.
void apply_layout(SceneObject& root);

}  // namespace lacq::ui
