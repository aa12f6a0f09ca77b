/*
 * Works out the window rectangle an object covers by collecting its corners as screen points and
 * boxing them. Layout rectangles are tried before renderers, so an object with both is measured by
 * its layout. Corners go through the screen camera unless an overlay canvas makes them screen
 * points already, and the box is turned into window coordinates last.
 */
#include "engine/automation/screen_rect.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"

namespace lacq::automation {
namespace {

// The camera whose picture is the screen's background: the lowest-depth one with no target.
const Camera* screen_camera(const World& world) {
    const Camera* best = nullptr;
    // The strict comparison keeps the first camera found when depths are equal.
    for (const Camera* c : world.find_objects_of_type<Camera>())
        if (c->enabled && !c->target_texture() && (!best || c->depth < best->depth)) best = c;
    return best;
}

// Walks from the object itself to the top without stopping at the first canvas, so the outermost
// one wins and decides whether nested canvases count as overlay.
const ui::Canvas* root_canvas(const SceneObject& object) {
    const ui::Canvas* root = nullptr;
    for (const SceneObject* o = &object; o; o = o->parent())
        if (const auto* c = o->get<ui::Canvas>()) root = c;
    return root;
}

// Screen points of the picture spanned by the corners, turned into a top-left window rect.
Rect window_rect_of(const std::vector<Vec2>& screen_points, const PictureFrame& picture) {
    // Inverted extremes let the first point set all four bounds.
    float min_x = std::numeric_limits<float>::max(), min_y = min_x;
    float max_x = std::numeric_limits<float>::lowest(), max_y = max_x;
    for (Vec2 p : screen_points) {
        min_x = std::min(min_x, p.x);
        max_x = std::max(max_x, p.x);
        min_y = std::min(min_y, p.y);
        max_y = std::max(max_y, p.y);
    }
    // Screen y grows upwards and window y downwards, so the top-left corner takes max_y. Points
    // spanning x 100 to 300 and y 50 to 150 convert (100, 150) and keep a size of 200 by 100.
    Vec2 top_left = picture.screen_to_window({min_x, max_y});
    return {top_left.x, top_left.y, max_x - min_x, max_y - min_y};
}

}  // namespace

std::optional<Rect> window_rect(World& world, const SceneObject& object) {
    std::vector<Vec2> points;
    if (const auto* rt = object.get<ui::RectTransform>()) {
        Vec3 corners[4];
        rt->world_corners(corners);
        const ui::Canvas* canvas = root_canvas(object);
        const Camera* camera = canvas && canvas->is_overlay() ? nullptr : screen_camera(world);
        if (canvas && !canvas->is_overlay() && !camera) return std::nullopt;
        for (Vec3 c : corners) points.push_back(camera ? camera->world_to_screen_point(c).xy() : c.xy());
    } else if (const auto* renderer = object.get<Renderer>()) {
        const Camera* camera = screen_camera(world);
        if (!camera) return std::nullopt;
        // Only the four x and y corners at the centre's depth are projected; the depth extent
        // plays no part.
        Bounds b = renderer->bounds();
        for (float sx : {-1.0f, 1.0f})
            for (float sy : {-1.0f, 1.0f})
                points.push_back(camera->world_to_screen_point(
                    {b.center.x + sx * b.extents.x, b.center.y + sy * b.extents.y, b.center.z}).xy());
    } else {
        return std::nullopt;
    }
    return window_rect_of(points, world.application().picture());
}

}  // namespace lacq::automation
