#include "engine/input/input.h"

#include <algorithm>

namespace lacq {

void Input::pointer_down(Vec2 p) { m_queue.push_back({Kind::PointerDown, 0, p}); }
void Input::pointer_move(Vec2 p) { m_queue.push_back({Kind::PointerMove, 0, p}); }
void Input::pointer_up(Vec2 p) { m_queue.push_back({Kind::PointerUp, 0, p}); }
void Input::touch_down(int64_t f, Vec2 p) { m_queue.push_back({Kind::TouchDown, f, p}); }
void Input::touch_move(int64_t f, Vec2 p) { m_queue.push_back({Kind::TouchMove, f, p}); }
void Input::touch_up(int64_t f, Vec2 p) { m_queue.push_back({Kind::TouchUp, f, p}); }
void Input::touch_cancel(int64_t f) { m_queue.push_back({Kind::TouchCancel, f, {}}); }

void Input::apply_events() {
    // Touches that ended last frame are gone now; the rest start the frame as stationary.
    std::erase_if(m_tracked, [](const Tracked& t) { return t.ending; });
    std::vector<int64_t> began_now;
    for (auto& t : m_tracked) t.last_window_position = t.window_position;
    bool pressed = false, released = false;

    // Events are applied in order until one would need a second report in the same frame
    // (a release right after a press, an end right after a begin); it and the events after
    // it wait for the next frame.
    size_t used = 0;
    for (; used < m_queue.size(); ++used) {
        const RawEvent& e = m_queue[used];
        bool deferred = false;
        auto find = [&](int64_t id) {
            auto it = std::find_if(m_tracked.begin(), m_tracked.end(),
                                   [&](const Tracked& t) { return t.touch.finger_id == id && !t.ending; });
            return it == m_tracked.end() ? nullptr : &*it;
        };
        switch (e.kind) {
        case Kind::PointerDown:
            if (released) deferred = true;
            else if (!m_held) {  // a repeated down while held is no new press
                m_held = pressed = true;
                m_pointer_window = e.point;
            }
            break;
        case Kind::PointerMove:
            if (released) deferred = true;
            else m_pointer_window = e.point;
            break;
        case Kind::PointerUp:
            if (pressed || !m_held) {
                if (pressed) deferred = true;  // a click within one frame: release next frame
            } else {
                m_held = false;
                released = true;
                m_pointer_window = e.point;
            }
            break;
        case Kind::TouchDown:
            if (find(e.finger)) break;  // a repeated down for a finger already down
            m_tracked.push_back({{e.finger, {}, {}, TouchPhase::Began}, e.point, e.point});
            began_now.push_back(e.finger);
            break;
        case Kind::TouchMove:
            if (Tracked* t = find(e.finger)) t->window_position = e.point;
            break;
        case Kind::TouchUp:
        case Kind::TouchCancel:
            if (Tracked* t = find(e.finger)) {
                if (std::find(began_now.begin(), began_now.end(), e.finger) != began_now.end()) {
                    deferred = true;
                } else {
                    if (e.kind == Kind::TouchUp) t->window_position = e.point;
                    t->ending = true;
                    t->canceled = e.kind == Kind::TouchCancel;
                }
            }
            break;
        }
        if (deferred) break;
    }
    m_queue.erase(m_queue.begin(), m_queue.begin() + static_cast<std::ptrdiff_t>(used));
    m_pressed = pressed;
    m_released = released;
    m_pointer = window_to_screen(m_pointer_window);

    m_touches.clear();
    for (auto& t : m_tracked) {
        bool began = std::find(began_now.begin(), began_now.end(), t.touch.finger_id) != began_now.end();
        // Both ends in this frame's picture: a resize alone moves no finger.
        t.touch.position = window_to_screen(t.window_position);
        t.touch.delta = t.touch.position - window_to_screen(t.last_window_position);
        if (began) t.touch.phase = TouchPhase::Began;
        else if (t.ending) t.touch.phase = t.canceled ? TouchPhase::Canceled : TouchPhase::Ended;
        else t.touch.phase = t.touch.delta == Vec2{} ? TouchPhase::Stationary : TouchPhase::Moved;
        if (began) t.touch.delta = {};
        m_touches.push_back(t.touch);
    }
}

}  // namespace lacq
