/*
 * Connects the scratch surface and its progress meter to the painting panel's widgets. The meter
 * reports a fraction to OnEraseProgress, which turns it into a whole percentage, writes the
 * read-out and decides whether the apply button on "S_Canvas" is up. Undo takes back a stroke and
 * resets the meter's completion, so a later, lower report can bring the button down again. The
 * current surface is reached through CardManager at each use, and the lookups tolerate a missing
 * object.
 */
#include "game/painting/ScratchDemoUI.h"

#include <cmath>

#include "engine/anim/tween_animation.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/prefs/pref_store.h"
#include "engine/render/material.h"
#include "engine/scene/reflect.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "game/makeover/subManager.h"
#include "game/painting/EraseProgress.h"
#include "game/painting/Tintaro.h"
#include "game/painting/TintaroManager.h"

namespace lacq::game {
namespace {

constexpr int kFirstScene = 0;

// The nearest whole number, a half going to the even one (96.5 gives 96, 97.5 gives 98).
float round_half_even(float v) {
    // A figure of 96.5 becomes 96 and misses the threshold of 97 used below, while 96.6 becomes 97
    // and meets it.
    float lower = std::floor(v);
    float diff = v - lower;
    if (diff > 0.5f) return lower + 1;
    if (diff < 0.5f) return lower;
    return std::fmod(lower, 2.0f) == 0 ? lower : lower + 1;
}

// The cast drops the decimals that to_string would print for a float: 97 gives "97", not
// "97.000000".
std::string whole(float rounded) { return std::to_string(static_cast<long long>(rounded)); }

SceneObject* apply_button(World& world) {
    SceneObject* o = world.find("S_Canvas");
    subManager* s = o ? o->get<subManager>() : nullptr;
    return s ? static_cast<SceneObject*>(s->ApplyBtn) : nullptr;
}

void play_backwards(SceneObject* o) {
    if (!o) return;
    if (auto* tween = o->get<TweenAnimation>()) tween->play_backwards();
}

}  // namespace

// The two texts differ by the space before the sign: "48%" in the tutorial, "48 %" in play.
std::string ScratchDemoUI::tutorial_text(float rounded) { return "Nail Polish Progress: " + whole(rounded) + "%"; }
std::string ScratchDemoUI::play_text(float rounded) { return "Nail Polish Progress: " + whole(rounded) + " %"; }

void ScratchDemoUI::start() {
    tut = world().prefs().get_int("tutorial");
    world().time().set_target_frame_rate(60);
    if (EraseProgress) EraseProgress->OnProgress.subscribe(*this, [this](float p) { OnEraseProgress(p); });
}

// The argument is ignored and the toggles themselves are asked, so it does not matter which of
// them reported. The first one that is on wins; if none is on, brush and saved index stay as they
// are.
void ScratchDemoUI::OnChange(bool) {
    for (size_t i = 0; i < BrushToggles.size(); ++i) {
        ui::Toggle* toggle = BrushToggles[i];
        if (!toggle || !toggle->is_on()) continue;
        if (i < Brushes.size() && CardManager) CardManager->SetEraseTexture(Brushes[i]);
        world().prefs().set_int("Brush", static_cast<int>(i));
        return;
    }
}

void ScratchDemoUI::OnCheck(bool) {
    if (!ProgressToggle) return;
    bool on = ProgressToggle->is_on();
    if (EraseProgress) EraseProgress->object().set_active(on);
    // The saved value is inverted: 0 means on and 1 means off, so a key never written, which reads
    // 0, counts as on.
    world().prefs().set_int("Toggle", on ? 0 : 1);
}

// A report of 0.974 becomes 97, shows the apply button and remembers the mask. If a stroke is then
// taken back and the next report on that mask is 0.6, the button goes down. With a new colour's
// mask the pointers differ and the button stays up.
void ScratchDemoUI::OnEraseProgress(float progress) {
    float rounded = round_half_even(progress * 100.0f);
    if (tut == 0) {
        if (tutorialProgressText) tutorialProgressText->set_text(tutorial_text(rounded));
        if (rounded >= 1)
            if (Tintaro* surface = world().find_object_of_type<Tintaro>()) surface->PointingHand();
    } else if (ProgressText) {
        ProgressText->set_text(play_text(rounded));
    }
    if (rounded >= 97) {
        if (SceneObject* apply = apply_button(world())) apply->set_active(true);
        m_apply_mask = current_mask();
        start_routine(tutPopWait());
    } else if (m_apply_mask && m_apply_mask == current_mask()) {
        // Only a stroke taken back lowers the figure on one mask: the nail is no longer painted enough.
        if (SceneObject* apply = apply_button(world())) apply->set_active(false);
        // Forgotten once the button is down, so further low reports leave the button alone until
        // 97 is reached again.
        m_apply_mask = nullptr;
    }
}

Tintaro* ScratchDemoUI::surface() const { return CardManager ? static_cast<Tintaro*>(CardManager->Card) : nullptr; }

// The address serves only as an identity to compare, and is not dereferenced here; null means
// there is no surface or no mask.
const void* ScratchDemoUI::current_mask() const {
    Tintaro* s = surface();
    return s ? s->renderTexture.get() : nullptr;
}

void ScratchDemoUI::update() {
    if (!undoBtn) return;
    Tintaro* s = surface();
    bool can = s && s->CanUndo();
    // Written only when the state changes, since this runs every frame; without a surface the
    // button is dimmed.
    if (undoBtn->interactable() != can) undoBtn->set_interactable(can);
}

void ScratchDemoUI::Undo() {
    Tintaro* s = surface();
    // When no stroke was taken back, the meter's completion must stay as it is, so the reset below
    // is skipped.
    if (!s || !s->UndoStroke()) return;
    // A nail painted to the end may be unpainted again: the meter measures it afresh.
    if (EraseProgress) EraseProgress->reset_completion();
}

// The hint stays up for 9 seconds, then its tween runs backwards; the last half second gives that
// time to play before the object is switched off.
Routine ScratchDemoUI::tutPopWait() {
    if (tutApplybtn) tutApplybtn->set_active(true);
    co_await WaitForSeconds{9};
    play_backwards(tutApplybtn);
    co_await WaitForSeconds{0.5f};
    if (tutApplybtn) tutApplybtn->set_active(false);
}

void ScratchDemoUI::Restart() { world().load_scene(kFirstScene); }

void ScratchDemoUI::RewindApplyHint() {
    SceneObject* apply = apply_button(world());
    // The hint is the apply button's first child, so the count is checked before child 0 is taken.
    if (!apply || apply->transform().child_count() == 0) return;
    play_backwards(&apply->transform().child(0)->object());
}

void ScratchDemoUI::reflect(scene::Reflector<ScratchDemoUI>& r) {
    r.field("CardManager", &ScratchDemoUI::CardManager);
    r.field("Brushes", &ScratchDemoUI::Brushes);
    r.field("BrushToggles", &ScratchDemoUI::BrushToggles);
    r.field("ProgressToggle", &ScratchDemoUI::ProgressToggle);
    r.field("ProgressText", &ScratchDemoUI::ProgressText);
    r.field("EraseProgress", &ScratchDemoUI::EraseProgress);
    r.field("tutApplybtn", &ScratchDemoUI::tutApplybtn);
    r.field("tutorialProgressText", &ScratchDemoUI::tutorialProgressText);
    r.field("undoBtn", &ScratchDemoUI::undoBtn);
    r.field("tut", &ScratchDemoUI::tut);
    r.op("OnChange", &ScratchDemoUI::OnChange);
    r.op("OnCheck", &ScratchDemoUI::OnCheck);
    r.op("Restart", &ScratchDemoUI::Restart);
    r.op("RewindApplyHint", &ScratchDemoUI::RewindApplyHint);
    r.op("Undo", &ScratchDemoUI::Undo);
}

}  // namespace lacq::game
