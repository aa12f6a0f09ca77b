#pragma once
// The widgets of the painting panel around TintaroManager's scratch surface: the brush toggles,
// the toggle that switches the progress meter on and off (and its read-outs with it, so a
// switched-off meter shows no stale figure), the progress read-out (the tutorial has its own)
// and the tutorial's animated apply button. From 97 % painted on, every report of
// the meter shows the decoration panel's apply button and starts one more `tutPopWait`.
//
// Lifetime: the scene's; its routines end with it. Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/reflect_fwd.h"

namespace lacq {
class Texture;
namespace ui {
class Button;
class Text;
class Toggle;
}  // namespace ui
}  // namespace lacq

namespace lacq::game {

class EraseProgress;
class Tintaro;
class TintaroManager;

class ScratchDemoUI : public Behaviour {
public:
    static void reflect(scene::Reflector<ScratchDemoUI>& r);

    Ref<TintaroManager> CardManager;
    std::vector<std::shared_ptr<Texture>> Brushes;
    std::vector<Ref<ui::Toggle>> BrushToggles;
    Ref<ui::Toggle> ProgressToggle;
    Ref<ui::Text> ProgressText;
    Ref<lacq::game::EraseProgress> EraseProgress;
    Ref<SceneObject> tutApplybtn;
    Ref<ui::Text> tutorialProgressText;
    // Takes back the last stroke; dimmed while there is none.
    Ref<ui::Button> undoBtn;
    int32_t tut = 0;

    void start() override;
    void update() override;

    void OnChange(bool val);
    void OnCheck(bool check);
    void OnEraseProgress(float progress);
    void Restart();
    void RewindApplyHint();
    // The nail's polish returns to what it was before the last stroke; the meter, the read-out
    // and the apply button follow its new figure.
    void Undo();

    // The read-outs' texts for a rounded percentage.
    static std::string tutorial_text(float rounded);
    static std::string play_text(float rounded);

private:
    Routine tutPopWait();
    Tintaro* surface() const;
    const void* current_mask() const;

    // The mask whose painting put the apply button up; a stroke taken back on that same mask can
    // take it down again (a new colour's mask leaves it up, as it always has).
    const void* m_apply_mask = nullptr;
};

}  // namespace lacq::game
