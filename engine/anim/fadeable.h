#pragma once
// The alpha hook of animations: a component that can be faded (a UI image, a sprite) derives
// from Fadeable as well as from Component. Clips and tweens that animate alpha set it on
// every Fadeable component of their object; an object with none ignores alpha.

namespace lacq {

class SceneObject;

class Fadeable {
public:
    virtual ~Fadeable() = default;
    virtual float alpha() const = 0;
    virtual void set_alpha(float alpha) = 0;
};

// Sets alpha on every Fadeable component of the object.
void set_object_alpha(SceneObject& object, float alpha);
// The alpha of the object's first Fadeable component, or 1 if it has none.
float object_alpha(const SceneObject& object);

}  // namespace lacq
