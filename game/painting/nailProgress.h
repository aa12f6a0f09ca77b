#pragma once
// The erase progress meter of the second surface,
// nailScratch. See ProgressMeterBase for the contract.

#include "game/painting/nailScratch.h"
#include "game/painting/progress_meter_base.h"
#include "engine/scene/reflect_fwd.h"

namespace lacq::game {

extern template class ProgressMeterBase<nailScratch>;

class nailProgress : public ProgressMeterBase<nailScratch> {
public:
    static void reflect(scene::Reflector<nailProgress>& r);
};

}  // namespace lacq::game
