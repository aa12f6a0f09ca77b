/*
 * Forwards what a behaviour asks for to the world found through its owning object. Routines and
 * delayed calls go to the world's scheduler along with the object's id and `this`, which the stop
 * and cancel calls pass again. Everything here dereferences the owning object, so none of it works
 * in a constructor, where that pointer is still null.
 */
#include "engine/core/component.h"

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"

namespace lacq {

Transform& Component::transform() const { return m_object->transform(); }
World& Component::world() const { return m_object->world(); }

void Behaviour::set_enabled(bool enabled) {
    if (enabled == m_enabled) return;
    bool was = m_enabled;
    m_enabled = enabled;
    // The flag has already changed by now, so the old value goes along.
    world().notify_enabled(*this, was);
}

bool Behaviour::is_active_and_enabled() const {
    return m_enabled && !object().is_destroyed() && object().active_in_hierarchy();
}

RoutineId Behaviour::start_routine(Routine routine) {
    if (object().is_destroyed()) return 0;  // a destroyed object starts nothing
    return world().scheduler().start(std::move(routine), object().id(), this);
}

void Behaviour::stop_routine(RoutineId id) { world().scheduler().stop(id); }
void Behaviour::stop_all_routines() { world().scheduler().stop_all(this); }

void Behaviour::invoke(const std::string& name, float seconds) {
    const TypeInfo* type = TypeRegistry::global().of(*this);
    const OpInfo* op = type ? type->op(name) : nullptr;
    // An operation that takes an argument is refused like an unknown name, since the delayed call
    // can only pass 0.
    if (!op || op->arg != ArgKind::None) {
        log_error("invoke: '{}' is not an operation of '{}' that can be called by name", name, object().name());
        return;
    }
    World& w = world();
    ObjectId owner = object().id();
    // The operation is looked up again when it falls due only through its object: the
    // behaviour lives as long as its object.
    Behaviour* self = this;
    auto call = op->call;
    w.scheduler().invoke(owner, this, name, seconds, [&w, owner, self, call] {
        // `self` may dangle by now; the id can still be checked, so it is tested first.
        if (w.get(owner)) call(*self, 0);
    });
}

void Behaviour::cancel_invoke(const std::string& name) { world().scheduler().cancel_invoke(this, name); }

bool Behaviour::is_invoking(const std::string& name) const {
    return world().scheduler().is_invoking(this, name);
}

}  // namespace lacq
