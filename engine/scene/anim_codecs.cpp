/*
 * Validates, reads and writes the JSON forms of an animation clip and a tween preset. For each
 * type, check() reports problems with their place in the document, apply() turns a valid document
 * into the value, and dump() produces JSON that apply() can read back. Enumerations pass through
 * constant name tables, which serve both directions and also supply the lists of choices in error
 * messages. apply() reads numbers and array elements without testing them, so it relies on check()
 * having found no errors.
 */
#include "engine/scene/anim_codecs.h"

#include <array>
#include <optional>
#include <string_view>
#include <utility>

namespace lacq::scene {
namespace {

// Compares exactly, including case, and gives nullopt both for an unknown name and for a value
// that is not a string. Callers can therefore pass unchecked JSON.
template <typename E, size_t N>
std::optional<E> by_name(const std::array<std::pair<const char*, E>, N>& table, const Json& v) {
    if (!v.is_string()) return std::nullopt;
    for (auto& [name, value] : table)
        if (v.get<std::string>() == name) return value;
    return std::nullopt;
}

// An enumerator with no row falls through to the last line, so a new one has to be added to its
// table before dump() can name it.
template <typename E, size_t N>
const char* name_of(const std::array<std::pair<const char*, E>, N>& table, E value) {
    for (auto& [name, e] : table)
        if (e == value) return name;
    return "";
}

// For kLoopTypes this builds: one of "Restart" "Yoyo". The order is that of the table rows.
template <typename E, size_t N>
std::string names(const std::array<std::pair<const char*, E>, N>& table) {
    std::string out = "one of";
    for (auto& [name, e] : table) out += std::string(" \"") + name + "\"";
    return out;
}

// The array size must equal the number of rows. Too many rows do not compile, while too few leave
// a null name at the end, which by_name() would then compare with a string.
constexpr std::array<std::pair<const char*, Channel>, 8> kChannels{{
    {"PositionX", Channel::PositionX}, {"PositionY", Channel::PositionY}, {"PositionZ", Channel::PositionZ},
    {"ScaleX", Channel::ScaleX}, {"ScaleY", Channel::ScaleY}, {"ScaleZ", Channel::ScaleZ},
    {"Rotation", Channel::Rotation}, {"Alpha", Channel::Alpha},
}};

constexpr std::array<std::pair<const char*, Ease>, 6> kEases{{
    {"Linear", Ease::Linear}, {"InQuad", Ease::InQuad}, {"OutQuad", Ease::OutQuad},
    {"InOutQuad", Ease::InOutQuad}, {"OutBack", Ease::OutBack}, {"Step", Ease::Step},
}};

constexpr std::array<std::pair<const char*, TweenType>, 5> kTweenTypes{{
    {"Move", TweenType::Move}, {"Scale", TweenType::Scale}, {"Rotate", TweenType::Rotate},
    {"Fade", TweenType::Fade}, {"PunchScale", TweenType::PunchScale},
}};

constexpr std::array<std::pair<const char*, LoopType>, 2> kLoopTypes{{
    {"Restart", LoopType::Restart}, {"Yoyo", LoopType::Yoyo},
}};

// Reports every key of `v` that is not among `known`.
void check_keys(const Json& v, std::initializer_list<std::string_view> known, CheckContext& ctx,
                const std::string& place) {
    for (auto& [key, value] : v.items()) {
        bool found = false;
        for (std::string_view k : known) found = found || k == key;
        if (!found) ctx.error(place + "/" + key, "unknown key '" + key + "'");
    }
}

void check_key(const Json& key, CheckContext& ctx, const std::string& place) {
    // The size is tested before key[0] and key[1] are read, so a short array such as [0.3] is
    // reported without touching an element it does not have.
    bool shape = key.is_array() && (key.size() == 2 || key.size() == 3) && key[0].is_number() && key[1].is_number();
    if (!shape) {
        ctx.error(place, "expected a key [time, value] or [time, value, ease], got " + describe(key));
        return;
    }
    // The ease is looked at only once the shape is right; [0, 1, 5] gets here and is reported
    // because a number never matches a name.
    if (key.size() == 3 && !by_name(kEases, key[2]))
        ctx.error(place, "expected an ease, " + names(kEases) + ", got " + describe(key[2]));
}

}  // namespace

// Collects as many errors as it can in one pass: a missing name or an unknown channel is reported
// and checking goes on. It returns early only where the value has the wrong type to look into, or
// has no tracks, which is allowed.
void FieldCodec<AnimationClip>::check(const Json& v, CheckContext& ctx, const std::string& place) {
    if (!v.is_object()) {
        ctx.error(place, std::string("expected ") + expected + ", got " + describe(v));
        return;
    }
    check_keys(v, {"name", "loop", "tracks"}, ctx, place);
    if (!v.contains("name") || !v["name"].is_string() || v["name"].get<std::string>().empty())
        ctx.error(place, "a clip needs a \"name\"");
    if (v.contains("loop")) detail::expect(v["loop"].is_boolean(), v["loop"], ctx, place + "/loop", "true or false");
    if (!v.contains("tracks")) return;
    const Json& tracks = v["tracks"];
    if (!tracks.is_object()) {
        ctx.error(place + "/tracks", "expected {channel: [keys]}, got " + describe(tracks));
        return;
    }
    for (auto& [channel, keys] : tracks.items()) {
        std::string at = place + "/tracks/" + channel;
        if (!by_name(kChannels, Json(channel))) ctx.error(at, "expected a channel, " + names(kChannels));
        if (!keys.is_array() || keys.empty()) {
            ctx.error(at, "expected a list of keys, got " + describe(keys));
            continue;
        }
        // A wrong second key of the Alpha track is reported at place/tracks/Alpha[1].
        for (size_t i = 0; i < keys.size(); ++i) check_key(keys[i], ctx, at + "[" + std::to_string(i) + "]");
    }
}

// Replaces the whole clip, so nothing of its former tracks survives. A missing loop means false.
void FieldCodec<AnimationClip>::apply(AnimationClip& out, const Json& v, ApplyContext&) {
    out = AnimationClip(v.value("name", std::string{}), v.value("loop", false));
    if (!v.contains("tracks")) return;
    for (auto& [channel, keys] : v["tracks"].items()) {
        std::vector<Keyframe> frames;
        for (const Json& key : keys) {
            // The size test guards key[2], which a key of two elements does not have; such a key
            // is Linear.
            Ease e = key.size() == 3 ? by_name(kEases, key[2]).value_or(Ease::Linear) : Ease::Linear;
            frames.push_back({key[0].get<float>(), key[1].get<float>(), e});
        }
        if (auto c = by_name(kChannels, Json(channel))) out.track(*c, std::move(frames));
    }
}

Json FieldCodec<AnimationClip>::dump(const AnimationClip& clip) {
    // Starts as an object because a default Json is null, which check() would refuse as tracks for
    // a clip that has none.
    Json tracks = Json::object();
    for (const AnimationClip::Track& t : clip.tracks()) {
        Json keys = Json::array();
        // The ease is written even when it is Linear, so a key read as [0, 1] comes back with
        // three elements.
        for (const Keyframe& k : t.keys) keys.push_back(Json::array({k.time, k.value, name_of(kEases, k.ease)}));
        tracks[name_of(kChannels, t.channel)] = keys;
    }
    return Json{{"name", clip.name()}, {"loop", clip.loop()}, {"tracks", tracks}};
}

void FieldCodec<TweenSettings>::check(const Json& v, CheckContext& ctx, const std::string& place) {
    if (!v.is_object()) {
        ctx.error(place, std::string("expected ") + expected + ", got " + describe(v));
        return;
    }
    check_keys(v, {"type", "to", "from", "duration", "delay", "ease", "loops", "loop_type", "autoplay", "vibrato"},
               ctx, place);
    // Shared by the three enumeration keys; an absent key passes, since apply() has a default for
    // it.
    auto named = [&](const char* key, auto& table) {
        if (v.contains(key) && !by_name(table, v[key]))
            ctx.error(place + "/" + key, "expected " + names(table) + ", got " + describe(v[key]));
    };
    named("type", kTweenTypes);
    named("ease", kEases);
    named("loop_type", kLoopTypes);
    // Three numbers are asked for because vec3 in apply() reads elements 0 to 2.
    for (const char* key : {"to", "from"})
        if (v.contains(key)) detail::check_floats(v[key], 3, ctx, place + "/" + key, "[x, y, z]");
    for (const char* key : {"duration", "delay"})
        if (v.contains(key)) detail::expect(v[key].is_number(), v[key], ctx, place + "/" + key, "a number");
    // A JSON number with a fraction part, even 2.0, is not an integer to the library and is
    // reported; -1 passes.
    for (const char* key : {"loops", "vibrato"})
        if (v.contains(key))
            detail::expect(v[key].is_number_integer(), v[key], ctx, place + "/" + key, "a whole number");
    if (v.contains("autoplay"))
        detail::expect(v["autoplay"].is_boolean(), v["autoplay"], ctx, place + "/autoplay", "true or false");
}

// Starts from default settings, not from what out holds, so a key left out resets that setting.
// With only a duration of 0.35 given, an earlier delay is lost. The result is assigned at the end,
// which leaves out unchanged if a conversion throws on the way.
void FieldCodec<TweenSettings>::apply(TweenSettings& out, const Json& v, ApplyContext&) {
    auto vec3 = [](const Json& a) { return Vec3{a[0].get<float>(), a[1].get<float>(), a[2].get<float>()}; };
    TweenSettings s;
    if (v.contains("type")) s.type = by_name(kTweenTypes, v["type"]).value_or(s.type);
    if (v.contains("to")) s.to = vec3(v["to"]);
    if (v.contains("from")) s.from = vec3(v["from"]);
    s.duration = v.value("duration", s.duration);
    s.delay = v.value("delay", s.delay);
    if (v.contains("ease")) s.ease = by_name(kEases, v["ease"]).value_or(s.ease);
    s.loops = v.value("loops", s.loops);
    if (v.contains("loop_type")) s.loop_type = by_name(kLoopTypes, v["loop_type"]).value_or(s.loop_type);
    s.autoplay = v.value("autoplay", s.autoplay);
    s.vibrato = v.value("vibrato", s.vibrato);
    out = s;
}

Json FieldCodec<TweenSettings>::dump(const TweenSettings& s) {
    Json out{{"type", name_of(kTweenTypes, s.type)},
             {"to", Json::array({s.to.x, s.to.y, s.to.z})},
             {"duration", s.duration},
             {"delay", s.delay},
             {"ease", name_of(kEases, s.ease)},
             {"loops", s.loops},
             {"loop_type", name_of(kLoopTypes, s.loop_type)},
             {"autoplay", s.autoplay},
             {"vibrato", s.vibrato}};
    // Left out when unset, so that reading the result back leaves from unset too.
    if (s.from) out["from"] = Json::array({s.from->x, s.from->y, s.from->z});
    return out;
}

}  // namespace lacq::scene
