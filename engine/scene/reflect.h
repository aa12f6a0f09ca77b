#pragma once
// How a class declares the fields a scene file may set and the operations a widget, a delayed
// call or the driver may call. Inside the class:
//
//   static void reflect(scene::Reflector<GameManager>& r);
//
// and next to its definition:
//
//   void GameManager::reflect(scene::Reflector<GameManager>& r) {
//       r.field("bg_images", &GameManager::bg_images);      // a list of sprites
//       r.field("maincanvas", &GameManager::maincanvas);    // Ref<SceneObject>
//       r.op("bg_img_change", &GameManager::bg_img_change); // void(int)
//   }
//
// The value a field takes in a scene file follows from its C++ type (FieldCodec below):
// numbers, booleans, texts, vectors [x, y], colours [r, g, b, a], sprites, clips, textures and
// shaders by name, references to objects or components by path ("maincanvas/footer") or to a
// persistent object by name ({"persistent": "MusicManager"}), and lists of all of these.
// Enumerations list their names with the field.

#include <cstdint>
#include <limits>
#include <initializer_list>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/event.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/core/type_registry.h"
#include "engine/render/sprite.h"

namespace lacq {
class Shader;
class Texture;
}  // namespace lacq

namespace lacq::scene {

using Json = nlohmann::json;

// What a check of a scene file may ask about the game's assets and the scene being checked.
class CheckContext {
public:
    virtual ~CheckContext() = default;
    virtual void error(const std::string& place, const std::string& message) = 0;
    virtual bool has_sprite(const std::string& name) const = 0;
    virtual bool has_clip(const std::string& name) const = 0;
    virtual bool has_texture(const std::string& name) const = 0;
    virtual bool has_shader(const std::string& name) const = 0;
    // The types of the components on the object a path names in this scene; nullopt when
    // the path names no object.
    virtual std::optional<std::vector<const TypeInfo*>> object_at(const std::string& path) const = 0;
};

// What setting a checked value needs: the assets and the objects of the scene being built.
class ApplyContext {
public:
    virtual ~ApplyContext() = default;
    virtual Sprite sprite(const std::string& name) = 0;
    virtual AudioClipRef clip(const std::string& name) = 0;
    virtual std::shared_ptr<Texture> texture(const std::string& name) = 0;
    virtual std::shared_ptr<Shader> shader(const std::string& name) = 0;
    virtual SceneObject* object(const std::string& path) = 0;
    virtual SceneObject* persistent(const std::string& name) = 0;
};

// A short picture of a value for error lines.
std::string describe(const Json& value);

template <typename T, typename = void>
struct FieldCodec;  // no codec: the field's type cannot be set from a scene file

namespace detail {
void expect(bool ok, const Json& v, CheckContext& ctx, const std::string& place, const char* expected);
bool check_floats(const Json& v, size_t n, CheckContext& ctx, const std::string& place, const char* expected);
void check_name(const Json& v, CheckContext& ctx, const std::string& place, const char* what,
                bool (CheckContext::*has)(const std::string&) const);
// A reference: null, a path in the scene, or {"persistent": name}. Returns the target's
// component types when the path names an object of this scene.
std::optional<std::vector<const TypeInfo*>> check_ref(const Json& v, CheckContext& ctx, const std::string& place);
SceneObject* resolve_ref(const Json& v, ApplyContext& ctx);
// A number a float holds (finite and no larger than the largest float).
bool fits_float(const Json& v);
// The number as a float: 0 for anything else, clamped to the largest float either way.
float to_float(const Json& v);
Json path_of(const SceneObject* object);
}  // namespace detail

namespace detail {
// A whole number that T holds.
template <typename T>
bool fits_whole(const Json& v) {
    if (v.is_number_unsigned()) return v.get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<T>::max());
    if (!v.is_number_integer()) return false;
    int64_t n = v.get<int64_t>();
    if constexpr (std::is_unsigned_v<T>) return n >= 0 && static_cast<uint64_t>(n) <= std::numeric_limits<T>::max();
    else return n >= std::numeric_limits<T>::min() && n <= std::numeric_limits<T>::max();
}
}  // namespace detail

template <typename T>
struct FieldCodec<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
    static constexpr const char* expected = "a whole number";
    static void check(const Json& v, CheckContext& ctx, const std::string& place) {
        if (v.is_number_integer() && !detail::fits_whole<T>(v)) ctx.error(place, "the number " + v.dump() + " is out of range");
        else detail::expect(v.is_number_integer(), v, ctx, place, expected);
    }
    static void apply(T& out, const Json& v, ApplyContext&) {
        if (detail::fits_whole<T>(v)) out = v.get<T>();
    }
    static Json dump(const T& v) { return v; }
};

template <typename T>
struct FieldCodec<T, std::enable_if_t<std::is_floating_point_v<T>>> {
    static constexpr const char* expected = "a number";
    static void check(const Json& v, CheckContext& ctx, const std::string& place) {
        if (v.is_number() && !detail::fits_float(v)) ctx.error(place, "the number " + v.dump() + " is out of range");
        else detail::expect(v.is_number(), v, ctx, place, expected);
    }
    static void apply(T& out, const Json& v, ApplyContext&) { out = static_cast<T>(detail::to_float(v)); }
    static Json dump(const T& v) { return v; }
};

template <>
struct FieldCodec<bool> {
    static constexpr const char* expected = "true or false";
    static void check(const Json& v, CheckContext& ctx, const std::string& place) {
        detail::expect(v.is_boolean(), v, ctx, place, expected);
    }
    static void apply(bool& out, const Json& v, ApplyContext&) { out = v.get<bool>(); }
    static Json dump(const bool& v) { return v; }
};

template <>
struct FieldCodec<std::string> {
    static constexpr const char* expected = "a text";
    static void check(const Json& v, CheckContext& ctx, const std::string& place) {
        detail::expect(v.is_string(), v, ctx, place, expected);
    }
    static void apply(std::string& out, const Json& v, ApplyContext&) { out = v.get<std::string>(); }
    static Json dump(const std::string& v) { return v; }
};

template <>
struct FieldCodec<Vec2> {
    static constexpr const char* expected = "[x, y]";
    static void check(const Json& v, CheckContext& ctx, const std::string& place) {
        detail::check_floats(v, 2, ctx, place, expected);
    }
    static void apply(Vec2& out, const Json& v, ApplyContext&) { out = {detail::to_float(v[0]), detail::to_float(v[1])}; }
    static Json dump(const Vec2& v) { return Json::array({v.x, v.y}); }
};

template <>
struct FieldCodec<Vec3> {
    static constexpr const char* expected = "[x, y, z]";
    static void check(const Json& v, CheckContext& ctx, const std::string& place) {
        detail::check_floats(v, 3, ctx, place, expected);
    }
    static void apply(Vec3& out, const Json& v, ApplyContext&) {
        out = {detail::to_float(v[0]), detail::to_float(v[1]), detail::to_float(v[2])};
    }
    static Json dump(const Vec3& v) { return Json::array({v.x, v.y, v.z}); }
};

template <>
struct FieldCodec<Color> {
    static constexpr const char* expected = "a colour [r, g, b, a] (0 to 1)";
    static void check(const Json& v, CheckContext& ctx, const std::string& place) {
        detail::check_floats(v, 4, ctx, place, expected);
    }
    static void apply(Color& out, const Json& v, ApplyContext&) {
        out = {detail::to_float(v[0]), detail::to_float(v[1]), detail::to_float(v[2]), detail::to_float(v[3])};
    }
    static Json dump(const Color& c) { return Json::array({c.r, c.g, c.b, c.a}); }
};

template <>
struct FieldCodec<Sprite> {
    static constexpr const char* expected = "a sprite name";
    static void check(const Json& v, CheckContext& ctx, const std::string& place) {
        if (v.is_null()) return;  // no sprite
        detail::check_name(v, ctx, place, "sprite", &CheckContext::has_sprite);
    }
    static void apply(Sprite& out, const Json& v, ApplyContext& ctx) {
        out = v.is_null() ? Sprite{} : ctx.sprite(v.get<std::string>());
    }
    static Json dump(const Sprite& s) { return s.name.empty() ? Json(nullptr) : Json(s.name); }
};

template <>
struct FieldCodec<AudioClipRef> {
    static constexpr const char* expected = "an audio clip name";
    static void check(const Json& v, CheckContext& ctx, const std::string& place) {
        if (v.is_null()) return;
        detail::check_name(v, ctx, place, "audio clip", &CheckContext::has_clip);
    }
    static void apply(AudioClipRef& out, const Json& v, ApplyContext& ctx) {
        out = v.is_null() ? nullptr : ctx.clip(v.get<std::string>());
    }
    static Json dump(const AudioClipRef& c) { return c ? Json(c->name()) : Json(nullptr); }
};

template <>
struct FieldCodec<std::shared_ptr<Texture>> {
    static constexpr const char* expected = "a texture name";
    static void check(const Json& v, CheckContext& ctx, const std::string& place) {
        if (v.is_null()) return;
        detail::check_name(v, ctx, place, "texture", &CheckContext::has_texture);
    }
    static void apply(std::shared_ptr<Texture>& out, const Json& v, ApplyContext& ctx) {
        out = v.is_null() ? nullptr : ctx.texture(v.get<std::string>());
    }
    static Json dump(const std::shared_ptr<Texture>& t);
};

template <>
struct FieldCodec<std::shared_ptr<Shader>> {
    static constexpr const char* expected = "a shader name";
    static void check(const Json& v, CheckContext& ctx, const std::string& place) {
        if (v.is_null()) return;
        detail::check_name(v, ctx, place, "shader", &CheckContext::has_shader);
    }
    static void apply(std::shared_ptr<Shader>& out, const Json& v, ApplyContext& ctx) {
        out = v.is_null() ? nullptr : ctx.shader(v.get<std::string>());
    }
    static Json dump(const std::shared_ptr<Shader>& s);
};

template <>
struct FieldCodec<Ref<SceneObject>> {
    static constexpr const char* expected = "an object path";
    static void check(const Json& v, CheckContext& ctx, const std::string& place) { detail::check_ref(v, ctx, place); }
    static void apply(Ref<SceneObject>& out, const Json& v, ApplyContext& ctx) { out = detail::resolve_ref(v, ctx); }
    static Json dump(const Ref<SceneObject>& r) { return detail::path_of(r.get()); }
};

// A reference to the first component of type T on the object at a path.
template <typename T>
struct FieldCodec<Ref<T>> {
    static constexpr const char* expected = "the path of an object with the right component";
    static void check(const Json& v, CheckContext& ctx, const std::string& place) {
        auto types = detail::check_ref(v, ctx, place);
        if (!types) return;
        for (const TypeInfo* t : *types)
            if (dynamic_cast<const T*>(&t->prototype())) return;
        ctx.error(place, "the object " + describe(v) + " has no component of the type this field refers to");
    }
    static void apply(Ref<T>& out, const Json& v, ApplyContext& ctx) {
        SceneObject* o = detail::resolve_ref(v, ctx);
        out = o ? o->get<T>() : nullptr;
    }
    static Json dump(const Ref<T>& r) { return detail::path_of(r ? &r->object() : nullptr); }
};

template <typename T>
struct FieldCodec<std::vector<T>> {
    static constexpr const char* expected = "a list";
    static void check(const Json& v, CheckContext& ctx, const std::string& place) {
        if (!v.is_array()) {
            ctx.error(place, std::string("expected a list, got ") + describe(v));
            return;
        }
        for (size_t i = 0; i < v.size(); ++i) FieldCodec<T>::check(v[i], ctx, place + "[" + std::to_string(i) + "]");
    }
    static void apply(std::vector<T>& out, const Json& v, ApplyContext& ctx) {
        out.clear();
        out.resize(v.size());
        for (size_t i = 0; i < v.size(); ++i) {
            if constexpr (std::is_same_v<T, bool>) {
                bool b = false;
                FieldCodec<bool>::apply(b, v[i], ctx);
                out[i] = b;
            } else {
                FieldCodec<T>::apply(out[i], v[i], ctx);
            }
        }
    }
    static Json dump(const std::vector<T>& list) {
        Json out = Json::array();
        for (const auto& item : list) {
            if constexpr (std::is_same_v<T, bool>) out.push_back(static_cast<bool>(item));
            else out.push_back(FieldCodec<T>::dump(item));
        }
        return out;
    }
};

template <typename T>
class Reflector {
public:
    explicit Reflector(TypeInfo& info) : m_info(info) {}

    // A field of the class (or of a base class) that a scene file may set.
    template <typename Base, typename V>
    Reflector& field(const std::string& name, V Base::*member) {
        static_assert(std::is_base_of_v<Base, T>);
        using Codec = FieldCodec<V>;
        m_info.add_field({name, Codec::expected, &Codec::check,
                          [member](Component& c, const Json& v, ApplyContext& ctx) {
                              Codec::apply(static_cast<T&>(c).*member, v, ctx);
                          },
                          [member](const Component& c) { return Codec::dump(static_cast<const T&>(c).*member); }});
        return *this;
    }

    // An enumeration field, written by the names given.
    template <typename Base, typename E>
        requires std::is_enum_v<E>
    Reflector& field(const std::string& name, E Base::*member, std::initializer_list<std::pair<const char*, E>> names) {
        std::vector<std::pair<std::string, E>> table(names.begin(), names.end());
        std::string expected = "one of";
        for (auto& [n, e] : table) expected += " \"" + n + "\"";
        m_info.add_field({name, expected,
                          [table, expected](const Json& v, CheckContext& ctx, const std::string& place) {
                              if (v.is_string())
                                  for (auto& [n, e] : table)
                                      if (n == v.get<std::string>()) return;
                              ctx.error(place, "expected " + expected + ", got " + describe(v));
                          },
                          [member, table](Component& c, const Json& v, ApplyContext&) {
                              for (auto& [n, e] : table)
                                  if (n == v.get<std::string>()) static_cast<T&>(c).*member = e;
                          },
                          [member, table](const Component& c) {
                              for (auto& [n, e] : table)
                                  if (static_cast<const T&>(c).*member == e) return Json(n);
                              return Json(nullptr);
                          }});
        return *this;
    }

    // A value behind a getter and a setter (a widget's text, a button's interactable flag).
    template <typename V, typename Getter, typename Setter>
    Reflector& property(const std::string& name, Getter get, Setter set) {
        using Codec = FieldCodec<V>;
        m_info.add_field({name, Codec::expected, &Codec::check,
                          [set](Component& c, const Json& v, ApplyContext& ctx) {
                              V value{};
                              Codec::apply(value, v, ctx);
                              (static_cast<T&>(c).*set)(std::move(value));
                          },
                          [get](const Component& c) { return Codec::dump((static_cast<const T&>(c).*get)()); }});
        return *this;
    }

    template <typename Base>
    Reflector& op(const std::string& name, void (Base::*fn)()) {
        m_info.add_op({name, ArgKind::None, [fn](Component& c, int) { (static_cast<T&>(c).*fn)(); }});
        return *this;
    }
    template <typename Base, typename Int>
        requires(std::is_integral_v<Int> && !std::is_same_v<Int, bool>)
    Reflector& op(const std::string& name, void (Base::*fn)(Int)) {
        m_info.add_op({name, ArgKind::Int, [fn](Component& c, int arg) { (static_cast<T&>(c).*fn)(static_cast<Int>(arg)); }});
        return *this;
    }
    template <typename Base>
    Reflector& op(const std::string& name, void (Base::*fn)(bool)) {
        m_info.add_op({name, ArgKind::Bool, [fn](Component& c, int arg) { (static_cast<T&>(c).*fn)(arg != 0); }});
        return *this;
    }

    template <typename Base>
    Reflector& op(const std::string& name, void (Base::*fn)(const std::string&)) {
        return texts_op(name, {1}, [fn](T& c, const std::vector<std::string>& t) { (c.*fn)(t[0]); });
    }
    // An operation on texts (an analytics event's name, parameter, value): `counts` says how
    // many it takes, and `fn` is called with that many.
    Reflector& texts_op(const std::string& name, std::vector<size_t> counts,
                        std::function<void(T&, const std::vector<std::string>&)> fn) {
        OpInfo info{name, ArgKind::Text, [](Component&, int) {}};
        info.text_counts = std::move(counts);
        info.call_texts = [fn](Component& c, const std::vector<std::string>& t) { fn(static_cast<T&>(c), t); };
        m_info.add_op(std::move(info));
        return *this;
    }

    // A widget callback that a scene file binds operations to.
    template <typename Base>
    Reflector& event(const std::string& name, Event<>& (Base::*get)()) {
        m_info.add_event({name, false, [get](Component& c, std::function<void(std::optional<bool>)> handler) {
                              (static_cast<T&>(c).*get)().subscribe([handler] { handler(std::nullopt); });
                          }});
        return *this;
    }
    template <typename Base>
    Reflector& event(const std::string& name, Event<bool>& (Base::*get)()) {
        m_info.add_event({name, true, [get](Component& c, std::function<void(std::optional<bool>)> handler) {
                              (static_cast<T&>(c).*get)().subscribe([handler](bool v) { handler(v); });
                          }});
        return *this;
    }

private:
    TypeInfo& m_info;
};

}  // namespace lacq::scene

namespace lacq {

template <typename T>
TypeInfo& TypeRegistry::add(const std::string& name) {
    bool inserted = false;
    TypeInfo& info = insert(name, std::type_index(typeid(T)), inserted);
    if (!inserted) return info;
    info.set_factory([](SceneObject& o) -> Component& { return o.add<T>(); },
                     [] { return std::unique_ptr<Component>(std::make_unique<T>()); },
                     [](const SceneObject& o) {
                         std::vector<Component*> out;
                         for (T* t : o.get_all<T>()) out.push_back(t);
                         return out;
                     });
    scene::Reflector<T> reflector(info);
    T::reflect(reflector);
    return info;
}

}  // namespace lacq
