#pragma once
// The set-up controller of the painting panel's surface (Tintaro), on the scene object named
// "Tintaro". Its awake reads the saved "tutorial" value and shows the surface on a
// user-interface image: the tutorial's own host while the tutorial runs, the regular one after.
// It also carries the polish colour selection's state: the painted nails, the covering for the
// next choice, the polish objects, the scratch gate `scratchAllow` that Tintaro reads every
// frame, and the tutorial hints Tintaro shows and hides. See ScratchSetupBase for the rest.

#include <cstdint>
#include <vector>

#include "game/painting/EraseProgress.h"
#include "game/painting/Tintaro.h"
#include "game/painting/scratch_setup_base.h"
#include "engine/scene/reflect_fwd.h"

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
};

}  // namespace lacq::game
