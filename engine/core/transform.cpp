/*
 * Works out world placement on demand by walking up the parent chain; nothing is cached, so a
 * changed local value shows in all descendants at once. The hierarchy is stored twice, as the
 * parent's child list and as each child's own index, so every change to a list is followed by
 * renumbering from the first slot that moved. set_parent() and set_sibling_index() finish by
 * telling the world, once both are consistent again.
 */
#include "engine/core/transform.h"

#include <algorithm>
#include <cmath>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"

namespace lacq {

Mat4 Transform::local_matrix() const {
    return Mat4::translation(m_local_position) * Mat4::rotation_z(m_local_rotation) *
           Mat4::scale(m_local_scale);
}

Mat4 Transform::local_to_world() const {
    Mat4 m = local_matrix();
    // Each ancestor's matrix goes on the left, so a point passes through the nearest parent first
    // and the root last.
    for (const Transform* p = m_parent; p; p = p->m_parent) m = p->local_matrix() * m;
    return m;
}

Vec3 Transform::position() const {
    return m_parent ? m_parent->transform_point(m_local_position) : m_local_position;
}

void Transform::set_position(Vec3 world) {
    m_local_position = m_parent ? m_parent->inverse_transform_point(world) : world;
}

Vec3 Transform::lossy_scale() const {
    Vec3 s = m_local_scale;
    for (const Transform* p = m_parent; p; p = p->m_parent)
        s = {s.x * p->m_local_scale.x, s.y * p->m_local_scale.y, s.z * p->m_local_scale.z};
    return s;
}

float Transform::rotation() const {
    float r = m_local_rotation;
    for (const Transform* p = m_parent; p; p = p->m_parent) r += p->m_local_rotation;
    return r;
}

void Transform::set_parent(Transform* parent, bool keep_world) {
    // Parenting to itself or to a descendant would close a loop, and the walks up the parents
    // would never end.
    if (parent == m_parent || parent == this || (parent && parent->is_child_of(*this))) return;
    // Read before detach(), since all three depend on the old parent chain.
    Vec3 world_pos = position();
    float world_rot = rotation();
    Vec3 world_scale = lossy_scale();
    detach();
    m_parent = parent;
    if (parent) {
        m_sibling_index = static_cast<int>(parent->m_children.size());
        parent->m_children.push_back(this);
    }
    if (keep_world) {
        set_position(world_pos);
        float parent_rot = parent ? parent->rotation() : 0.0f;
        m_local_rotation = world_rot - parent_rot;
        Vec3 ps = parent ? parent->lossy_scale() : Vec3{1, 1, 1};
        // A parent scale of 0 cannot be divided out, so the world value is kept as the local one:
        // 6 under a parent of 2 gives 3, under 0 stays 6.
        auto div = [](float a, float b) { return b == 0.0f ? a : a / b; };
        m_local_scale = {div(world_scale.x, ps.x), div(world_scale.y, ps.y), div(world_scale.z, ps.z)};
    }
    m_owner->world().notify_hierarchy_changed(*m_owner);
}

void Transform::detach() {
    if (!m_parent) return;
    auto& siblings = m_parent->m_children;
    size_t at = static_cast<size_t>(m_sibling_index);
    if (at >= siblings.size() || siblings[at] != this)  // never expected; stay correct anyway
        at = static_cast<size_t>(std::find(siblings.begin(), siblings.end(), this) - siblings.begin());
    if (at < siblings.size()) {
        siblings.erase(siblings.begin() + static_cast<std::ptrdiff_t>(at));
        m_parent->renumber_children(at);
    }
    m_parent = nullptr;
    m_sibling_index = 0;
}

void Transform::renumber_children(size_t first) {
    for (size_t i = first; i < m_children.size(); ++i) m_children[i]->m_sibling_index = static_cast<int>(i);
}

Transform* Transform::find_child(const std::string_view& name) const {
    for (Transform* c : m_children)
        if (c->object().name() == name) return c;
    return nullptr;
}

bool Transform::is_child_of(const Transform& ancestor) const {
    for (const Transform* p = m_parent; p; p = p->m_parent)
        if (p == &ancestor) return true;
    return false;
}

void Transform::set_sibling_index(int index) {
    if (!m_parent) return;
    auto& siblings = m_parent->m_children;
    int from = m_sibling_index;
    index = std::clamp(index, 0, static_cast<int>(siblings.size()) - 1);
    if (index == from) return;
    siblings.erase(siblings.begin() + from);
    // The index counts in the list without this child: moving A from 0 to 2 in A B C D leaves B C
    // D, then gives B C A D. Slots below the smaller of the two indices keep their numbers.
    siblings.insert(siblings.begin() + index, this);
    m_parent->renumber_children(static_cast<size_t>(std::min(index, from)));
    m_owner->world().notify_hierarchy_changed(*m_owner);
}

}  // namespace lacq
