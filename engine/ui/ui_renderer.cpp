#include "engine/ui/ui_renderer.h"

#include <cmath>

#include "engine/core/world.h"
#include "engine/render/graphics_device.h"
#include "engine/render/material.h"
#include "engine/render/render_system.h"
#include "engine/render/texture.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace lacq::ui {

UiRenderer::~UiRenderer() = default;

void UiRenderer::render_overlay(World& world, bool draw) {
    const Application& app = world.application();
    if (!draw) {
        // Laid out as a drawn frame would be, for whatever reads the layout before the next.
        for (Canvas* canvas : root_canvases(world))
            if (canvas->is_overlay()) canvas->fit_to_screen(app.screen_width(), app.screen_height());
        return;
    }
    for (auto& [text, cached] : m_texts) cached.seen = false;
    RenderTargetStack& targets = m_render.device().targets();
    targets.push(nullptr);
    SpriteBatch& batch = m_render.batch();
    batch.begin(Mat4::ortho(0, static_cast<float>(targets.screen_width()), 0,
                            static_cast<float>(targets.screen_height())));
    for (Canvas* canvas : root_canvases(world)) {
        if (!canvas->is_overlay()) continue;
        // Laid out again after this frame's updates, which may have moved or resized widgets.
        canvas->fit_to_screen(app.screen_width(), app.screen_height());
        std::vector<Graphic*> graphics;
        collect_graphics(canvas->object(), graphics);
        for (Graphic* g : graphics) {
            if (auto* image = dynamic_cast<Image*>(g)) draw_image(*image);
            else if (auto* text = dynamic_cast<Text*>(g)) draw_text(*text, canvas->scale_factor());
        }
    }
    batch.end();
    targets.pop();
    // Forget texts that were not drawn this frame: their widgets may be gone.
    std::erase_if(m_texts, [](const auto& entry) { return !entry.second.seen; });
}

void UiRenderer::draw_image(const Image& image) {
    RectTransform* rt = image.rect_transform();
    if (!rt) return;
    Color c = image.final_color();
    if (c.a <= 0) return;
    Rect r = image.drawn_rect();
    Mat4 world = image.transform().local_to_world() * Mat4::translation({r.x, r.y, 0});
    const Texture* texture = image.sprite.texture.get();
    Rect uv{0, 0, 1, 1};
    if (texture && image.sprite.rect.width > 0) {
        float tw = static_cast<float>(texture->width()), th = static_cast<float>(texture->height());
        uv = {image.sprite.rect.x / tw, image.sprite.rect.y / th, image.sprite.rect.width / tw,
              image.sprite.rect.height / th};
    }
    if (!texture) texture = m_render.device().white_texture().get();
    m_render.batch().draw(texture, world, {r.width, r.height}, {0, 0}, uv, c, image.material.get());
}

void UiRenderer::draw_text(const Text& text, float canvas_scale) {
    RectTransform* rt = text.rect_transform();
    if (!rt || text.text().empty()) return;
    Color c = text.final_color();
    float scale = std::abs(text.transform().lossy_scale().x);
    if (scale <= 0) scale = canvas_scale > 0 ? canvas_scale : 1;
    Rect r = rt->rect();
    int pixel_size = std::max(1, static_cast<int>(std::lround(static_cast<float>(text.font_size) * scale)));
    int wrap = text.wrap ? std::max(1, static_cast<int>(r.width * scale)) : 0;

    int column = static_cast<int>(text.alignment) % 3, row = static_cast<int>(text.alignment) / 3;

    CachedText& cached = m_texts[{text.object().id(), &text}];
    cached.seen = true;
    if (!cached.texture || cached.version != text.version() || cached.pixel_size != pixel_size ||
        cached.wrap != wrap || cached.bold != text.bold || cached.column != column) {
        // Wrapped lines line up the way the text is aligned.
        lacq::Image glyphs =
            m_rasterizer.render(text.text(), pixel_size, wrap, text.bold, static_cast<TextRasterizer::LineAlign>(column));
        cached = {text.version(), pixel_size, wrap, text.bold, column, glyphs.width(), glyphs.height(),
                  glyphs.empty() ? nullptr : std::make_shared<Texture>(glyphs), true};
    }
    if (!cached.texture || c.a <= 0) return;
    float w = static_cast<float>(cached.width) / scale, h = static_cast<float>(cached.height) / scale;
    float x = column == 0 ? r.x : column == 1 ? r.x + (r.width - w) * 0.5f : r.x + r.width - w;
    float y = row == 0 ? r.y + r.height - h : row == 1 ? r.y + (r.height - h) * 0.5f : r.y;
    Mat4 world = text.transform().local_to_world() * Mat4::translation({x, y, 0});
    m_render.batch().draw(cached.texture.get(), world, {w, h}, {0, 0}, {0, 0, 1, 1}, c, text.material.get());
}

}  // namespace lacq::ui
