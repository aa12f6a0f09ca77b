#pragma once
// Turns SDL's mouse and finger events, and the back key (Escape, AC_BACK), into Input events.
// Finger events carry coordinates normalised to the window; mouse events synthesised by SDL
// from touches are skipped so a touch is not also seen as a pointer.

#include <SDL.h>

namespace lacq {

class Input;

// Returns true if the event was an input event it consumed.
bool feed_sdl_event(Input& input, const SDL_Event& event, int window_width, int window_height);

}  // namespace lacq
