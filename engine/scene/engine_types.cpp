/*
 * Connects the engine's components to scene files: it declares which fields, properties, events
 * and operations each component offers, and enters the component types in the global registry
 * under their scene names. Two codecs convert the values that need more than a plain field, a list
 * of animation clips and a tween preset, each with check(), apply() and dump(). The reflect()
 * functions only describe a type to the Reflector they are given, using member pointers. Both
 * apply() functions index straight into the JSON, so the document must have passed check() first.
 */
#include "engine/scene/engine_types.h"

#include <array>
#include <utility>

#include "engine/anim/animation.h"
#include "engine/anim/tween_animation.h"
#include "engine/audio/audio_player.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "engine/scene/reflect.h"
#include "engine/scene/sprite_warmup.h"
#include "engine/ui/back_key.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"

namespace lacq::scene {
namespace {

// Names of the animation enumerations as scene files write them.
template <typename E, size_t N>
using NameTable = std::array<std::pair<const char*, E>, N>;

// These tables are read in both directions, from name to value on loading and from value to name
// on dumping. The number in each type must match its rows, since a missing row would leave a null
// name that name_to() compares with a string.
constexpr NameTable<Ease, 6> kEases{{{"Linear", Ease::Linear}, {"InQuad", Ease::InQuad}, {"OutQuad", Ease::OutQuad},
                                     {"InOutQuad", Ease::InOutQuad}, {"OutBack", Ease::OutBack}, {"Step", Ease::Step}}};
constexpr NameTable<Channel, 8> kChannels{{{"PositionX", Channel::PositionX}, {"PositionY", Channel::PositionY},
                                           {"PositionZ", Channel::PositionZ}, {"ScaleX", Channel::ScaleX},
                                           {"ScaleY", Channel::ScaleY}, {"ScaleZ", Channel::ScaleZ},
                                           {"Rotation", Channel::Rotation}, {"Alpha", Channel::Alpha}}};
constexpr NameTable<TweenType, 5> kTweenTypes{{{"Move", TweenType::Move}, {"Scale", TweenType::Scale},
                                               {"Rotate", TweenType::Rotate}, {"Fade", TweenType::Fade},
                                               {"PunchScale", TweenType::PunchScale}}};
constexpr NameTable<LoopType, 2> kLoopTypes{{{"Restart", LoopType::Restart}, {"Yoyo", LoopType::Yoyo}}};

// Leaves *out alone when nothing matches, so the caller's default stays in force. A null out only
// asks whether the name is known, which is how check_name_in() uses it. The comparison is exact,
// so "linear" does not match "Linear".
template <typename E, size_t N>
bool name_to(const NameTable<E, N>& table, const Json& v, E* out) {
    if (!v.is_string()) return false;
    for (auto& [name, e] : table)
        if (v.get<std::string>() == name) {
            if (out) *out = e;
            return true;
        }
    return false;
}
// A value without a row becomes JSON null rather than a string, and check_name_in() reports null,
// so an enumerator missing from its table shows up when the dump is checked.
template <typename E, size_t N>
Json name_of(const NameTable<E, N>& table, E e) {
    for (auto& [name, value] : table)
        if (value == e) return name;
    return nullptr;
}
template <typename E, size_t N>
void check_name_in(const NameTable<E, N>& table, const Json& v, CheckContext& ctx, const std::string& place) {
    // E is spelled out because it cannot be deduced from a bare nullptr passed for E*.
    if (name_to<E>(table, v, nullptr)) return;
    std::string expected = "one of";
    for (auto& [name, e] : table) expected += std::string(" \"") + name + "\"";
    ctx.error(place, "expected " + expected + ", got " + describe(v));
}

// Catches misspelt keys, which apply() would otherwise pass over while the default silently took
// effect. A key "lop" in a clip at clips[0] is reported at clips[0]/lop.
void check_keys(const Json& v, std::initializer_list<const char*> allowed, CheckContext& ctx, const std::string& place) {
    for (auto& [key, value] : v.items()) {
        bool known = false;
        // key is a std::string, so this compares the characters and not the pointers.
        for (const char* a : allowed) known = known || key == a;
        if (!known) ctx.error(place + "/" + key, "unknown key '" + key + "'");
    }
}

}  // namespace

// Keyframe clips: [{"name": "pulse", "loop": true, "tracks": {"ScaleX": [[0, 1], [0.5, 1.1, "OutQuad"]]}}],
// each key [time, value] or [time, value, the ease into it].
template <>
struct FieldCodec<std::vector<AnimationClip>> {
    static constexpr const char* expected = "a list of clips";
    // Checks each clip separately, so an error in one does not hide those in the next. An empty
    // list is valid and gives no clips.
    static void check(const Json& v, CheckContext& ctx, const std::string& place) {
        if (!v.is_array()) {
            ctx.error(place, std::string("expected a list of clips, got ") + describe(v));
            return;
        }
        for (size_t i = 0; i < v.size(); ++i) check_clip(v[i], ctx, place + "[" + std::to_string(i) + "]");
    }
    // Without a string name the clip is reported as a whole and its other parts are not examined.
    // Past that point errors add up: an unknown channel is reported and its keys are still
    // checked, and a bad key does not stop the ones after it.
    static void check_clip(const Json& c, CheckContext& ctx, const std::string& place) {
        if (!c.is_object() || !c.contains("name") || !c["name"].is_string()) {
            ctx.error(place, "expected a clip {\"name\": ..., \"loop\": ..., \"tracks\": {...}}, got " + describe(c));
            return;
        }
        check_keys(c, {"name", "loop", "tracks"}, ctx, place);
        if (c.contains("loop")) detail::expect(c["loop"].is_boolean(), c["loop"], ctx, place + "/loop", "true or false");
        // A clip may have no tracks; apply() leaves the key out in the same way.
        if (!c.contains("tracks")) return;
        if (!c["tracks"].is_object()) {
            ctx.error(place + "/tracks", "expected {channel: [[time, value], ...]}, got " + describe(c["tracks"]));
            return;
        }
        for (auto& [channel, keys] : c["tracks"].items()) {
            std::string at = place + "/tracks/" + channel;
            check_name_in(kChannels, Json(channel), ctx, at);
            // Only the type is tested, so an empty list passes and apply() hands the channel an
            // empty list of keyframes.
            if (!keys.is_array()) {
                ctx.error(at, "expected a list of keys [time, value(, ease)], got " + describe(keys));
                continue;
            }
            for (size_t k = 0; k < keys.size(); ++k) {
                const Json& key = keys[k];
                std::string key_at = at + "[" + std::to_string(k) + "]";
                // The order matters: the size is known to be 2 or 3 before the first two elements
                // are read, and the ease is looked at only after this has passed.
                bool ok = key.is_array() && (key.size() == 2 || key.size() == 3) && key[0].is_number() &&
                          key[1].is_number();
                if (!ok) {
                    ctx.error(key_at, "expected a key [time, value(, ease)], got " + describe(key));
                    continue;
                }
                // Points at the element itself: a wrong ease in the second key of Alpha is
                // reported at tracks/Alpha[1][2] below the clip's place.
                if (key.size() == 3) check_name_in(kEases, key[2], ctx, key_at + "[2]");
            }
        }
    }
    // Replaces the list rather than adding to it, so applying the same document twice gives the
    // same clips. Order follows the JSON array.
    static void apply(std::vector<AnimationClip>& out, const Json& v, ApplyContext&) {
        out.clear();
        for (const Json& c : v) {
            AnimationClip clip(c["name"].get<std::string>(), c.value("loop", false));
            if (c.contains("tracks"))
                for (auto& [name, keys] : c["tracks"].items()) {
                    // Holds a valid value only because check() has already matched the name
                    // against kChannels; name_to() writes nothing for a name it does not know.
                    Channel channel{};
                    name_to(kChannels, Json(name), &channel);
                    std::vector<Keyframe> frames;
                    for (const Json& key : keys) {
                        // Linear is the default for a key of two elements. [0.5, 1.1] becomes time
                        // 0.5, value 1.1, Linear, and a third element "OutQuad" replaces just the
                        // ease.
                        Keyframe f{detail::to_float(key[0]), detail::to_float(key[1]), Ease::Linear};
                        if (key.size() == 3) name_to(kEases, key[2], &f.ease);
                        frames.push_back(f);
                    }
                    // The keyframes are moved, so frames must not be used after this call; it is
                    // declared inside the loop and starts empty for each channel.
                    clip.track(channel, std::move(frames));
                }
            out.push_back(std::move(clip));
        }
    }
    // Writes what apply() reads, with name, loop and tracks present for every clip, even where the
    // file left out loop or tracks.
    static Json dump(const std::vector<AnimationClip>& clips) {
        Json out = Json::array();
        for (const AnimationClip& c : clips) {
            Json tracks = Json::object();
            // Walks the table and not the clip, so a channel is dumped only if it has a row in
            // kChannels. A null from keys() means the clip has no such track, and the channel is
            // then left out.
            for (auto& [name, channel] : kChannels)
                if (const std::vector<Keyframe>* keys = c.keys(channel)) {
                    Json list = Json::array();
                    // Json::array is explicit here so that the three values stay a list; the ease
                    // is written even when it is Linear.
                    for (const Keyframe& k : *keys) list.push_back(Json::array({k.time, k.value, name_of(kEases, k.ease)}));
                    tracks[name] = list;
                }
            out.push_back({{"name", c.name()}, {"loop", c.loop()}, {"tracks", tracks}});
        }
        return out;
    }
};

// A tween preset: {"type": "Scale", "to": [1, 1, 1], "from": [0.6, 0.6, 1], "duration": 0.35,
// "delay": 0, "ease": "OutBack", "loops": 1, "loop_type": "Restart", "autoplay": true,
// "vibrato": 10}; any key may be left out for its default.
template <>
struct FieldCodec<TweenSettings> {
    static constexpr const char* expected = "a tween {\"type\": ..., \"to\": [x, y, z], ...}";
    // Every key is optional, so each test begins with contains() and an empty object is a valid
    // preset. Errors add up, except that a value which is not an object ends the check at once, as
    // its keys cannot be looked up.
    static void check(const Json& v, CheckContext& ctx, const std::string& place) {
        if (!v.is_object()) {
            ctx.error(place, std::string("expected ") + expected + ", got " + describe(v));
            return;
        }
        check_keys(v, {"type", "to", "from", "duration", "delay", "ease", "loops", "loop_type", "autoplay", "vibrato"},
                   ctx, place);
        if (v.contains("type")) check_name_in(kTweenTypes, v["type"], ctx, place + "/type");
        for (const char* k : {"to", "from"})
            if (v.contains(k)) detail::check_floats(v[k], 3, ctx, place + "/" + k, "[x, y, z]");
        for (const char* k : {"duration", "delay"})
            if (v.contains(k)) detail::expect(v[k].is_number(), v[k], ctx, place + "/" + k, "a number");
        // Whole numbers are required here, so 1.5 is reported, as is 2.0, which the library stores
        // as a floating-point number. Negative ones pass.
        for (const char* k : {"loops", "vibrato"})
            if (v.contains(k)) detail::expect(v[k].is_number_integer(), v[k], ctx, place + "/" + k, "a whole number");
        if (v.contains("ease")) check_name_in(kEases, v["ease"], ctx, place + "/ease");
        if (v.contains("loop_type")) check_name_in(kLoopTypes, v["loop_type"], ctx, place + "/loop_type");
        if (v.contains("autoplay"))
            detail::expect(v["autoplay"].is_boolean(), v["autoplay"], ctx, place + "/autoplay", "true or false");
    }
    // Reads three elements without testing the length; check() asks check_floats for exactly this
    // many beforehand.
    static Vec3 vec3(const Json& v) { return {detail::to_float(v[0]), detail::to_float(v[1]), detail::to_float(v[2])}; }
    static void apply(TweenSettings& out, const Json& v, ApplyContext&) {
        // Resetting first makes the outcome depend on the document alone: a key that is absent
        // gets its default and not the value out had before. The lines below then use the current
        // member as the fallback, which at that point is the default.
        out = TweenSettings{};
        if (v.contains("type")) name_to(kTweenTypes, v["type"], &out.type);
        if (v.contains("to")) out.to = vec3(v["to"]);
        // from stays unset when the key is missing, and dump() tells the two cases apart.
        if (v.contains("from")) out.from = vec3(v["from"]);
        out.duration = v.value("duration", out.duration);
        out.delay = v.value("delay", out.delay);
        if (v.contains("ease")) name_to(kEases, v["ease"], &out.ease);
        out.loops = v.value("loops", out.loops);
        if (v.contains("loop_type")) name_to(kLoopTypes, v["loop_type"], &out.loop_type);
        out.autoplay = v.value("autoplay", out.autoplay);
        out.vibrato = v.value("vibrato", out.vibrato);
    }
    static Json dump(const TweenSettings& t) {
        // A braced list of plain numbers becomes a JSON array, while braced pairs that begin with
        // a string become an object; that is why both forms can stand side by side here.
        Json out = {{"type", name_of(kTweenTypes, t.type)}, {"to", {t.to.x, t.to.y, t.to.z}}};
        // Written only when set; any from key in the output would make apply() set a start value
        // on reading it back.
        if (t.from) out["from"] = {t.from->x, t.from->y, t.from->z};
        out["duration"] = t.duration;
        out["delay"] = t.delay;
        out["ease"] = name_of(kEases, t.ease);
        out["loops"] = t.loops;
        out["loop_type"] = name_of(kLoopTypes, t.loop_type);
        out["autoplay"] = t.autoplay;
        out["vibrato"] = t.vibrato;
        return out;
    }
};

}  // namespace lacq::scene

namespace lacq {

// The engine's components declare their tables here, in one place, rather than in each
// module: the modules stay free of the scene files' JSON.
struct EngineReflection {
    // Shared rows for the components that derive from ui::Graphic, called by Image and Text so
    // that both use the same keys. It is a template because each of them passes its own Reflector
    // type.
    template <typename R>
    static void graphic(R& r) {
        r.field("color", &ui::Graphic::color);
        r.field("raycast_target", &ui::Graphic::raycast_target);
    }
    template <typename R>
    static void selectable(R& r) {
        r.field("target_graphic", &ui::Selectable::target_graphic);
        // The word template is required because the type of r depends on R; without it the < would
        // be parsed as a comparison. The value goes through its getter and setter rather than
        // straight to a member.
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
    // Given as a getter and setter pair, so that a new text passes through set_text(), whereas
    // font_size and the others are registered as plain members.
    r.property<std::string>("text", &Text::text, &Text::set_text);
    r.field("font_size", &Text::font_size);
    // The list gives the words a scene file may use for each anchor. An anchor added to the
    // enumeration needs a row here to be nameable.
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
    // An event and an operation are different entries: on_click is a member that listeners attach
    // to, click a method that can be invoked by name.
    r.event("on_click", &Button::on_click);
    r.op("click", &Button::click);
}

void BackKey::reflect(scene::Reflector<BackKey>& r) {
    r.event("on_back", &BackKey::on_back);
    r.op("press", &BackKey::press);
}

void Toggle::reflect(scene::Reflector<Toggle>& r) {
    EngineReflection::selectable(r);
    r.field("graphic", &Toggle::graphic);
    r.field("group", &Toggle::group);
    // The key is isOn, unlike the snake_case keys around it, and scene files depend on that
    // spelling. Writes go through set_is_on_notified() and not through a plain member.
    r.property<bool>("isOn", &Toggle::is_on, &Toggle::set_is_on_notified);
    r.event("on_value_changed", &Toggle::on_value_changed);
}

void ToggleGroup::reflect(scene::Reflector<ToggleGroup>& r) {
    r.field("allow_switch_off", &ToggleGroup::allow_switch_off);
}

}  // namespace ui

void Camera::reflect(scene::Reflector<Camera>& r) {
    r.field("orthographic_size", &Camera::orthographic_size);
    // Only these two names are offered for clear_flags; the remaining camera settings are
    // registered as plain members.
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

void Animation::reflect(scene::Reflector<Animation>& r) {
    // The value type is the whole list, so it is converted by the std::vector<AnimationClip> codec
    // above and replaced in one call to set_clips(). That specialisation must stay ahead of this
    // use, as C++ requires it to be declared before it would be instantiated.
    r.property<std::vector<AnimationClip>>("clips", &Animation::clips, &Animation::set_clips);
    r.property<std::string>("autoplay", &Animation::autoplay, &Animation::set_autoplay);
    r.op("Stop", &Animation::stop);
}

void TweenAnimation::reflect(scene::Reflector<TweenAnimation>& r) {
    // The preset travels as one value through set_settings(), so a scene file nests its keys under
    // settings instead of listing them on the component.
    r.property<TweenSettings>("settings", &TweenAnimation::settings, &TweenAnimation::set_settings);
    r.op("Play", &TweenAnimation::play);
    r.op("Pause", &TweenAnimation::pause);
    r.op("PlayBackwards", &TweenAnimation::play_backwards);
    r.op("Rewind", &TweenAnimation::rewind);
    r.op("Restart", &TweenAnimation::restart);
}

void AudioPlayer::reflect(scene::Reflector<AudioPlayer>& r) {
    // All four properties use a getter and setter pair, so no member of the player is written
    // directly from a scene file.
    r.property<AudioClipRef>("clip", &AudioPlayer::clip, &AudioPlayer::set_clip);
    r.property<bool>("loop", &AudioPlayer::loop, &AudioPlayer::set_loop);
    r.property<bool>("mute", &AudioPlayer::mute, &AudioPlayer::set_mute);
    r.property<float>("volume", &AudioPlayer::volume, &AudioPlayer::set_volume);
    r.op("Play", &AudioPlayer::play);
    r.op("Stop", &AudioPlayer::stop);
}

namespace scene {

// Puts the types into the one global registry, so it has to run before a scene that names them is
// loaded. The strings are the names scene files use and need not match the C++ ones: ui::Image is
// plain Image there. A new component needs a line here as well as its reflect() function.
void register_engine_types() {
    TypeRegistry& types = TypeRegistry::global();
    types.add<ui::Canvas>("Canvas");
    types.add<ui::Image>("Image");
    types.add<ui::Text>("Text");
    types.add<ui::Button>("Button");
    types.add<ui::BackKey>("BackKey");
    types.add<ui::Toggle>("Toggle");
    types.add<ui::ToggleGroup>("ToggleGroup");
    types.add<Camera>("Camera");
    types.add<SpriteRenderer>("SpriteRenderer");
    types.add<MeshRenderer>("MeshRenderer");
    types.add<AudioPlayer>("AudioPlayer");
    types.add<Animation>("Animation");
    types.add<TweenAnimation>("TweenAnimation");
    types.add<SpriteWarmup>("SpriteWarmup");
}

}  // namespace scene
}  // namespace lacq
