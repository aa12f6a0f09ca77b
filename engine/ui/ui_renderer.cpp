/*
 * Lays out overlay canvases and feeds their images and texts to the render system's sprite batch,
 * either for the screen or for a picture read back from a render target. Both paths fit the canvas
 * to the size in question, collect its graphics and hand each one to draw_image or draw_text. They
 * share the batch, the target stack and the cache of rasterised texts, so each path pops the
 * target it pushed, and the offscreen path also restores the canvas's screen layout.
 */
#include "engine/ui/ui_renderer.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/render/image.h"
#include "engine/render/graphics_device.h"
#include "engine/render/material.h"
#include "engine/render/render_system.h"
#include "engine/render/render_texture.h"
#include "engine/render/sprite_library.h"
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
    // draw_text sets the mark again for the texts it handles; entries still unmarked after the
    // loop are erased.
    for (auto& [text, cached] : m_texts) cached.seen = false;
    RenderTargetStack& targets = m_render.device().targets();
    targets.push(nullptr);
    SpriteBatch& batch = m_render.batch();
    batch.begin(Mat4::ortho(0, static_cast<float>(targets.screen_width()), 0,
                            static_cast<float>(targets.screen_height())));
    bool game_frame_done = false;
    for (Canvas* canvas : root_canvases(world)) {
        if (!canvas->is_overlay()) continue;
        // The batch holds back what it was given, so it is flushed before the renderer is told
        // that the game's frame is done. This happens once, at the first canvas with a platform
        // view, and not at all in a frame without one.
        if (canvas->platform_view && !game_frame_done) {
            // Everything drawn so far is the game's; the platform's views go over it.
            batch.flush();
            m_render.game_frame_drawn();
            game_frame_done = true;
        }
        // Laid out again after this frame's updates, which may have moved or resized widgets.
        canvas->fit_to_screen(app.screen_width(), app.screen_height());
        std::vector<Graphic*> graphics;
        collect_graphics(canvas->object(), graphics);
        for (Graphic* g : graphics) {
            if (auto* image = dynamic_cast<Image*>(g)) draw_image(*image);
            else if (auto* text = dynamic_cast<Text*>(g)) draw_text(*text, canvas->scale_factor());
        }
    }
    // The batch was handed raw pointers to textures that the text cache owns, so it is finished
    // before stale entries are erased.
    batch.end();
    targets.pop();
    // Forget texts that were not drawn this frame: their widgets may be gone.
    std::erase_if(m_texts, [](const auto& entry) { return !entry.second.seen; });
}

namespace {

// Whether `o` lies in the subtree of one of `roots`.
bool under_any(const SceneObject& o, const std::vector<const SceneObject*>& roots) {
    // The walk starts at the object itself, so a root counts as part of its own subtree.
    for (const Transform* t = &o.transform(); t; t = t->parent())
        if (std::find(roots.begin(), roots.end(), &t->object()) != roots.end()) return true;
    return false;
}

}  // namespace

// The refusals all come before the canvas is laid out anew, so a call that returns nothing leaves
// the layout as it was.
std::optional<lacq::Image> UiRenderer::render_offscreen(Canvas& canvas, const OffscreenPicture& what) {
    constexpr int kLargest = 8192;
    if (what.width < 1 || what.height < 1 || what.width > kLargest || what.height > kLargest) {
        log_error("UiRenderer: no offscreen picture of '{}' at {}x{} (each side from 1 to {})", canvas.object().name(),
                  what.width, what.height, kLargest);
        return std::nullopt;
    }
    if (!canvas.is_overlay() || !canvas.object().get<RectTransform>()) {
        log_error("UiRenderer: '{}' is not an overlay canvas with a layout, so it has no offscreen picture",
                  canvas.object().name());
        return std::nullopt;
    }
    auto target = RenderTexture::create(what.width, what.height);
    if (!target->is_complete()) {
        log_error("UiRenderer: no {}x{} render target for the picture of '{}'", what.width, what.height,
                  canvas.object().name());
        return std::nullopt;
    }
    const Application& app = canvas.object().world().application();
    canvas.fit_to_screen(what.width, what.height);
    // Read after fit_to_screen, which lays the canvas out for the picture's size; before it, this
    // would be the scale for the screen.
    const float scale = canvas.scale_factor();

    std::vector<Graphic*> graphics;
    collect_graphics(canvas.object(), graphics);
    // One sharper texture per drawing, however many images show it.
    std::unordered_map<const Texture*, std::shared_ptr<Texture>> sharper;
    RenderTargetStack& targets = m_render.device().targets();
    targets.push(target);
    targets.clear(what.background);
    SpriteBatch& batch = m_render.batch();
    batch.begin(Mat4::ortho(0, static_cast<float>(what.width), 0, static_cast<float>(what.height)));
    for (Graphic* g : graphics) {
        const SceneObject& o = g->object();
        // An empty `parts` lets everything through, while an object under both `parts` and
        // `left_out` is skipped.
        if ((!what.parts.empty() && !under_any(o, what.parts)) || under_any(o, what.left_out)) continue;
        if (auto* image = dynamic_cast<Image*>(g)) {
            const Texture* texture = image->sprite.texture.get();
            const Texture* drawn = nullptr;
            if (texture && what.sprites) {
                // The entry is made before the library is asked, so a null answer is remembered as
                // well and draw_image falls back to the image's own texture.
                auto [it, added] = sharper.try_emplace(texture);
                if (added) it->second = what.sprites->same_picture(*texture, SpriteLibrary::quantise(scale));
                drawn = it->second.get();
            }
            draw_image(*image, drawn);
        } else if (auto* text = dynamic_cast<Text*>(g)) {
            // This uses the same cache entry as the screen. A text drawn here at another pixel
            // size replaces the screen's texture, and the next drawn frame rasterises it again.
            draw_text(*text, scale);
        }
    }
    batch.end();
    // The pixels are read while the picture's target is still on top of the stack, and after the
    // batch has ended so that everything is in it.
    lacq::Image picture = targets.read_pixels(0, 0, what.width, what.height);
    targets.pop();
    picture.make_opaque();
    // Back to the screen's layout, so the rest of the frame (and its input) sees what it saw.
    canvas.fit_to_screen(app.screen_width(), app.screen_height());
    return picture;
}

void UiRenderer::draw_image(const Image& image, const Texture* sharper) {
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
        // The sprite's texel rectangle as fractions of the texture: x 64 and width 32 in a texture
        // 256 wide give 0.25 and 0.125. A sprite without a width shows the whole texture.
        uv = {image.sprite.rect.x / tw, image.sprite.rect.y / th, image.sprite.rect.width / tw,
              image.sprite.rect.height / th};
    }
    // An image without a texture becomes a rectangle of its plain colour.
    if (!texture) texture = m_render.device().white_texture().get();
    // The same drawing at more texels covers the same part of it.
    if (sharper) texture = sharper;
    m_render.batch().draw(texture, world, {r.width, r.height}, {0, 0}, uv, c, image.material.get());
}

void UiRenderer::draw_text(const Text& text, float canvas_scale) {
    RectTransform* rt = text.rect_transform();
    if (!rt || text.text().empty()) return;
    Color c = text.final_color();
    // Pixels per layout unit. Font size 30 at scale 1.5 is rasterised at 45 pixels, and a
    // resulting image 90 pixels wide is drawn 60 units wide, so glyphs keep their sharpness. A
    // zero scale would break the division further down, hence the fallbacks.
    float scale = std::abs(text.transform().lossy_scale().x);
    if (scale <= 0) scale = canvas_scale > 0 ? canvas_scale : 1;
    Rect r = rt->rect();
    int pixel_size = std::max(1, static_cast<int>(std::lround(static_cast<float>(text.font_size) * scale)));
    int wrap = text.wrap ? std::max(1, static_cast<int>(r.width * scale)) : 0;

    // The alignment counts through a 3 by 3 grid from the top left: value 5 is column 2, row 1,
    // the right edge at middle height.
    int column = static_cast<int>(text.alignment) % 3, row = static_cast<int>(text.alignment) / 3;

    CachedText& cached = m_texts[{text.object().id(), &text}];
    cached.seen = true;
    if (!cached.texture || cached.version != text.version() || cached.pixel_size != pixel_size ||
        cached.wrap != wrap || cached.bold != text.bold || cached.column != column) {
        // Wrapped lines line up the way the text is aligned.
        lacq::Image glyphs =
            m_rasterizer.render(text.text(), pixel_size, wrap, text.bold, static_cast<TextRasterizer::LineAlign>(column));
        // The whole entry is overwritten, so the final true sets the seen mark again.
        cached = {text.version(), pixel_size, wrap, text.bold, column, glyphs.width(), glyphs.height(),
                  glyphs.empty() ? nullptr : std::make_shared<Texture>(glyphs), true};
    }
    // Checked after the cache is brought up to date, so a fully faded text keeps its texture and
    // need not be rasterised when it fades in.
    if (!cached.texture || c.a <= 0) return;
    float w = static_cast<float>(cached.width) / scale, h = static_cast<float>(cached.height) / scale;
    float x = column == 0 ? r.x : column == 1 ? r.x + (r.width - w) * 0.5f : r.x + r.width - w;
    // y grows upwards. In a rectangle at y 10 with height 100, a text 20 high sits at 90 for the
    // top row, 50 for the middle and 10 for the bottom.
    float y = row == 0 ? r.y + r.height - h : row == 1 ? r.y + (r.height - h) * 0.5f : r.y;
    Mat4 world = text.transform().local_to_world() * Mat4::translation({x, y, 0});
    m_render.batch().draw(cached.texture.get(), world, {w, h}, {0, 0}, {0, 0, 1, 1}, c, text.material.get());
}

}  // namespace lacq::ui
