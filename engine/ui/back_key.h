#pragma once
// The back key (Escape on a desktop, a phone's back key) closes the top-most thing on screen.
//
// Whatever the back key can close carries a BackKey on an object that is active while it is on
// screen: a panel's close button, a pop-up's no button, a scene's controller. One press goes to
// one BackKey, the top-most: the one on the canvas with the highest sort order (objects under no
// canvas count as order 0), and among those the one that came on screen last. It then
//
//   - clicks the Button on its object, if there is one, as a tap on it would;
//   - otherwise raises on_back, the bindings a scene file gives it.
//
// A BackKey with neither still takes the press: a form that must be answered swallows the key
// so nothing behind it closes. With no BackKey on screen a press does nothing.
//
// BackKeySystem reads the presses Input counted this frame and hands each to the top-most
// BackKey; the host registers it after the event system.

#include <string>

#include "engine/core/event.h"
#include "engine/core/component.h"
#include "engine/core/frame_system.h"
#include "engine/core/reflect_fwd.h"

namespace lacq::ui {

class BackKey : public Behaviour {
public:
    static void reflect(scene::Reflector<BackKey>& r);

    Event<>& on_back() { return m_on_back; }
    void on_enable() override;

    // What a press given to this BackKey does.
    void press();
    // The sort order of the canvas it is drawn on, 0 under none.
    int canvas_order() const;
    uint64_t shown_since() const { return m_shown_since; }

private:
    Event<> m_on_back;
    uint64_t m_shown_since = 0;
};

class BackKeySystem : public FrameSystem {
public:
    void begin_frame(World& world) override;

    // Hands one press to the top-most BackKey; returns it, or null when none is on screen.
    BackKey* press(World& world);
    // The object that took the latest press ("" if nothing did), for the automation driver.
    const std::string& last_taken_by() const { return m_last_taken_by; }

private:
    std::string m_last_taken_by;
};

}  // namespace lacq::ui
