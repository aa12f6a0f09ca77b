#pragma once
// A toggle: a click flips it on or off and tells its listeners the new value. Toggles in one
// group behave like radio buttons: switching one on switches the others off, and the one that
// is on stays on when clicked again.

#include <vector>

#include "engine/core/event.h"
#include "engine/core/reflect_fwd.h"
#include "engine/ui/selectable.h"

namespace lacq::ui {

class Toggle;

class ToggleGroup : public Component {
public:
    static void reflect(scene::Reflector<ToggleGroup>& r);

    bool allow_switch_off = false;
    // Held as references, so a toggle destroyed before its group drops out of it.
    std::vector<Ref<Toggle>> toggles;
};

class Toggle : public Selectable, public PointerClickHandler {
public:
    static void reflect(scene::Reflector<Toggle>& r);

    // Shown while the toggle is on (a check mark); may be empty.
    Ref<SceneObject> graphic;
    Ref<ToggleGroup> group;

    bool is_on() const { return m_on; }
    // Sets the value; listeners hear of it only when it changes and `notify` is set.
    void set_is_on(bool on, bool notify = true);
    void set_is_on_notified(bool on) { set_is_on(on, true); }
    Event<bool>& on_value_changed() { return m_on_value_changed; }

    void awake() override;
    void on_pointer_click(const PointerEvent& e) override;

private:
    void refresh_graphic();
    // A toggle takes its place in its group the first time it needs the group.
    void join_group();
    bool m_on = false;
    Event<bool> m_on_value_changed;
};

}  // namespace lacq::ui
