#pragma once
// The scratch surface of the painting panel. It stamps only while the scratch gate
// (`scratchAllow` of the TintaroManager on "Tintaro") is open, and hides the "rub the polish
// on" hint when a stroke is taken up. The polish colour selection calls CreateRenderTexture
// for a fresh, unstamped mask at each choice. See ScratchSurfaceBase for the contract.

#include "engine/core/reflect_fwd.h"
#include "game/painting/scratch_surface_base.h"

namespace lacq::game {

class Tintaro : public ScratchSurfaceBase {
public:
    static void reflect(scene::Reflector<Tintaro>& r);

    using ScratchSurfaceBase::CreateRenderTexture;

    // Shows the hint pointing at the hand button.
    void PointingHand();

protected:
    bool stamping_allowed() const override;
    void on_stroke_taken_up() override;
};

}  // namespace lacq::game
