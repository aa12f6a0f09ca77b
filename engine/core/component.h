#pragma once
// Components live on a scene object, which owns them. A Behaviour is a component with an
// enabled flag and the hooks the world calls, in this order over its life:
//
//   awake()           once, when created on an object that is active in the hierarchy, or when
//                     the object first becomes active; during a scene build, after the whole
//                     scene has been built
//   on_enable()       after awake, and whenever it becomes enabled and active again
//   start()           once, before its first update (enabled and active only)
//   update()          every frame while enabled and active
//   on_post_render()  after a camera on the same object has rendered, its target still bound
//   on_disable()      when it stops being enabled and active
//   on_destroy()      once, when its object is destroyed (only if it was awakened)
//
// Routines and delayed calls started by a behaviour end when its object is destroyed.

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>

#include "engine/core/forward.h"
#include "engine/core/routine.h"

namespace lacq {

class Component {
public:
    virtual ~Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    SceneObject& object() const { return *m_object; }
    Transform& transform() const;
    World& world() const;

protected:
    Component() = default;

private:
    friend class SceneObject;
    friend class World;
    SceneObject* m_object = nullptr;
    uint64_t m_order = 0;  // attached as the world's m_order-th component: ties on one object
};

class Behaviour : public Component {
public:
    bool enabled() const { return m_enabled; }
    void set_enabled(bool enabled);
    // Enabled and on an object that is active in the hierarchy.
    bool is_active_and_enabled() const;

    virtual void awake() {}
    virtual void on_enable() {}
    virtual void start() {}
    virtual void update() {}
    virtual void on_post_render() {}
    virtual void on_disable() {}
    virtual void on_destroy() {}

    // Runs `routine` at once up to its first wait; it then belongs to this behaviour's object.
    RoutineId start_routine(Routine routine);
    void stop_routine(RoutineId id);
    void stop_all_routines();

    // Calls the operation of that name (from the class's table in the type registry) after
    // `seconds` of game time.
    void invoke(const std::string& name, float seconds);
    void cancel_invoke(const std::string& name);
    bool is_invoking(const std::string& name) const;

private:
    friend class World;
    bool m_enabled = true;
    bool m_awakened = false;
    bool m_started = false;
    bool m_enabled_notified = false;  // on_enable ran and on_disable has not
    // The world's list of behaviours to start and update: whether this one belongs in it
    // (awakened, on a live object active in the hierarchy), is in it, or waits to be merged in.
    bool m_listed_wanted = false;
    bool m_listed = false;
    bool m_listed_pending = false;
};

}  // namespace lacq
