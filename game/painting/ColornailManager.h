#pragma once
// The set-up controller of the second surface (nailScratch). Its awake shows the surface on the
// host RenderType names: a mesh renderer, a sprite renderer, or (for CanvasSurface and any
// value out of range) a user-interface image; the other two hosts are switched off. See
// ScratchSetupBase for the rest.

#include "engine/core/reflect_fwd.h"
#include "game/painting/nailProgress.h"
#include "game/painting/nailScratch.h"
#include "game/painting/scratch_setup_base.h"

namespace lacq::game {

class ColornailManager : public ScratchSetupBase<nailScratch, nailProgress> {
public:
    static void reflect(scene::Reflector<ColornailManager>& r);

    void awake() override;
};

}  // namespace lacq::game
