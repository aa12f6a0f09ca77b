/*
 * Picks which BackKey gets each back press and carries the press out. BackKeySystem compares the
 * active keys by canvas_order(), then by the stamp on_enable() took from a shared counter.
 */
#include "engine/ui/back_key.h"

#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"

namespace lacq::ui {
namespace {

// Counts comings on screen across every world, so the latest is the highest.
uint64_t g_shown = 0;

}  // namespace

void BackKey::on_enable() { m_shown_since = ++g_shown; }

void BackKey::press() {
    if (Button* button = object().get<Button>()) {
        // A button that is not interactable still uses up the press, and on_back is not raised.
        if (button->interactable()) button->click();
        return;
    }
    m_on_back.raise();
}

int BackKey::canvas_order() const {
    // The outermost canvas decides, as it decides where the tree draws.
    int order = 0;
    // Each canvas met on the way up overwrites the last: an inner order of 5 under an outer 2
    // gives 2.
    for (const Transform* t = &transform(); t; t = t->parent())
        if (const Canvas* canvas = t->object().get<Canvas>()) order = canvas->sort_order;
    return order;
}

BackKey* BackKeySystem::press(World& world) {
    BackKey* top = nullptr;
    for (BackKey* key : world.find_objects_of_type<BackKey>()) {
        if (!key->is_active_and_enabled()) continue;
        if (!top || key->canvas_order() > top->canvas_order() ||
            (key->canvas_order() == top->canvas_order() && key->shown_since() > top->shown_since()))
            top = key;
    }
    // Stored before press() runs, so handlers cannot affect the recorded path.
    m_last_taken_by = top ? top->object().path() : std::string();
    if (top) {
        log_debug("back key: {}", m_last_taken_by);
        top->press();
    }
    return top;
}

void BackKeySystem::begin_frame(World& world) {
    Input* input = world.system<Input>();
    if (!input) return;
    // The top is looked up anew for each press, so two presses in one frame can close two panels.
    for (int i = 0; i < input->back_presses(); ++i) press(world);
}

}  // namespace lacq::ui
