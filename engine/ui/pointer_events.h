#pragma once
// What the event system tells widgets. A component takes part by also deriving from one of
// the handler interfaces; the event system gives each event to the nearest object, from the
// one under the pointer up through its parents, that has an active handler for it.

#include <cstdint>

#include "engine/core/math.h"

namespace lacq {
class SceneObject;
}

namespace lacq::ui {

struct PointerEvent {
    int64_t pointer_id = -1;  // -1 the mouse, otherwise a touch's finger id
    Vec2 position;            // screen pixels, origin lower-left
    Vec2 press_position;
    Vec2 delta;
    SceneObject* hit = nullptr;  // the raycast target under the pointer, if any
};

class PointerDownHandler {
public:
    virtual ~PointerDownHandler() = default;
    virtual void on_pointer_down(const PointerEvent& e) = 0;
};

class PointerUpHandler {
public:
    virtual ~PointerUpHandler() = default;
    virtual void on_pointer_up(const PointerEvent& e) = 0;
};

class PointerClickHandler {
public:
    virtual ~PointerClickHandler() = default;
    virtual void on_pointer_click(const PointerEvent& e) = 0;
};

class DragHandler {
public:
    virtual ~DragHandler() = default;
    virtual void on_begin_drag(const PointerEvent&) {}
    virtual void on_drag(const PointerEvent& e) = 0;
    virtual void on_end_drag(const PointerEvent&) {}
};

}  // namespace lacq::ui
