#pragma once
// Draws the overlay canvases over the screen after the cameras, lowest sort order first, each
// canvas's graphics in hierarchy order. Texts are rasterised once per change at the size they
// appear on screen. It is a frame system so that the render system finds it among the world's
// systems: it draws when the render system calls it (ScreenOverlay), and on a frame the
// screen is not drawn it only lays the canvases out. Before the first platform view
// (Canvas::platform_view) it tells the renderer that the game's own frame is drawn.
//
// It also draws pictures of parts of a canvas offscreen (render_offscreen), at a size of their
// own whatever the window's, for the pictures a game keeps.

#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/frame_system.h"
#include "engine/core/math.h"
#include "engine/render/render_system.h"
#include "engine/ui/text_rasterizer.h"

namespace lacq {
class Image;
class SceneObject;
class SpriteLibrary;
class Texture;
}

namespace lacq::ui {

class Canvas;
class Graphic;
class Image;
class Text;

// What render_offscreen draws: the canvas laid out for a screen of width x height pixels
// (its reference layout scaled to fit, as on such a screen), the shown graphics of `parts`
// (subtrees of the canvas; empty: the whole canvas) in the canvas's drawing order, without
// those under `left_out`, over `background`.
struct OffscreenPicture {
    int width = 1080;
    int height = 1920;
    std::vector<const SceneObject*> parts;
    std::vector<const SceneObject*> left_out;
    Color background{0, 0, 0, 1};
    // With a library, its drawings are rasterised afresh at the picture's scale (cached by the
    // library), so a picture larger than the screen is as sharp as its size; without, the
    // screen's textures are stretched.
    SpriteLibrary* sprites = nullptr;
};

class UiRenderer : public FrameSystem, public ScreenOverlay {
public:
    explicit UiRenderer(RenderSystem& render) : m_render(render) {}
    ~UiRenderer() override;

    void render_overlay(World& world, bool draw) override;
    TextRasterizer& rasterizer() { return m_rasterizer; }

    // The picture, opaque, bottom row first; nothing (with a log line) when it cannot be drawn
    // (no canvas layout, a size outside 1 to 8192, a render target the driver refuses). Main
    // thread, outside the frame's drawing (an input handler, an update, a routine). The canvas
    // is laid out for the screen again before it returns.
    std::optional<lacq::Image> render_offscreen(Canvas& canvas, const OffscreenPicture& what);

private:
    void draw_image(const Image& image, const Texture* sharper = nullptr);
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
