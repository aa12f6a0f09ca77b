#pragma once
// The erase progress meter of the second surface,
// nailScratch. See ProgressMeterBase for the contract.

#include "engine/core/reflect_fwd.h"
#include "game/painting/nailScratch.h"
#include "game/painting/progress_meter_base.h"

namespace lacq::game {

extern template class ProgressMeterBase<nailScratch>;

class nailProgress : public ProgressMeterBase<nailScratch> {
public:
    static void reflect(scene::Reflector<nailProgress>& r);
};

}  // namespace lacq::game
