#include "game/painting/nailProgress.h"
#include "engine/scene/reflect.h"

namespace lacq::game {

// The shared meter is instantiated once, here, for nailScratch.
template class ProgressMeterBase<nailScratch>;

void nailProgress::reflect(scene::Reflector<nailProgress>& r) { reflect_meter(r); }

}  // namespace lacq::game
