#pragma once
// A second, independent scratch surface, set up by ColornailManager. It has no gate and
// touches no hint; its masks are made only on its first frame. See ScratchSurfaceBase for
// the contract.

#include "engine/core/reflect_fwd.h"
#include "game/painting/scratch_surface_base.h"

namespace lacq::game {

class nailScratch : public ScratchSurfaceBase {
public:
    static void reflect(scene::Reflector<nailScratch>& r);
};

}  // namespace lacq::game
