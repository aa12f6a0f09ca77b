#include "engine/render/graphics_device.h"

#include "engine/render/gl.h"

namespace lacq {

GraphicsDevice::GraphicsDevice(int screen_width, int screen_height) : m_stream(m_targets), m_immediate(m_stream) {
    m_white = std::make_shared<Texture>(Image(1, 1, Color32{255, 255, 255, 255}));
    m_white->set_name("white");
    m_targets.set_screen_size(screen_width, screen_height);
    reset_state();
}

void GraphicsDevice::reset_state() {
    // 2D drawing: quads may wind either way and draw in submission order, so no culling and
    // no depth test unless a caller asks for them.
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DITHER);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    m_targets.bind_active();
}

}  // namespace lacq
