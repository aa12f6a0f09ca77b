#pragma once
// The X server's side of an SDL window, kept apart from the engine's headers (Xlib's macros
// would clash with them).

#include <cstdint>
#include <utility>
#include <vector>

struct SDL_Window;

namespace lacq::test {

// The window's size as the server has it; {0, 0} when it cannot tell.
std::pair<int, int> x_window_size(SDL_Window* window);
// The window's pixels as the server has them, 0xRRGGBB, bottom row first as GL reads; empty
// when it cannot read them. Asked over SDL's own connection, after everything sent on it.
std::vector<uint32_t> x_window_pixels(SDL_Window* window);

}  // namespace lacq::test
