/*
 * Sorts one SDL event per call into the matching call on Input, where pointer and touch events
 * wait in a queue until a frame applies them. Mouse and finger positions both leave here as window
 * points, so Input maps them alike. False tells the caller the event was not taken.
 */
#include "engine/input/sdl_input.h"

#include "engine/input/input.h"

namespace lacq {

bool feed_sdl_event(Input& input, const SDL_Event& e, int window_width, int window_height) {
    // SDL gives finger positions as fractions of the window: x 0.25 in a window 800 wide becomes
    // 200.
    auto finger_point = [&](const SDL_TouchFingerEvent& f) {
        return Vec2{f.x * static_cast<float>(window_width), f.y * static_cast<float>(window_height)};
    };
    switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
        // Input tracks a single button, so a right press let through would read as a press of the
        // primary one.
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return false;
        input.pointer_down({static_cast<float>(e.button.x), static_cast<float>(e.button.y)});
        return true;
    case SDL_MOUSEBUTTONUP:
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return false;
        input.pointer_up({static_cast<float>(e.button.x), static_cast<float>(e.button.y)});
        return true;
    case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID) return false;
        input.pointer_move({static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)});
        return true;
    case SDL_FINGERDOWN:
        input.touch_down(static_cast<int64_t>(e.tfinger.fingerId), finger_point(e.tfinger));
        return true;
    case SDL_FINGERMOTION:
        input.touch_move(static_cast<int64_t>(e.tfinger.fingerId), finger_point(e.tfinger));
        return true;
    case SDL_FINGERUP:
        input.touch_up(static_cast<int64_t>(e.tfinger.fingerId), finger_point(e.tfinger));
        return true;
    case SDL_KEYDOWN:
        // Escape, or a phone's back key; a key held down and repeating is one press.
        if (e.key.repeat || (e.key.keysym.sym != SDLK_ESCAPE && e.key.keysym.sym != SDLK_AC_BACK)) return false;
        input.back_key_down();
        return true;
    default: return false;
    }
}

}  // namespace lacq
