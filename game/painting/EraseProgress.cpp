#include "game/painting/EraseProgress.h"
#include "engine/scene/reflect.h"

namespace lacq::game {

// The shared meter is instantiated once, here, for Tintaro.
template class ProgressMeterBase<Tintaro>;

void EraseProgress::reflect(scene::Reflector<EraseProgress>& r) { reflect_meter(r); }

}  // namespace lacq::game
