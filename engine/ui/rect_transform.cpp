#include "engine/ui/rect_transform.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/core/scene_index.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"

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

Vec2 RectTransform::current_anchored_position() const {
    if (!m_placed) return anchored_position;
    Vec3 local = transform().local_position();
    return anchored_position + (Vec2{local.x, local.y} - m_written);
}

void RectTransform::set_anchored_position(Vec2 a) {
    if (m_placed) {
        // The anchors' reference point, as the last pass worked it out.
        Vec2 pos = m_written - anchored_position + a;
        transform().set_local_position({pos.x, pos.y, transform().local_position().z});
        m_written = pos;
    }
    anchored_position = a;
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

// Each laid-out tree as a flat list, parents before children: every element with a rectangle
// and the element whose rectangle it is laid out in (the nearest ancestor with one). The
// layout pass runs every frame over every element, shown or hidden, so it walks this list
// instead of the tree; the lists are made again only after the scene's shape has changed.
class LayoutPlans : public SceneIndex {
public:
    struct Element {
        RectTransform* rect;
        int parent;  // index into the plan, or -1 for the root's rectangle
    };
    struct Plan {
        uint64_t shape = 0;
        RectTransform* root = nullptr;
        std::vector<Element> elements;
    };

    explicit LayoutPlans(World&) {}

    const Plan& plan_for(SceneObject& root) {
        Plan& plan = m_plans[&root];
        if (plan.shape != m_shape) {
            plan.shape = m_shape;
            plan.root = root.get<RectTransform>();
            plan.elements.clear();
            add_children(root, -1, plan.elements);
        }
        return plan;
    }

    // Any new rectangle, departure or move may change a plan; they are few after a build.
    void component_added(Component& c) override {
        if (dynamic_cast<RectTransform*>(&c)) ++m_shape;
    }
    void object_destroyed(SceneObject& o) override {
        ++m_shape;
        m_plans.erase(&o);
    }
    void hierarchy_changed(SceneObject&) override { ++m_shape; }

private:
    static void add_children(SceneObject& parent, int parent_element, std::vector<Element>& out) {
        for (Transform* child : parent.transform().children()) {
            SceneObject& c = child->object();
            int element = parent_element;
            if (auto* rt = c.get<RectTransform>()) {
                element = static_cast<int>(out.size());
                out.push_back({rt, parent_element});
            }
            add_children(c, element, out);
        }
    }

    uint64_t m_shape = 1;
    std::unordered_map<const SceneObject*, Plan> m_plans;
};

}  // namespace

void apply_layout(SceneObject& root) {
    const LayoutPlans::Plan& plan = root.world().index<LayoutPlans>().plan_for(root);
    const Rect root_rect = plan.root ? plan.root->rect() : Rect{};
    const auto& elements = plan.elements;
    for (const LayoutPlans::Element& e : elements)
        e.rect->apply(e.parent < 0 ? root_rect : elements[static_cast<size_t>(e.parent)].rect->rect());
}

}  // namespace lacq::ui
