/*
 * Finds the X connection and window behind an SDL_Window and asks the X server for the window's
 * size and contents. Both public functions go through x_of, and the pixel reader takes its bounds
 * from the size reader. A step that reports failure ends as {0, 0} or an empty vector.
 */
#include "tests/window/x_window.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace lacq::test {

namespace {

bool x_of(SDL_Window* window, ::Display** display, ::Window* xwindow) {
    SDL_SysWMinfo info;
    // SDL reads the version to know which struct layout the caller was built with, so it is set
    // before the call.
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    *display = info.info.x11.display;
    *xwindow = info.info.x11.window;
    XSync(*display, False);
    return true;
}

}  // namespace

std::pair<int, int> x_window_size(SDL_Window* window) {
    ::Display* display = nullptr;
    ::Window xwindow = 0;
    XWindowAttributes a;
    if (!x_of(window, &display, &xwindow) || !XGetWindowAttributes(display, xwindow, &a)) return {0, 0};
    return {a.width, a.height};
}

std::vector<uint32_t> x_window_pixels(SDL_Window* window) {
    std::vector<uint32_t> out;
    auto [w, h] = x_window_size(window);
    ::Display* display = nullptr;
    ::Window xwindow = 0;
    if (w <= 0 || h <= 0 || !x_of(window, &display, &xwindow)) return out;
    XImage* image = XGetImage(display, xwindow, 0, 0, static_cast<unsigned>(w), static_cast<unsigned>(h), AllPlanes,
                              ZPixmap);
    if (!image) return out;
    out.reserve(static_cast<size_t>(w) * static_cast<size_t>(h));
    // XImage rows start at the top, so the walk goes upwards.
    for (int y = h - 1; y >= 0; --y)
        for (int x = 0; x < w; ++x) out.push_back(static_cast<uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFFu);
    XDestroyImage(image);
    return out;
}

}  // namespace lacq::test
