#pragma once
// Keeps a copy of each frame drawn, read before present (after which the screen's contents
// are undefined); a frame that was not drawn leaves `frame` empty. A headless render system
// draws only the frames someone reads, so with `ask` the keeper asks for every frame before
// it renders. Register it after the render system; `keep` false lets the frames go by unread
// (reading every frame back is slow).

#include "engine/core/frame_system.h"
#include "engine/render/graphics_device.h"
#include "engine/render/image.h"
#include "engine/render/render_system.h"

namespace lacq::test {

struct FrameKeeper : FrameSystem {
    RenderSystem* render = nullptr;
    Image frame;
    bool keep = true;
    bool ask = true;
    void begin_frame(World&) override {
        if (keep && ask && render) render->draw_this_frame();
    }
    void end_of_frame(World&) override {
        if (!keep || !render) return;
        if (!render->screen_drawn()) {
            frame = Image();
            return;
        }
        RenderTargetStack& targets = render->device().targets();
        targets.push(nullptr);
        frame = targets.read_pixels(0, 0, targets.screen_width(), targets.screen_height());
        targets.pop();
    }
};

}  // namespace lacq::test
