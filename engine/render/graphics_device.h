#pragma once
// Everything that belongs to one GL context: the render-target stack, the quad stream with its
// immediate-mode front end, and a 1 × 1 white texture for untextured draws.
//
// Lifetime: made by the Display right after its context and destroyed right before it. Code
// that draws (cameras, renderers, game behaviours after render) reaches it through the Display
// or whoever the app hands it to; it is never copied.

#include <memory>

#include "engine/render/immediate.h"
#include "engine/render/quad_stream.h"
#include "engine/render/render_texture.h"

namespace lacq {

class GraphicsDevice {
public:
    GraphicsDevice(int screen_width, int screen_height);
    GraphicsDevice(const GraphicsDevice&) = delete;
    GraphicsDevice& operator=(const GraphicsDevice&) = delete;

    RenderTargetStack& targets() { return m_targets; }
    Immediate& immediate() { return m_immediate; }
    QuadStream& quad_stream() { return m_stream; }
    const std::shared_ptr<Texture>& white_texture() const { return m_white; }

    // Resets the GL state the engine relies on (no culling, no depth test, no scissor,
    // active target bound); call after code outside the engine touched GL.
    void reset_state();

private:
    RenderTargetStack m_targets;
    QuadStream m_stream;
    Immediate m_immediate;
    std::shared_ptr<Texture> m_white;
};

}  // namespace lacq
