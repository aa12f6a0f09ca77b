#include "game/makeover/shooting.h"

#include <cmath>
#include <string>

#include "engine/core/file_write.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/render/image.h"
#include "engine/render/render_system.h"
#include "engine/render/render_texture.h"
#include "engine/scene/reflect.h"
#include "engine/ui/rect_transform.h"

namespace lacq::game {

int shooting::pixel_count(float side) {
    // nearbyint rounds in the current mode, which is to-nearest-even unless someone changed it;
    // spelt out so the rule does not hang on that.
    double whole = std::floor(side);
    double fraction = side - whole;
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(whole, 2.0) != 0)) whole += 1;
    return static_cast<int>(whole);
}

std::string shooting::picture_path() const { return world().application().data_path() + "ScreenShot.png"; }

void shooting::awake() {
    auto* rect = rectT ? rectT->get<ui::RectTransform>() : nullptr;
    if (!rect) {
        log_warning("shooting on '{}': no rectangle (rectT), so nothing can be captured", object().name());
        return;
    }
    width = pixel_count(rect->width());
    height = pixel_count(rect->height());
}

void shooting::btn() {
    // The game's own frame is kept for the routine (the ad views over it are not the game's),
    // which draws the frame.
    if (auto* render = world().system<RenderSystem>()) render->keep_game_frame();
    start_routine(takeScreenShot());
}

Routine shooting::takeScreenShot() {
    co_await WaitForEndOfFrame{};
    auto* render = world().system<RenderSystem>();
    if (!rectT || !render || width <= 0 || height <= 0) {
        log_warning("shooting on '{}': nothing to capture ({}x{} pixels{})", object().name(), width, height,
                    render ? "" : ", no renderer");
        co_return;
    }
    Vec3 p = rectT->transform().position();
    // Whole halves, truncated toward zero, as the size is odd or even.
    int left = static_cast<int>(p.x - static_cast<float>(width / 2));
    int bottom = static_cast<int>(p.y - static_cast<float>(height / 2));
    // The game's frame as drawn (opaque, without the platform's views); texels of the rectangle
    // off the screen stay transparent black.
    const Image& frame = render->game_frame();
    ReadableTexture picture(width, height);
    for (int row = 0; row < height; ++row)
        for (int col = 0; col < width; ++col) {
            int x = left + col, y = bottom + row;
            if (x >= 0 && y >= 0 && x < frame.width() && y < frame.height())
                picture.set_pixel(col, row, frame.pixel(x, y));
        }
    picture.apply();
    std::vector<uint8_t> png = picture.encode_png();
    std::string path = picture_path();
    std::string error;
    if (png.empty() || !write_file_atomically(path, png, &error))
        log_error("shooting: the picture could not be written to {} ({})", path, png.empty() ? "not encodable" : error);
}

void shooting::reflect(scene::Reflector<shooting>& r) {
    r.field("rectT", &shooting::rectT);
    r.field("width", &shooting::width);
    r.field("height", &shooting::height);
    r.op("btn", &shooting::btn);
}

}  // namespace lacq::game
