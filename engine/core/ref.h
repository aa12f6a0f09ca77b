#pragma once
// A reference to a scene object, or to a component on one, that reads as empty once its
// target has been destroyed instead of dangling. It keeps the target's object id and asks the
// world whether that object is still there at each use, so a field the scene file filled may
// outlive what it points at (a panel destroyed by a scene load, a decoration removed).
//
//   Ref<SceneObject> panel;      panel->set_active(true) when panel is non-empty
//   Ref<ui::Image> badge;        badge.get() is null once its object is gone
//
// Components are never removed from a live object, so an object that is still there still
// carries the component.

#include <cstddef>
#include <type_traits>

#include "engine/core/component.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"

namespace lacq {

template <typename T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) { reset(target); }
    Ref(T& target) { reset(&target); }

    Ref& operator=(T* target) {
        reset(target);
        return *this;
    }
    Ref& operator=(std::nullptr_t) {
        reset(nullptr);
        return *this;
    }

    // The target, or null once it is gone (or when none was set).
    T* get() const {
        if (!m_target) return nullptr;
        SceneObject* object = m_world->get(m_id);
        if (!object || object->is_destroyed()) return nullptr;
        return m_target;
    }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    // Compared and passed on as the plain pointer it reads as.
    operator T*() const { return get(); }

    // The object the reference was set to, whether or not it is still there (for diagnostics).
    ObjectId id() const { return m_id; }
    bool was_set() const { return m_target != nullptr; }

private:
    void reset(T* target) {
        m_target = target;
        if (!target) {
            m_world = nullptr;
            m_id = 0;
            return;
        }
        SceneObject& object = object_of(*target);
        m_world = &object.world();
        m_id = object.id();
    }
    static SceneObject& object_of(T& target) {
        if constexpr (std::is_base_of_v<SceneObject, T>) return target;
        else return target.object();
    }

    T* m_target = nullptr;
    World* m_world = nullptr;
    ObjectId m_id = 0;
};

}  // namespace lacq
