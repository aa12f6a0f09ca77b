#include "engine/core/scene_object.h"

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

bool SceneObject::active_in_hierarchy() const {
    for (const SceneObject* o = this; o; o = o->parent())
        if (!o->m_active) return false;
    return true;
}

void SceneObject::set_active(bool active) {
    if (active == m_active || m_destroyed) return;
    bool was = active_in_hierarchy();
    m_active = active;
    m_world->notify_activation(*this, was);
}

SceneObject* SceneObject::parent() const {
    return m_transform.parent() ? &m_transform.parent()->object() : nullptr;
}

int SceneObject::scene_index() const {
    const SceneObject* root = this;
    while (root->parent()) root = root->parent();
    return root->m_kept_alive ? kPersistent : m_scene_index;
}

void SceneObject::attach(std::unique_ptr<Component> component) {
    component->m_object = this;
    Component& ref = *component;
    m_components.push_back(std::move(component));
    m_world->notify_attached(ref);
}

}  // namespace lacq
