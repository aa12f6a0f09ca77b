#pragma once
// The shared part of buttons and toggles: the interactable flag and the colour tints of the
// target graphic (normal, pressed, disabled).

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/ui/pointer_events.h"

namespace lacq::ui {

class Graphic;

class Selectable : public Behaviour, public PointerDownHandler, public PointerUpHandler {
public:
    // The graphic that shows the state; the image on the same object when left empty.
    Ref<Graphic> target_graphic;
    Color pressed_tint{0.78f, 0.78f, 0.78f, 1};
    Color disabled_tint{0.78f, 0.78f, 0.78f, 0.5f};

    bool interactable() const { return m_interactable; }
    void set_interactable(bool interactable);
    bool is_pressed() const { return m_pressed; }

    void awake() override;
    void on_pointer_down(const PointerEvent& e) override;
    void on_pointer_up(const PointerEvent& e) override;
    void on_disable() override;

protected:
    void refresh_tint();

private:
    bool m_interactable = true;
    bool m_pressed = false;
};

}  // namespace lacq::ui
