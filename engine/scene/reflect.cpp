/*
 * Backs the FieldCodec templates with the shared code that checks, converts and dumps scene file
 * values. The check functions report a bad value to the CheckContext under its place and return
 * normally, so one pass can gather several errors. The apply side has no way to report, so
 * to_float substitutes a usable number and resolve_ref relies on the shape check_ref accepts.
 */
#include "engine/scene/reflect.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/render/shader.h"
#include "engine/render/texture.h"

namespace lacq::scene {

std::string describe(const Json& value) {
    std::string text = value.dump();
    // 57 bytes plus the three dots make 60, so a 61-byte text also ends up at 60.
    if (text.size() > 60) text = text.substr(0, 57) + "...";
    return text;
}

Json FieldCodec<std::shared_ptr<Texture>>::dump(const std::shared_ptr<Texture>& t) {
    return t ? Json(t->name()) : Json(nullptr);
}

Json FieldCodec<std::shared_ptr<Shader>>::dump(const std::shared_ptr<Shader>& s) {
    return s ? Json(s->name()) : Json(nullptr);
}

namespace detail {

void expect(bool ok, const Json& v, CheckContext& ctx, const std::string& place, const char* expected) {
    if (!ok) ctx.error(place, std::string("expected ") + expected + ", got " + describe(v));
}

bool fits_float(const Json& v) {
    if (!v.is_number()) return false;
    double d = v.get<double>();
    // Compared as a double, before any narrowing: 1e39 is finite here but beyond a float.
    return std::isfinite(d) && std::fabs(d) <= static_cast<double>(std::numeric_limits<float>::max());
}

float to_float(const Json& v) {
    if (!v.is_number()) return 0.0f;
    double d = v.get<double>();
    // Must come before the clamp, which would pass NaN through.
    if (std::isnan(d)) return 0.0f;
    const double most = static_cast<double>(std::numeric_limits<float>::max());
    return static_cast<float>(std::clamp(d, -most, most));
}

bool check_floats(const Json& v, size_t n, CheckContext& ctx, const std::string& place, const char* expected) {
    bool ok = v.is_array() && v.size() == n;
    // Elements are read only once the size matches, and the first bad one ends the loop.
    for (size_t i = 0; ok && i < n; ++i) ok = fits_float(v[i]);
    expect(ok, v, ctx, place, expected);
    return ok;
}

void check_name(const Json& v, CheckContext& ctx, const std::string& place, const char* what,
                bool (CheckContext::*has)(const std::string&) const) {
    if (!v.is_string()) {
        ctx.error(place, std::string("expected a ") + what + " name, got " + describe(v));
        return;
    }
    if (!(ctx.*has)(v.get<std::string>())) ctx.error(place, std::string("no ") + what + " named " + describe(v));
}

std::optional<std::vector<const TypeInfo*>> check_ref(const Json& v, CheckContext& ctx, const std::string& place) {
    if (v.is_null()) return std::nullopt;
    // Accepted on shape alone; with no types returned, FieldCodec<Ref<T>> skips its component
    // test.
    if (v.is_object() && v.size() == 1 && v.contains("persistent") && v["persistent"].is_string()) return std::nullopt;
    if (!v.is_string()) {
        ctx.error(place, "expected an object path or {\"persistent\": name}, got " + describe(v));
        return std::nullopt;
    }
    auto types = ctx.object_at(v.get<std::string>());
    if (!types) ctx.error(place, "no object at the path " + describe(v) + " in this scene");
    return types;
}

SceneObject* resolve_ref(const Json& v, ApplyContext& ctx) {
    if (v.is_string()) return ctx.object(v.get<std::string>());
    // Indexing a const Json needs the key to exist, which check_ref establishes.
    if (v.is_object()) return ctx.persistent(v["persistent"].get<std::string>());
    return nullptr;
}

Json path_of(const SceneObject* object) { return object ? Json(object->path()) : Json(nullptr); }

}  // namespace detail
}  // namespace lacq::scene
