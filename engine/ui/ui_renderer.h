#pragma once
// Draws the overlay canvases over the screen after the cameras, lowest sort order first, each
// canvas's graphics in hierarchy order. Texts are rasterised once per change at the size they
// appear on screen. It is a frame system so that the render system finds it among the world's
// systems: it draws when the render system calls it (ScreenOverlay), and on a frame the
// screen is not drawn it only lays the canvases out.

#include <map>
#include <memory>

#include "engine/core/frame_system.h"
#include "engine/render/render_system.h"
#include "engine/ui/text_rasterizer.h"

namespace lacq {
class Texture;
}

namespace lacq::ui {

class Graphic;
class Image;
class Text;

class UiRenderer : public FrameSystem, public ScreenOverlay {
public:
    explicit UiRenderer(RenderSystem& render) : m_render(render) {}
    ~UiRenderer() override;

    void render_overlay(World& world, bool draw) override;
    TextRasterizer& rasterizer() { return m_rasterizer; }

private:
    void draw_image(const Image& image);
    void draw_text(const Text& text, float canvas_scale);

    struct CachedText {
        uint64_t version = 0;
        int pixel_size = 0;
        int wrap = 0;
        bool bold = false;
        int column = 0;  // the alignment's left, centre or right
        int width = 0, height = 0;
        std::shared_ptr<Texture> texture;
        bool seen = false;
    };
    RenderSystem& m_render;
    TextRasterizer m_rasterizer;
    // By object id as well as address, so a new text at a freed one's address starts afresh.
    std::map<std::pair<uint64_t, const Text*>, CachedText> m_texts;
};

}  // namespace lacq::ui
