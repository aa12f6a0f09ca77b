/*
 * Gathers the scene's chosen objects into a request for one offscreen drawing and encodes the
 * result as PNG. png() goes through render(), and neither keeps anything, so each call draws again
 * from the fields as they are then.
 */
#include "game/makeover/Keepsake.h"

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/render/sprite_library.h"
#include "engine/scene/reflect.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_renderer.h"

namespace lacq::game {

std::optional<Image> Keepsake::render() const {
    auto* ui = world().system<ui::UiRenderer>();
    auto* root = canvas ? canvas->get<ui::Canvas>() : nullptr;
    if (!ui || !root) {
        // With both missing, the message names the renderer, as ui is tested first.
        log_warning("Keepsake on '{}': {}, so there is no picture to keep", object().name(),
                    ui ? "no canvas" : "nothing draws in this run");
        return std::nullopt;
    }
    ui::OffscreenPicture what;
    what.width = width;
    what.height = height;
    // Empty references are skipped, so a list holding nothing else is refused below like an empty
    // one.
    for (const Ref<SceneObject>& part : parts)
        if (part) what.parts.push_back(part.get());
    for (const Ref<SceneObject>& out : leftOut)
        if (out) what.left_out.push_back(out.get());
    // With no part named, the whole canvas would be drawn, footer and all: that is no keepsake.
    if (what.parts.empty()) {
        log_warning("Keepsake on '{}': nothing to draw (no parts)", object().name());
        return std::nullopt;
    }
    what.sprites = world().service<SpriteLibrary>();
    return ui->render_offscreen(*root, what);
}

std::vector<uint8_t> Keepsake::png() const {
    // No picture becomes empty bytes, which GameManager::shareBtn tests before it touches the
    // album or gallery, so SAVE can be pressed again.
    std::optional<Image> picture = render();
    return picture ? picture->encode_png() : std::vector<uint8_t>{};
}

void Keepsake::reflect(scene::Reflector<Keepsake>& r) {
    r.field("canvas", &Keepsake::canvas);
    r.field("parts", &Keepsake::parts);
    r.field("leftOut", &Keepsake::leftOut);
    r.field("width", &Keepsake::width);
    r.field("height", &Keepsake::height);
}

}  // namespace lacq::game
