/*
 * Holds the parts of a scene object that reach beyond it: changes the world must hear of, and
 * questions about its place in the hierarchy. A setter writes the new state first and then
 * notifies the world, passing along the old value it replaced. Path, parent, scene and draw order
 * are worked out on each call by walking the transforms' parent links.
 */
#include "engine/core/scene_object.h"

#include "engine/core/scene_index.h"
#include "engine/core/world.h"

namespace lacq {

SceneObject::SceneObject(World& world, ObjectId id, std::string name)
    : m_world(&world), m_id(id), m_name(std::move(name)), m_transform(*this) {}

SceneObject::~SceneObject() = default;

std::string SceneObject::path() const {
    std::string p = m_name;
    for (const Transform* t = m_transform.parent(); t; t = t->parent()) p = t->object().name() + "/" + p;
    return p;
}

void SceneObject::set_active(bool active) {
    if (active == m_active || m_destroyed) return;
    // The effective state is read before the notification because the world, not this method,
    // updates m_active_in_hierarchy.
    bool was = m_active_in_hierarchy;
    m_active = active;
    m_world->notify_activation(*this, was);
}

void SceneObject::set_layer(int layer) {
    if (layer == m_layer) return;
    int old = m_layer;
    m_layer = layer;
    if (!m_destroyed) m_world->notify_layer_changed(*this, old);
}

SceneObject* SceneObject::parent() const {
    return m_transform.parent() ? &m_transform.parent()->object() : nullptr;
}

int SceneObject::scene_index() const {
    const SceneObject* root = this;
    while (root->parent()) root = root->parent();
    // Being kept alive is decided by the root alone, so a child of a kept root reads as
    // kPersistent whatever its own flag says.
    return root->m_kept_alive ? kPersistent : m_scene_index;
}

void SceneObject::attach(std::unique_ptr<Component> component) {
    component->m_object = this;
    // Taken before the move, which leaves the pointer null; the component itself stays put on the
    // heap.
    Component& ref = *component;
    m_components.push_back(std::move(component));
    m_world->notify_attached(ref);
}

namespace {
int depth_of(const Transform* t) {
    int d = 0;
    for (; t->parent(); t = t->parent()) ++d;
    return d;
}
}  // namespace

bool hierarchy_order_less(const SceneObject& a, const SceneObject& b) {
    const Transform* x = &a.transform();
    const Transform* y = &b.transform();
    if (x == y) return false;
    int dx = depth_of(x), dy = depth_of(y);
    // Bring the deeper one up to the other's depth; an ancestor comes before its descendants.
    while (dx > dy) {
        x = x->parent();
        --dx;
        if (x == y) return false;
    }
    while (dy > dx) {
        y = y->parent();
        --dy;
        if (y == x) return true;
    }
    // Both are now at one depth and distinct, so they climb together until they are siblings or
    // both roots. For A/B/C against A/D, C has already climbed to B, and B and D compare by
    // sibling index.
    while (x->parent() != y->parent()) {
        x = x->parent();
        y = y->parent();
    }
    if (!x->parent()) return x->object().id() < y->object().id();  // roots: creation order
    return x->sibling_index() < y->sibling_index();
}

}  // namespace lacq
