#pragma once
// The erase progress meter of the painting panel's surface,
// Tintaro. See ProgressMeterBase for the contract.

#include "engine/core/reflect_fwd.h"
#include "game/painting/Tintaro.h"
#include "game/painting/progress_meter_base.h"

namespace lacq::game {

extern template class ProgressMeterBase<Tintaro>;

class EraseProgress : public ProgressMeterBase<Tintaro> {
public:
    static void reflect(scene::Reflector<EraseProgress>& r);
};

}  // namespace lacq::game
