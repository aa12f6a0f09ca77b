/*
 * Assembles widgets from scene objects and components: each helper creates an object, gives it a
 * RectTransform and then the component that draws or groups, and returns a reference for further
 * set-up. Buttons are built on top of make_image(), and both image helpers find their sprite by
 * name through the world's SpriteLibrary.
 */
#include "game/scenes/ui_builder.h"

#include "engine/core/world.h"
#include "engine/render/sprite_library.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace lacq::game {
namespace {

// An empty name and a world without a SpriteLibrary both give a default Sprite, so widgets can
// still be built when no library is registered.
Sprite sprite_named(World& world, const std::string& name) {
    if (name.empty()) return {};
    SpriteLibrary* library = world.service<SpriteLibrary>();
    return library ? library->get(name) : Sprite{};
}

}  // namespace

SceneObject& make_canvas(World& world, const std::string& name, int sort_order) {
    SceneObject& o = world.create(name);
    o.add<ui::RectTransform>();
    o.add<ui::Canvas>().sort_order = sort_order;
    return o;
}

ui::Image& make_image(World& world, SceneObject& parent, const std::string& name, const std::string& sprite,
                      Vec2 anchor, Vec2 size, Vec2 position) {
    SceneObject& o = world.create(name, &parent);
    o.add<ui::RectTransform>().set_fixed(anchor, size, position);
    ui::Image& image = o.add<ui::Image>();
    image.sprite = sprite_named(world, sprite);
    return image;
}

// Takes no anchor or size, since the rectangle follows the parent through set_stretch().
ui::Image& make_backdrop(World& world, SceneObject& parent, const std::string& name, const std::string& sprite) {
    SceneObject& o = world.create(name, &parent);
    o.add<ui::RectTransform>().set_stretch();
    ui::Image& image = o.add<ui::Image>();
    image.sprite = sprite_named(world, sprite);
    return image;
}

ui::Text& make_text(World& world, SceneObject& parent, const std::string& name, const std::string& text,
                    Vec2 anchor, Vec2 size, int font_size, Vec2 position) {
    SceneObject& o = world.create(name, &parent);
    o.add<ui::RectTransform>().set_fixed(anchor, size, position);
    ui::Text& t = o.add<ui::Text>();
    t.set_text(text);
    t.font_size = font_size;
    return t;
}

ui::Button& make_button(World& world, SceneObject& parent, const std::string& name, const std::string& sprite,
                        Vec2 anchor, Vec2 size, std::function<void()> on_click, Vec2 position) {
    // The Button is added to the image's own object, so picture and button share one rectangle,
    // and image.object() and button.object() are the same parent for labels or badges.
    ui::Image& image = make_image(world, parent, name, sprite, anchor, size, position);
    // Keeps a sprite whose proportions differ from `size` from being distorted.
    image.preserve_aspect = true;
    ui::Button& button = image.object().add<ui::Button>();
    // An empty function is not subscribed, so a caller may pass nullptr for a button without an
    // action and add handlers later through on_click().
    if (on_click) button.on_click().subscribe(std::move(on_click));
    return button;
}

}  // namespace lacq::game
