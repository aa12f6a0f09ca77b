#pragma once
// Showing part of a window's back buffer, for frames that changed only a small box.
//
// A swap shows the whole back buffer and leaves it undefined, so every frame shown by a swap
// has to be put into the back buffer whole first: on a software renderer that copy, and the
// X server taking the whole window, cost a quarter of a core at 60 frames a second for a
// screen where one button pulses. Where the window system can copy a box of the back buffer
// onto the window and leave the back buffer as it was (GLX_MESA_copy_sub_buffer, which Mesa's
// GLX offers on every driver), a frame that changed a small box puts just that box into the
// back buffer and shows just that box. Elsewhere (EGL, the browser, other GLX vendors) it is
// not available and every frame is swapped as before.

#include "engine/render/frame_signature.h"

namespace lacq {

class PartPresenter {
public:
    // Probes the context current on this thread; available() says whether it can be used.
    PartPresenter();

    bool available() const { return m_copy != nullptr; }
    // Shows `box` of the back buffer (window pixels, the origin at the bottom left, as GL's)
    // on the window; the back buffer keeps every pixel. Sends the frame's commands first.
    void show(PixelBox box) const;

private:
    using CurrentDisplay = void*();
    using CurrentDrawable = unsigned long();
    using CopySubBuffer = void(void*, unsigned long, int, int, int, int);

    CurrentDisplay* m_display = nullptr;
    CurrentDrawable* m_drawable = nullptr;
    CopySubBuffer* m_copy = nullptr;
};

}  // namespace lacq
