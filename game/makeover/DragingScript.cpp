#include "game/makeover/DragingScript.h"

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/scene/reflect.h"

namespace lacq::game {

void DragingScript::on_drag(const ui::PointerEvent& e) { object().transform().set_position({e.position.x, e.position.y, 0}); }

void DragingScript::reflect(scene::Reflector<DragingScript>&) {}

}  // namespace lacq::game
