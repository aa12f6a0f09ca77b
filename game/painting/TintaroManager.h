#pragma once
// The set-up controller of the painting panel's surface (Tintaro), on the scene object named
// "Tintaro". Its awake reads the saved "tutorial" value and shows the surface on a
// user-interface image: the tutorial's own host while the tutorial runs, the regular one after.
// It also carries the polish colour selection's state: the painted nails, the covering for the
// next choice, the polish objects, the scratch gate `scratchAllow` that Tintaro reads every
// frame, and the tutorial hints Tintaro shows and hides. See ScratchSetupBase for the rest.

#include <cstdint>
#include <vector>

#include "engine/core/reflect_fwd.h"
#include "game/painting/EraseProgress.h"
#include "game/painting/Tintaro.h"
#include "game/painting/scratch_setup_base.h"

namespace lacq::game {

class TintaroManager : public ScratchSetupBase<Tintaro, EraseProgress> {
public:
    static void reflect(scene::Reflector<TintaroManager>& r);

    std::vector<Sprite> nail;
    Sprite temp1;
    bool checks = false;
    std::vector<Ref<SceneObject>> nailcolor;
    int32_t nailcolorSelection = 0;
    Ref<SceneObject> nailImg;
    bool scratchAllow = false;
    Ref<SceneObject> singlebutton;
    Ref<SceneObject> tutorialImageCard;
    Ref<SceneObject> handPointingNailPolishChildSlider;
    Ref<SceneObject> handPointingPuttingNailpolish;
    Ref<SceneObject> handPointingOnHandButton;
    int32_t tut = 0;
    bool c = false;

    void awake() override;

    // A fresh pass on the current finger's nail: from the second call on, the host shows the
    // nail image's sprite as the covering, the surface gets an unstamped mask and the next
    // colour covers with that sprite. The first call only notes that it ran.
    void btn();

    // The palette's twenty handlers: colour K paints with polish K over the nail as painted so
    // far. A locked colour only plays the lock sound.
    void color1();
    void c2();
    void color3();
    void color4();
    void color5();
    void color6();
    void color7();
    void color8();
    void color9();
    void color10();
    void color11();
    void color12();
    void color13();
    void color14();
    void color15();
    void color16();
    void color17();
    void color18();
    void color19();
    void color20();

    // Shows polish object b alone and stages nail[b] as the next covering.
    void nialcolorSelected(int b);

private:
    // Colours 2 to 20; colour 2 leaves `checks` alone.
    void choose_colour(int number, bool sets_checks);
    // The lock sound and true when colour index i is locked.
    bool colour_locked(int i);
    // An unstamped mask, and the meter measures the new pass from 0.
    void fresh_pass();
    // The host shows `covering` through the mask material and takes the strokes.
    void paint_on(SceneObject* host, const Sprite& covering);
};

}  // namespace lacq::game
