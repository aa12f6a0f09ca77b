#pragma once
// The erase progress meter of the painting panel's surface,
// Tintaro. See ProgressMeterBase for the contract.

#include "game/painting/Tintaro.h"
#include "game/painting/progress_meter_base.h"

namespace lacq::game {

extern template class ProgressMeterBase<Tintaro>;

class EraseProgress : public ProgressMeterBase<Tintaro> {};

}  // namespace lacq::game
