/*
 * Buttons and toggles share Selectable's press handling and tint, and add their own click. Every
 * change of the pressed or interactable flag is followed by refresh_tint, which works the colour
 * out afresh from both. A toggle also enters itself in its group's list, through which switching
 * one on switches the others off.
 */
#include "engine/ui/selectable.h"

#include <algorithm>

#include "engine/core/scene_object.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "engine/ui/toggle.h"

namespace lacq::ui {

void Selectable::awake() {
    if (!target_graphic) target_graphic = object().get<Graphic>();
    refresh_tint();
}

void Selectable::set_interactable(bool interactable) {
    m_interactable = interactable;
    if (!interactable) m_pressed = false;
    refresh_tint();
}

void Selectable::on_pointer_down(const PointerEvent&) {
    if (!m_interactable) return;
    m_pressed = true;
    refresh_tint();
}

void Selectable::on_pointer_up(const PointerEvent&) {
    m_pressed = false;
    refresh_tint();
}

void Selectable::on_disable() {
    m_pressed = false;
    refresh_tint();
}

void Selectable::refresh_tint() {
    if (!target_graphic) return;
    target_graphic->tint = !m_interactable ? disabled_tint : m_pressed ? pressed_tint : Color::white();
}

void Button::on_pointer_click(const PointerEvent&) {
    if (interactable() && is_active_and_enabled()) click();
}

void Button::click() { m_on_click.raise(); }

void Toggle::awake() {
    Selectable::awake();
    join_group();
    refresh_graphic();
}

void Toggle::join_group() {
    if (!group) return;
    std::erase_if(group->toggles, [](const Ref<Toggle>& t) { return !t; });
    for (const Ref<Toggle>& t : group->toggles)
        if (t.get() == this) return;
    group->toggles.push_back(this);
}

void Toggle::set_is_on(bool on, bool notify) {
    // Joins here too, so that a group assigned after awake counts.
    join_group();
    if (on == m_on) return;
    // Set before the others go off, so their listeners already find this one on. The nested calls
    // pass false and so don't walk the group again.
    m_on = on;
    if (on && group)
        for (const Ref<Toggle>& ref : group->toggles)
            if (Toggle* other = ref.get(); other && other != this && other->m_on) other->set_is_on(false, notify);
    refresh_graphic();
    if (notify) m_on_value_changed.raise(on);
}

void Toggle::on_pointer_click(const PointerEvent&) {
    if (!interactable() || !is_active_and_enabled()) return;
    // The toggle that is on ignores the click, which would otherwise leave the group with none on.
    if (m_on && group && !group->allow_switch_off) return;
    set_is_on(!m_on);
}

void Toggle::refresh_graphic() {
    if (graphic) graphic->set_active(m_on);
}

}  // namespace lacq::ui
