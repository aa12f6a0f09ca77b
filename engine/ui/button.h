#pragma once
// A button: runs its click listeners, in the order they were added, when a press and a release
// land on it. A button that is not interactable takes the press (nothing behind it gets it) but
// does nothing. While pressed, its target graphic is tinted darker.

#include "engine/core/event.h"
#include "engine/core/reflect_fwd.h"
#include "engine/ui/pointer_events.h"
#include "engine/ui/selectable.h"

namespace lacq::ui {

class Button : public Selectable, public PointerClickHandler {
public:
    static void reflect(scene::Reflector<Button>& r);

    Event<>& on_click() { return m_on_click; }
    void on_pointer_click(const PointerEvent& e) override;
    // What a click does, for callers that press it in code.
    void click();

private:
    Event<> m_on_click;
};

}  // namespace lacq::ui
