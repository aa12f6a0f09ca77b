#include "app/sdl_events.h"

#include <SDL.h>

#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/input/sdl_input.h"
#include "engine/render/display.h"

namespace lacq::app {

void SdlEventPump::begin_frame(World& world) {
    Application& app = world.application();
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
        case SDL_QUIT: app.quit(); break;
        case SDL_APP_WILLENTERBACKGROUND: app.set_paused(true); break;
        case SDL_APP_DIDENTERFOREGROUND: app.set_paused(false); break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) m_display.refresh_size();
            else if (e.window.event == SDL_WINDOWEVENT_MINIMIZED) app.set_paused(true);
            else if (e.window.event == SDL_WINDOWEVENT_RESTORED) app.set_paused(false);
            // A window uncovered or shown again may have lost its picture.
            if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SHOWN ||
                e.window.event == SDL_WINDOWEVENT_RESTORED)
                m_display.invalidate();
            break;
        default:
            feed_sdl_event(m_input, e, m_display.drawable_width(), m_display.drawable_height());
            break;
        }
    }
    // Input maps the window's points into the picture when it applies them, so a resize
    // among this frame's events, or under a button held still, moves nothing off its place.
    m_input.set_picture(m_display.picture());
    app.set_picture(m_display.picture());
}

}  // namespace lacq::app
