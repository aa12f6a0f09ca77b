#pragma once
// A list the frame needs (the renderers of each camera layer, the canvases, ...) that the world
// keeps up to date as the scene changes, so that no frame system has to walk the whole scene
// every frame. The world owns one of each kind, made on first use by World::index<T>(); the
// constructor takes the World and fills the list from the objects already there. From then on
// the world tells it, as they happen:
//
//   component_added    a component was attached to a live object (during scene builds too)
//   object_destroyed   an object is being destroyed: it reads as destroyed, none of its hooks has
//                      run yet and its place in the hierarchy is unchanged; parents before
//                      children. Its memory lasts until the end of the frame, no longer.
//   hierarchy_changed  a live object got another parent (or none) or moved among its siblings;
//                      its children moved with it
//   layer_changed      a live object's render layer changed
//
// Activation is not an event: indexes hold active and inactive objects alike and read
// SceneObject::active_in_hierarchy(), which costs nothing, when they are used.

namespace lacq {

class Component;
class SceneObject;

class SceneIndex {
public:
    virtual ~SceneIndex() = default;
    virtual void component_added(Component&) {}
    virtual void object_destroyed(SceneObject&) {}
    virtual void hierarchy_changed(SceneObject&) {}
    virtual void layer_changed(SceneObject&, int /*old_layer*/) {}
};

// Hierarchy order, the order things are drawn in: roots in creation order, each object before
// its children, children in sibling order. Costs the two objects' depths, not the scene's size.
bool hierarchy_order_less(const SceneObject& a, const SceneObject& b);

}  // namespace lacq
