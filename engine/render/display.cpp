#include "engine/render/display.h"

#include <SDL.h>

#include "engine/core/log.h"
#include "engine/render/gl.h"

namespace lacq {

Display::VideoSubsystem::~VideoSubsystem() {
    if (started) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void Display::WindowDeleter::operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }

void Display::ContextDeleter::operator()(void* c) const { SDL_GL_DeleteContext(static_cast<SDL_GLContext>(c)); }

Display::Created Display::create_headless(int width, int height) {
    DisplayOptions options;
    options.headless = true;
    options.width = width;
    options.height = height;
    return create(options);
}

Display::Created Display::create(const DisplayOptions& options) {
    auto display = std::make_unique<Display>(Key{});
    display->m_headless = options.headless;
    if (options.headless) SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
#if defined(__linux__) && !defined(__ANDROID__)
    // With no display server named and no driver asked for, SDL's probing only prints the
    // window systems' complaints before it falls back to a driver that shows nothing.
    auto unset = [](const char* name) { return !SDL_getenv(name) || !*SDL_getenv(name); };
    if (!options.headless && unset("DISPLAY") && unset("WAYLAND_DISPLAY") && unset("SDL_VIDEODRIVER"))
        return {nullptr, "there is no display to open a window on (neither DISPLAY nor WAYLAND_DISPLAY is set): "
                         "run with --headless, or under a display server such as Xvfb"};
#endif
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return {nullptr, fmt::format("Could not start the video system: {}", SDL_GetError())};
    display->m_video.started = true;
    // A window needs a display. Without one SDL falls back to a driver that shows nothing, and
    // the game would run for ever with nobody able to see it: say so and stop instead.
    if (!options.headless) {
        std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
        if (driver == "offscreen" || driver == "dummy")
            return {nullptr, "there is no display to open a window on (SDL's video driver is '" + driver +
                                 "'): run with --headless, or under a display server such as Xvfb"};
    }

    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, options.depth ? 16 : 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
    display->m_window.reset(SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                             options.width, options.height, flags));
    if (!display->m_window) return {nullptr, fmt::format("Could not open the game window: {}", SDL_GetError())};

    display->m_context.reset(SDL_GL_CreateContext(display->m_window.get()));
    if (!display->m_context)
        return {nullptr, fmt::format("Could not create an OpenGL ES 3.0 context: {}", SDL_GetError())};
    if (SDL_GL_MakeCurrent(display->m_window.get(), display->m_context.get()) != 0)
        return {nullptr, fmt::format("Could not make the OpenGL ES context current: {}", SDL_GetError())};

    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    display->m_gl_version = version ? version : "";
    // Some stacks hand out a desktop or ES 2 context when ES 3 is unavailable; the engine needs ES 3.
    if (display->m_gl_version.rfind("OpenGL ES 3", 0) != 0)
        return {nullptr, fmt::format("OpenGL ES 3.0 is required, the driver offers '{}'", display->m_gl_version)};

    if (!options.headless) SDL_GL_SetSwapInterval(options.vsync ? 1 : 0);
    else SDL_GL_SetSwapInterval(0);
    if (!options.headless) display->m_part = std::make_unique<PartPresenter>();

    display->m_picture_shape = options.picture_shape;
    display->m_letterbox = options.letterbox_color;
    display->m_device = std::make_unique<GraphicsDevice>(options.width, options.height);
    display->refresh_size();
    log_info("Display: {}x{} {}({})", display->m_width, display->m_height, options.headless ? "headless " : "",
             display->m_gl_version);
    return {std::move(display), {}};
}

Display::~Display() {
    // GL objects must go while their context is current.
    if (m_context && m_window) SDL_GL_MakeCurrent(m_window.get(), m_context.get());
    m_device.reset();
}

void Display::refresh_size() {
    SDL_GL_GetDrawableSize(m_window.get(), &m_width, &m_height);
    m_picture = PictureFrame::fit(m_width, m_height, m_picture_shape);
    // A new size or place of the picture: the canvas is remade at its size, and drawn whole.
    m_device->targets().set_screen(m_picture);
    m_picture_lost = true;
}

void Display::resize(int width, int height) {
    if (m_headless) {
        // An offscreen window's surface keeps the size it was made with, so a new one of the
        // new size takes its place under the same context (they share the GL attributes).
        std::unique_ptr<SDL_Window, WindowDeleter> window(SDL_CreateWindow(
            SDL_GetWindowTitle(m_window.get()), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
            SDL_GetWindowFlags(m_window.get())));
        if (!window || SDL_GL_MakeCurrent(window.get(), m_context.get()) != 0) {
            log_error("Display: could not resize the offscreen surface to {}x{}: {}", width, height, SDL_GetError());
            if (window) SDL_GL_MakeCurrent(m_window.get(), m_context.get());
            return;
        }
        m_window = std::move(window);
    } else {
        SDL_SetWindowSize(m_window.get(), width, height);
    }
    refresh_size();
}

void Display::present() {
    SDL_GL_SwapWindow(m_window.get());
    // The offscreen surface's swap neither flushes nor waits, so llvmpipe's unfinished work
    // would be left queued behind it and pile up in memory frame after frame. Waiting here
    // leaves nothing queued behind a present: long headless sessions stay flat and the frame
    // times measured headless include the drawing. A window's swap paces itself.
    if (m_headless) glFinish();
    m_picture_lost = false;
    m_back_buffer_shown = false;
}

void Display::show_part(PixelBox box) {
    m_part->show(box);
    m_picture_lost = false;
    m_back_buffer_shown = true;
}

void Display::finish_unpresented() {
    if (m_headless) glFinish();
    else glFlush();
}

void Display::set_keep_awake(bool keep) {
    if (keep) SDL_DisableScreenSaver();
    else SDL_EnableScreenSaver();
}

}  // namespace lacq
