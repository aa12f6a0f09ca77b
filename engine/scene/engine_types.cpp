#include "engine/scene/engine_types.h"

#include "engine/audio/audio_player.h"
#include "engine/automation/probe.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "engine/scene/reflect.h"
#include "engine/scene/sprite_warmup.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"

namespace lacq {

// The engine's components declare their tables here, in one place, rather than in each
// module: the modules stay free of the scene files' JSON.
struct EngineReflection {
    template <typename R>
    static void graphic(R& r) {
        r.field("color", &ui::Graphic::color);
        r.field("raycast_target", &ui::Graphic::raycast_target);
    }
    template <typename R>
    static void selectable(R& r) {
        r.field("target_graphic", &ui::Selectable::target_graphic);
        r.template property<bool>("interactable", &ui::Selectable::interactable, &ui::Selectable::set_interactable);
    }
    template <typename R>
    static void renderer(R& r) {
        r.field("enabled", &Renderer::enabled);
        r.field("sorting_order", &Renderer::sorting_order);
        r.field("color", &Renderer::color);
    }
};

namespace ui {

void Canvas::reflect(scene::Reflector<Canvas>& r) {
    r.field("sort_order", &Canvas::sort_order);
    r.field("reference_resolution", &Canvas::reference_resolution);
}

void Image::reflect(scene::Reflector<Image>& r) {
    EngineReflection::graphic(r);
    r.field("sprite", &Image::sprite);
    r.field("preserve_aspect", &Image::preserve_aspect);
}

void Text::reflect(scene::Reflector<Text>& r) {
    EngineReflection::graphic(r);
    r.property<std::string>("text", &Text::text, &Text::set_text);
    r.field("font_size", &Text::font_size);
    r.field("alignment", &Text::alignment,
            {{"UpperLeft", TextAnchor::UpperLeft}, {"UpperCenter", TextAnchor::UpperCenter},
             {"UpperRight", TextAnchor::UpperRight}, {"MiddleLeft", TextAnchor::MiddleLeft},
             {"MiddleCenter", TextAnchor::MiddleCenter}, {"MiddleRight", TextAnchor::MiddleRight},
             {"LowerLeft", TextAnchor::LowerLeft}, {"LowerCenter", TextAnchor::LowerCenter},
             {"LowerRight", TextAnchor::LowerRight}});
    r.field("wrap", &Text::wrap);
    r.field("bold", &Text::bold);
}

void Button::reflect(scene::Reflector<Button>& r) {
    EngineReflection::selectable(r);
    r.event("on_click", &Button::on_click);
    r.op("click", &Button::click);
}

void Toggle::reflect(scene::Reflector<Toggle>& r) {
    EngineReflection::selectable(r);
    r.field("graphic", &Toggle::graphic);
    r.field("group", &Toggle::group);
    r.property<bool>("isOn", &Toggle::is_on, &Toggle::set_is_on_notified);
    r.event("on_value_changed", &Toggle::on_value_changed);
}

void ToggleGroup::reflect(scene::Reflector<ToggleGroup>& r) {
    r.field("allow_switch_off", &ToggleGroup::allow_switch_off);
}

}  // namespace ui

void Camera::reflect(scene::Reflector<Camera>& r) {
    r.field("orthographic_size", &Camera::orthographic_size);
    r.field("clear_flags", &Camera::clear_flags,
            {{"SolidColor", CameraClearFlags::SolidColor}, {"Nothing", CameraClearFlags::Nothing}});
    r.field("background_color", &Camera::background_color);
    r.field("culling_mask", &Camera::culling_mask);
    r.field("depth", &Camera::depth);
    r.field("enabled", &Camera::enabled);
}

void SpriteRenderer::reflect(scene::Reflector<SpriteRenderer>& r) {
    EngineReflection::renderer(r);
    r.field("sprite", &SpriteRenderer::sprite);
}

void MeshRenderer::reflect(scene::Reflector<MeshRenderer>& r) {
    EngineReflection::renderer(r);
    r.field("size", &MeshRenderer::size);
}

void AudioPlayer::reflect(scene::Reflector<AudioPlayer>& r) {
    r.property<AudioClipRef>("clip", &AudioPlayer::clip, &AudioPlayer::set_clip);
    r.property<bool>("loop", &AudioPlayer::loop, &AudioPlayer::set_loop);
    r.property<bool>("mute", &AudioPlayer::mute, &AudioPlayer::set_mute);
    r.property<float>("volume", &AudioPlayer::volume, &AudioPlayer::set_volume);
    r.op("Play", &AudioPlayer::play);
    r.op("Stop", &AudioPlayer::stop);
}

namespace scene {

void register_engine_types() {
    TypeRegistry& types = TypeRegistry::global();
    types.add<ui::Canvas>("Canvas");
    types.add<ui::Image>("Image");
    types.add<ui::Text>("Text");
    types.add<ui::Button>("Button");
    types.add<ui::Toggle>("Toggle");
    types.add<ui::ToggleGroup>("ToggleGroup");
    types.add<Camera>("Camera");
    types.add<SpriteRenderer>("SpriteRenderer");
    types.add<MeshRenderer>("MeshRenderer");
    types.add<AudioPlayer>("AudioPlayer");
    types.add<automation::ClickProbe>("ClickProbe");
    types.add<automation::DragProbe>("DragProbe");
    types.add<SpriteWarmup>("SpriteWarmup");
}

}  // namespace scene
}  // namespace lacq
