#pragma once
// The persistent singleton pattern of the game's long-lived managers: the first object of the
// class becomes `instance` and is kept across scene loads; a later copy (the splash scene
// loaded again) destroys its own object at once and does nothing more.
//
//   void awake() override { if (!become_instance(instance, *this)) return; ... }
//   void on_destroy() override { release_instance(instance, *this); }

#include "engine/core/scene_object.h"
#include "engine/core/world.h"

namespace lacq::game {

// Returns false, having destroyed `self`'s object, if another live instance exists.
template <typename T>
bool become_instance(T*& instance, T& self) {
    if (instance && instance != &self && !instance->object().is_destroyed()) {
        self.world().destroy_immediate(self.object());
        return false;
    }
    self.world().keep_alive(self.object());
    instance = &self;
    return true;
}

template <typename T>
void release_instance(T*& instance, T& self) {
    if (instance == &self) instance = nullptr;
}

}  // namespace lacq::game
