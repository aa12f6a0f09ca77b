#pragma once
// Touches and the pointer as the game reads them each frame. Raw events (from SDL, or from the
// automation driver, which goes through the same calls) are queued as they arrive and applied
// at the start of the frame, so every behaviour sees the same state for the whole frame.
//
// Events arrive as window points (top-left origin, as SDL reports them) and are read as screen
// points: pixels of the game's picture in the window, origin at its lower-left corner
// (engine/core/picture.h). The mapping is made when the events are applied, with the picture
// of that frame, and a held pointer or finger that has not moved is mapped again, so after a
// resize everything held stays under the pointer. Each
// touch reports exactly one phase per frame; a touch that begins and ends between two frames
// still reports Began in one frame and Ended in the next, so no tap is lost. The pointer's
// press and release are reported the same way.
//
// Both sources are always read: a touch event feeds the touches, a mouse event the pointer. A
// device with a touch screen and a mouse keeps both; touch_in_use() tells, frame by frame,
// which one a reader that prefers touches should follow.

#include <cstdint>
#include <vector>

#include "engine/core/frame_system.h"
#include "engine/core/math.h"
#include "engine/core/picture.h"

namespace lacq {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int64_t finger_id = 0;
    Vec2 position;  // screen pixels of the picture, origin lower-left
    Vec2 delta;     // since the last frame
    TouchPhase phase = TouchPhase::Began;
};

class Input : public FrameSystem {
public:
    // The picture in the window, to turn window points into screen points.
    void set_picture(const PictureFrame& picture) { m_picture = picture; }
    const PictureFrame& picture() const { return m_picture; }
    Vec2 window_to_screen(Vec2 window_point) const { return m_picture.window_to_screen(window_point); }

    // --- feeding (window pixels, top-left origin, as SDL reports them) ---------------------
    void pointer_down(Vec2 window_point);
    void pointer_move(Vec2 window_point);
    void pointer_up(Vec2 window_point);
    void touch_down(int64_t finger, Vec2 window_point);
    void touch_move(int64_t finger, Vec2 window_point);
    void touch_up(int64_t finger, Vec2 window_point);
    void touch_cancel(int64_t finger);

    // Applies the queued events; the world calls it at the start of every frame.
    void begin_frame(World&) override { apply_events(); }
    void apply_events();

    // --- reading ---------------------------------------------------------------------------
    // Whether this frame's input comes from touches: true while a finger is down and in the
    // frame that reports its end, false otherwise. Decided anew every frame, so a reader that
    // follows touches when this is true and the pointer when it is false sees the mouse
    // whenever the mouse is what is used, before and after any touch.
    bool touch_in_use() const { return !m_touches.empty(); }
    const std::vector<Touch>& touches() const { return m_touches; }
    int touch_count() const { return static_cast<int>(m_touches.size()); }

    // The primary pointer button: held, pressed this frame, released this frame.
    bool pointer_held() const { return m_held; }
    bool pointer_pressed() const { return m_pressed; }
    bool pointer_released() const { return m_released; }
    Vec2 pointer_position() const { return m_pointer; }

private:
    enum class Kind { PointerDown, PointerMove, PointerUp, TouchDown, TouchMove, TouchUp, TouchCancel };
    struct RawEvent {
        Kind kind;
        int64_t finger;
        Vec2 point;  // window points
    };
    struct Tracked {
        Touch touch;
        Vec2 window_position;
        Vec2 last_window_position;
        bool ending = false;     // ended or cancelled: reported this frame, removed next
        bool canceled = false;
    };

    PictureFrame m_picture;
    std::vector<RawEvent> m_queue;
    std::vector<Tracked> m_tracked;
    std::vector<Touch> m_touches;
    bool m_held = false, m_pressed = false, m_released = false;
    Vec2 m_pointer;
    Vec2 m_pointer_window;
};

}  // namespace lacq
