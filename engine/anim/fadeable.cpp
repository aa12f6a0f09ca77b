/*
 * Writes alpha to all of an object's Fadeable components but reads it from a single one, so
 * differing alphas become equal after a write.
 */
#include "engine/anim/fadeable.h"

#include "engine/core/scene_object.h"

namespace lacq {

void set_object_alpha(SceneObject& object, float alpha) {
    for (Fadeable* f : object.get_all<Fadeable>()) f->set_alpha(alpha);
}

float object_alpha(const SceneObject& object) {
    Fadeable* f = object.get<Fadeable>();
    return f ? f->alpha() : 1.0f;
}

}  // namespace lacq
