#pragma once
// Small helpers the scene builders use to put widgets together: a canvas, images, texts and
// buttons laid out in the 1080x1920 reference space.

#include <functional>
#include <string>

#include "engine/core/math.h"

namespace lacq {
class SceneObject;
class World;
namespace ui {
class Button;
class Image;
class Text;
}  // namespace ui
}  // namespace lacq

namespace lacq::game {

// An overlay canvas filling the screen.
SceneObject& make_canvas(World& world, const std::string& name, int sort_order = 0);
// An image of the named sprite ("bg/bg0"; empty for a plain colour rectangle), anchored at
// `anchor` of its parent with its centre moved by `position`.
ui::Image& make_image(World& world, SceneObject& parent, const std::string& name, const std::string& sprite,
                      Vec2 anchor, Vec2 size, Vec2 position = {});
// An image stretched over the whole parent.
ui::Image& make_backdrop(World& world, SceneObject& parent, const std::string& name, const std::string& sprite);
ui::Text& make_text(World& world, SceneObject& parent, const std::string& name, const std::string& text,
                    Vec2 anchor, Vec2 size, int font_size, Vec2 position = {});
// A button showing the named sprite; `on_click` runs when it is clicked.
ui::Button& make_button(World& world, SceneObject& parent, const std::string& name, const std::string& sprite,
                        Vec2 anchor, Vec2 size, std::function<void()> on_click, Vec2 position = {});

}  // namespace lacq::game
