#pragma once
// Reads SDL's events at the start of every frame: pointer and finger events go to Input, a
// window close asks the game to quit, a resize fits the picture into the new window, and minimising or
// restoring the window sends the game to the background or brings it back.

#include "engine/core/frame_system.h"

namespace lacq {
class Display;
class Input;
}

namespace lacq::app {

class SdlEventPump : public FrameSystem {
public:
    SdlEventPump(Display& display, Input& input) : m_display(display), m_input(input) {}
    void begin_frame(World& world) override;

private:
    Display& m_display;
    Input& m_input;
};

}  // namespace lacq::app
