#pragma once
// A scene object: a name, an active flag, a transform and the components on it. The world
// owns every scene object; others hold plain pointers to objects of their own scene (which
// live as long as the scene) or an ObjectId, which World::get() turns back into a pointer
// or null once the object is gone.

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/forward.h"
#include "engine/core/transform.h"

namespace lacq {

using ObjectId = uint64_t;

class SceneObject {
public:
    SceneObject(World& world, ObjectId id, std::string name);
    ~SceneObject();
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;

    World& world() const { return *m_world; }
    ObjectId id() const { return m_id; }
    const std::string& name() const { return m_name; }
    void set_name(std::string name) { m_name = std::move(name); }
    // Names from the root down, joined by '/'.
    std::string path() const;

    bool active_self() const { return m_active; }
    // Active itself and every ancestor active (kept by the world as flags change).
    bool active_in_hierarchy() const { return m_active_in_hierarchy; }
    void set_active(bool active);

    Transform& transform() { return m_transform; }
    const Transform& transform() const { return m_transform; }
    SceneObject* parent() const;

    // Render layer for camera culling, 0 to 31.
    int layer() const { return m_layer; }
    void set_layer(int layer);

    // Build index of the scene the object belongs to; kPersistent once it is kept alive.
    static constexpr int kPersistent = -1;
    int scene_index() const;
    bool is_destroyed() const { return m_destroyed; }

    // Creates a component on this object. Its awake runs at once if the object is active in
    // the hierarchy (and no scene build is in progress), otherwise when it first becomes so.
    template <typename T, typename... Args>
    T& add(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *component;
        attach(std::move(component));
        return ref;
    }

    // The first component of type T on this object, or null.
    template <typename T>
    T* get() const {
        for (auto& c : m_components)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <typename T>
    std::vector<T*> get_all() const {
        std::vector<T*> out;
        for (auto& c : m_components)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }
    // On this object or the nearest ancestor that has one.
    template <typename T>
    T* get_in_parent() const {
        for (const SceneObject* o = this; o; o = o->parent())
            if (auto* t = o->get<T>()) return t;
        return nullptr;
    }
    // On this object or any descendant, depth first, inactive ones included.
    template <typename T>
    T* get_in_children() const {
        if (auto* t = get<T>()) return t;
        for (Transform* child : m_transform.children())
            if (auto* t = child->object().get_in_children<T>()) return t;
        return nullptr;
    }

    const std::vector<std::unique_ptr<Component>>& components() const { return m_components; }

private:
    friend class World;
    void attach(std::unique_ptr<Component> component);

    World* m_world;
    ObjectId m_id;
    std::string m_name;
    bool m_active = true;
    bool m_active_in_hierarchy = true;
    bool m_destroyed = false;
    bool m_kept_alive = false;
    int m_scene_index = 0;
    int m_layer = 0;
    size_t m_slot = 0;  // where the world holds it
    Transform m_transform;
    std::vector<std::unique_ptr<Component>> m_components;
};

}  // namespace lacq
