#include "game/painting/EraseProgress.h"

namespace lacq::game {

// The shared meter is instantiated once, here, for Tintaro.
template class ProgressMeterBase<Tintaro>;

}  // namespace lacq::game
