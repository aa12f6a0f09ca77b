#pragma once
// Enters every component type the game's scene files name into the type registry: the
// engine's own and the game's behaviours. Safe to call more than once.

namespace lacq::game {

void register_types();

}  // namespace lacq::game
