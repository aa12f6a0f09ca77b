#pragma once
// Gives presses, clicks and drags to the topmost raycast target under the pointer or a touch.
// Every frame, after input has been read, it sizes every overlay canvas to the screen, lays
// them out, then for each pointer (the mouse, every touch):
//
//   press    the hit object, or its nearest parent with a handler, gets on_pointer_down; the
//            click and drag handlers found the same way are remembered
//   move     once the pointer has moved more than `drag_threshold` pixels from the press,
//            the drag handler gets on_begin_drag, then on_drag for every move
//   release  on_pointer_up to the pressed object; on_end_drag if a drag began; on_pointer_click
//            if the release lands on the same click handler the press found
//
// Widgets behind an overlay get nothing: only the topmost target is ever hit.

#include <map>
#include <string>
#include <vector>

#include "engine/core/frame_system.h"
#include "engine/core/scene_object.h"
#include "engine/ui/pointer_events.h"

namespace lacq::ui {

class Canvas;
class Graphic;

// The root canvases of the world, in drawing order (lowest sort order first).
std::vector<Canvas*> root_canvases(const World& world);
// The graphics under a canvas that will be drawn, in drawing order (parents before children).
void collect_graphics(SceneObject& root, std::vector<Graphic*>& out);

class EventSystem : public FrameSystem {
public:
    float drag_threshold = 10;

    void begin_frame(World& world) override;

    // Sizes and lays out every root canvas for the current screen.
    void layout(World& world);
    // The topmost raycast target at a screen point (origin lower-left), or null.
    SceneObject* raycast(World& world, Vec2 screen_point);
    // The object whose click handler took the last click, for the automation driver.
    SceneObject* last_click() const;
    // How many clicks have been handed out, and the path of the last one's object as it was
    // then (the click may have destroyed it, e.g. by loading a scene).
    uint64_t click_count() const { return m_click_count; }
    const std::string& last_click_path() const { return m_last_click_path; }

private:
    struct PointerState {
        ObjectId down = 0;   // got on_pointer_down
        ObjectId click = 0;  // click handler found at the press
        ObjectId drag = 0;   // drag handler found at the press
        bool dragging = false;
        Vec2 press_position;
        Vec2 last_position;
    };
    void press(World& world, int64_t id, Vec2 position);
    void move(World& world, int64_t id, Vec2 position);
    void release(World& world, int64_t id, Vec2 position);

    std::map<int64_t, PointerState> m_pointers;
    ObjectId m_last_click = 0;
    uint64_t m_click_count = 0;
    std::string m_last_click_path;
    World* m_world = nullptr;
};

}  // namespace lacq::ui
