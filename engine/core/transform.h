#pragma once
// Where a scene object sits: local position, rotation about z (degrees) and scale, relative
// to the parent. Every scene object has exactly one Transform; it also holds the hierarchy.

#include <string_view>
#include <vector>

#include "engine/core/forward.h"
#include "engine/core/math.h"

namespace lacq {

class Transform {
public:
    explicit Transform(SceneObject& owner) : m_owner(&owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    SceneObject& object() const { return *m_owner; }

    Vec3 local_position() const { return m_local_position; }
    void set_local_position(Vec3 p) { m_local_position = p; }
    float local_rotation() const { return m_local_rotation; }
    void set_local_rotation(float degrees) { m_local_rotation = degrees; }
    Vec3 local_scale() const { return m_local_scale; }
    void set_local_scale(Vec3 s) { m_local_scale = s; }

    Mat4 local_matrix() const;
    Mat4 local_to_world() const;
    Mat4 world_to_local() const { return local_to_world().inverse(); }

    Vec3 position() const;
    void set_position(Vec3 world);
    // The product of the local scales of this transform and all its ancestors.
    Vec3 lossy_scale() const;
    float rotation() const;

    Vec3 transform_point(Vec3 local) const { return local_to_world().transform_point(local); }
    Vec3 inverse_transform_point(Vec3 world) const { return world_to_local().transform_point(world); }

    Transform* parent() const { return m_parent; }
    // Keeps the local values unless `keep_world` is set, in which case the world position,
    // rotation and scale are preserved as far as a non-skewing transform allows.
    void set_parent(Transform* parent, bool keep_world = false);
    const std::vector<Transform*>& children() const { return m_children; }
    size_t child_count() const { return m_children.size(); }
    Transform* child(size_t i) const { return i < m_children.size() ? m_children[i] : nullptr; }
    // The direct child of that name, inactive ones included.
    Transform* find_child(const std::string_view& name) const;
    bool is_child_of(const Transform& ancestor) const;
    // The position among the parent's children (0 for a root).
    int sibling_index() const { return m_parent ? m_sibling_index : 0; }
    void set_sibling_index(int index);

private:
    friend class SceneObject;
    friend class World;
    // Leaves the parent without telling the world (the world does this for destroyed trees).
    void detach();
    // Renumbers the children from `first` on after the list changed.
    void renumber_children(size_t first);

    SceneObject* m_owner;
    Transform* m_parent = nullptr;
    std::vector<Transform*> m_children;
    int m_sibling_index = 0;  // kept up to date by whoever changes the parent's children
    Vec3 m_local_position{};
    float m_local_rotation = 0;
    Vec3 m_local_scale{1, 1, 1};
};

}  // namespace lacq
