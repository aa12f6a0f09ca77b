#include "game/painting/nailScratch.h"

#include "engine/render/camera.h"
#include "engine/scene/reflect.h"

namespace lacq::game {

// nailScratch adds nothing to the shared surface but its name in the scene files.
void nailScratch::reflect(scene::Reflector<nailScratch>& r) { reflect_surface(r); }

}  // namespace lacq::game
