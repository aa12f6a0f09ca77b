#pragma once
// For class headers: declares the reflector a class's `static void reflect(...)` takes,
// without pulling in the codecs (engine/scene/reflect.h, included by the .cpp).

namespace lacq::scene {
template <typename T>
class Reflector;
}  // namespace lacq::scene
