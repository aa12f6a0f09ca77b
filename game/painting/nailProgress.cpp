#include "game/painting/nailProgress.h"

namespace lacq::game {

// The shared meter is instantiated once, here, for nailScratch.
template class ProgressMeterBase<nailScratch>;

}  // namespace lacq::game
