#include "engine/ui/rect_transform.h"

#include <typeinfo>

#include "engine/core/scene_object.h"

namespace lacq::ui {

void RectTransform::apply(const Rect& p) {
    Vec2 a0{p.x + p.width * anchor_min.x, p.y + p.height * anchor_min.y};
    Vec2 a1{p.x + p.width * anchor_max.x, p.y + p.height * anchor_max.y};
    Vec2 span = a1 - a0;
    Vec2 size = span + size_delta;
    Vec2 reference{a0.x + span.x * pivot.x, a0.y + span.y * pivot.y};
    Vec3 local = transform().local_position();
    if (m_placed && (local.x != m_written.x || local.y != m_written.y))
        anchored_position = Vec2{local.x, local.y} - reference;  // moved by a script
    Vec2 pos = reference + anchored_position;
    transform().set_local_position({pos.x, pos.y, local.z});
    m_written = pos;
    m_placed = true;
    m_rect = {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
}

void RectTransform::set_root_rect(Vec2 size) {
    m_rect = {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
    size_delta = size;
}

void RectTransform::world_corners(Vec3 out[4]) const {
    Mat4 m = transform().local_to_world();
    out[0] = m.transform_point({m_rect.x, m_rect.y, 0});
    out[1] = m.transform_point({m_rect.x, m_rect.y + m_rect.height, 0});
    out[2] = m.transform_point({m_rect.x + m_rect.width, m_rect.y + m_rect.height, 0});
    out[3] = m.transform_point({m_rect.x + m_rect.width, m_rect.y, 0});
}

bool RectTransform::contains_world_point(Vec2 world) const {
    Vec3 local = transform().inverse_transform_point({world.x, world.y, 0});
    return local.x >= m_rect.x && local.x <= m_rect.x + m_rect.width && local.y >= m_rect.y &&
           local.y <= m_rect.y + m_rect.height;
}

void RectTransform::set_fixed(Vec2 anchor, Vec2 size, Vec2 position, Vec2 pivot_point) {
    anchor_min = anchor_max = anchor;
    size_delta = size;
    anchored_position = position;
    pivot = pivot_point;
    m_rect = {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
}

void RectTransform::set_stretch(float inset) {
    anchor_min = {0, 0};
    anchor_max = {1, 1};
    size_delta = {-2 * inset, -2 * inset};
    anchored_position = {};
}

namespace {
// The object's rectangle, found without a cast in the usual case: the layout pass asks this of
// every element of every canvas, every frame.
RectTransform* rect_of(SceneObject& o) {
    for (auto& c : o.components())
        if (typeid(*c) == typeid(RectTransform)) return static_cast<RectTransform*>(c.get());
    return o.get<RectTransform>();  // a kind of RectTransform, if any
}

void layout_children(SceneObject& parent, const Rect& parent_rect) {
    for (Transform* child : parent.transform().children()) {
        SceneObject& c = child->object();
        if (auto* rt = rect_of(c)) {
            rt->apply(parent_rect);
            layout_children(c, rt->rect());
        } else {
            layout_children(c, parent_rect);
        }
    }
}
}  // namespace

void apply_layout(SceneObject& root) {
    auto* rt = root.get<RectTransform>();
    layout_children(root, rt ? rt->rect() : Rect{});
}

}  // namespace lacq::ui
