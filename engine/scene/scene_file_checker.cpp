/*
 * Checks a scene description against the type registry and the asset folders without creating any
 * object. It walks the object tree, lets each field check its own value, and checks event bindings
 * itself, down to the operation they reach and the argument it takes. Fields call back to ask
 * whether an asset or object exists, and those questions also collect the sprite names found, in
 * order. Each fault is recorded twice, as an error line for people and as a bad place that a build
 * can skip.
 */
#include "engine/scene/scene_file_parts.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <unordered_map>

#include "engine/audio/audio_clip.h"
#include "engine/core/json_text.h"
#include "engine/core/log.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/render/render_system.h"
#include "engine/render/shader.h"
#include "engine/render/sprite_library.h"
#include "engine/render/texture.h"
#include "engine/scene/reflect.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"

namespace lacq::scene {
namespace fs = std::filesystem;
using namespace detail;
namespace {

// Adds a parent before its children, the same order in which the builder fills its own index. The
// index points into the descriptions, so they must not move while it is in use.
void index_descs(const std::vector<ObjectDesc>& descs, PathIndex<const ObjectDesc*>& index) {
    for (const ObjectDesc& s : descs) {
        index.add(s.path, s.name, &s);
        index_descs(s.children, index);
    }
}

// The extension is appended as it stands, so it must bring its own dot. File system errors count
// as "not there" instead of throwing.
bool has_file(const std::string& stem, std::initializer_list<const char*> extensions) {
    std::error_code ec;
    for (const char* ext : extensions)
        if (fs::is_regular_file(stem + ext, ec)) return true;
    return false;
}

// --- step 2: checking -----------------------------------------------------------------------

class Checker : public CheckContext {
public:
    Checker(const SceneDocument& scene, const AssetFolders& folders, std::vector<SceneError>& errors)
        : m_scene(scene), m_folders(folders), m_errors(errors) {
        index_descs(scene.objects, m_index);
    }

    void check_all() {
        for (const ObjectDesc& s : m_scene.objects) check_object(s);
    }

    // The builder compares places as plain text, so a place must be spelled here exactly as it is
    // there: "objects/<path>/<type>/<key>", with "[1]" added for the second entry of a list.
    void error(const std::string& place, const std::string& message) override {
        m_errors.push_back({m_scene.file, place, message});
        m_bad.insert(place);
    }
    // Const for its callers, yet it records what it finds, hence the mutable members. safe_name()
    // comes first, so a refused name is not used to form a path.
    bool has_sprite(const std::string& name) const override {
        bool found = safe_name(name) && has_file(m_folders.sprites() + "/" + name, {".svg", ".png"});
        if (found && m_sprite_set.insert(name).second) m_sprites.push_back(name);
        // Kept apart from the list above: a sprite named first by a hidden object and later by a
        // shown one enters m_sprites at the first mention and m_shown at the second.
        if (found && m_current_shown && m_shown_set.insert(name).second) m_shown.push_back(name);
        return found;
    }
    bool has_clip(const std::string& name) const override {
        return safe_name(name) && has_file(m_folders.sounds + "/" + name, {".wav", ".ogg"});
    }
    bool has_texture(const std::string& name) const override {
        return safe_name(name) && has_file(texture_stem(m_folders, name), {".svg", ".png"});
    }
    bool has_shader(const std::string& name) const override {
        return safe_name(name) && has_file(m_folders.shaders() + "/" + name, {".shader"});
    }
    // No value means there is no such object; an empty list means the object exists but has no
    // component of a registered type. Callers report the two differently.
    std::optional<std::vector<const TypeInfo*>> object_at(const std::string& path) const override {
        auto desc = m_index.find(path, m_current);
        if (!desc) return std::nullopt;
        std::vector<const TypeInfo*> types;
        for (const auto& c : (*desc)->components)
            if (const TypeInfo* t = TypeRegistry::global().find(c.type)) types.push_back(t);
        return types;
    }

    // Places whose value failed its check: the build skips them.
    const std::set<std::string>& bad() const { return m_bad; }
    // Every picture the scene names that exists, once each, in the order the build asks for them.
    const std::vector<std::string>& sprites() const { return m_sprites; }
    // Those of them that objects active in the hierarchy name: the pictures its first frame may show.
    const std::vector<std::string>& shown_sprites() const { return m_shown; }

private:
    // Components are checked before the children, because each child overwrites m_current and
    // m_current_shown, which the lookups made during a check read.
    void check_object(const ObjectDesc& s, bool parent_shown = true) {
        m_current = s.path;
        bool shown = parent_shown && s.active;
        m_current_shown = shown;
        for (const auto& c : s.components) check_component(s, c);
        for (const ObjectDesc& child : s.children) check_object(child, shown);
    }

    void check_component(const ObjectDesc& s, const ObjectDesc::ComponentDesc& c) {
        std::string place = s.place + "/" + c.type;
        const TypeInfo* type = TypeRegistry::global().find(c.type);
        if (!type) {
            error(place, "unknown component type '" + c.type + "'");
            return;
        }
        for (auto& [key, value] : c.values.items()) {
            std::string field_place = place + "/" + key;
            if (const FieldInfo* f = type->field(key)) f->check(value, *this, field_place);
            else if (const EventInfo* e = type->event(key)) check_bindings(*e, value, field_place);
            else error(field_place, "unknown field '" + key + "' of " + c.type);
        }
    }

    void check_bindings(const EventInfo& event, const Json& list, const std::string& place) {
        if (!list.is_array()) {
            error(place, "expected a list of bindings [{\"target\": path, \"op\": name}], got " + describe(list));
            return;
        }
        for (size_t i = 0; i < list.size(); ++i) check_binding(event, list[i], place + "[" + std::to_string(i) + "]");
    }

    void check_binding(const EventInfo& event, const Json& b, const std::string& place) {
        static const std::set<std::string> keys = {"target", "component", "op", "arg"};
        // Returns early because everything below reads target and op by key, which a const JSON
        // object allows only for keys it has.
        if (!b.is_object() || !b.contains("target") || !b.contains("op") || !b["op"].is_string()) {
            error(place, "expected a binding {\"target\": path, \"op\": name, \"arg\": n}, got " + describe(b));
            return;
        }
        // An unknown key does not end the check, so further faults are still reported, but the
        // binding's place is now bad.
        for (auto& [key, value] : b.items())
            if (!keys.count(key)) error(place, "unknown key '" + key + "' (a binding has arg, component, op, target)");
        std::string op = b["op"].get<std::string>();
        std::optional<int> arg;
        const bool texts = b.contains("arg") && (b["arg"].is_string() || b["arg"].is_array());
        if (b.contains("arg") && !texts) {
            if (detail::fits_whole<int>(b["arg"])) arg = b["arg"].get<int>();
            else if (b["arg"].is_number_integer()) error(place + "/arg", "the number " + b["arg"].dump() + " is out of range");
            else if (b["arg"].is_boolean()) arg = b["arg"].get<bool>() ? 1 : 0;
            else error(place + "/arg", "expected a whole number, true/false or texts, got " + describe(b["arg"]));
        }
        std::string component = b.value("component", "");

        // Which operation the binding reaches: on the target's components when the target is
        // in this scene, else any registered type's operation of that name.
        const OpInfo* found = nullptr;
        if (b["target"].is_string()) {
            auto types = object_at(b["target"].get<std::string>());
            if (!types) {
                error(place + "/target", "no object at the path " + describe(b["target"]) + " in this scene");
                return;
            }
            for (const TypeInfo* t : *types)
                if ((component.empty() || t->name() == component) && (found = t->op(op))) break;
            if (!found) {
                error(place + "/op", "the object " + describe(b["target"]) + " has no " +
                                         (component.empty() ? "component" : component) + " with an operation '" + op + "'");
                return;
            }
        } else if (b["target"].is_object() && b["target"].contains("persistent") && b["target"]["persistent"].is_string()) {
            // The persistent object need not be in this scene, so this proves only that some
            // registered type offers the operation. Whether the object itself has it shows when
            // the event fires.
            for (const TypeInfo* t : TypeRegistry::global().all())
                if ((component.empty() || t->name() == component) && (found = t->op(op))) break;
            if (!found) {
                error(place + "/op", "no component type has an operation '" + op + "'");
                return;
            }
        } else {
            error(place + "/target", "expected an object path or {\"persistent\": name}, got " + describe(b["target"]));
            return;
        }
        if (found->arg == ArgKind::Text) {
            std::vector<std::string> given;
            if (!b.contains("arg")) error(place + "/arg", "'" + op + "' needs its texts");
            else if (std::string why = found->texts_from(b["arg"], &given); !why.empty()) error(place + "/arg", why);
            return;
        }
        if (texts) {
            error(place + "/arg", "'" + op + "' takes " + (found->arg == ArgKind::None ? "no argument" : "a whole number or true/false") +
                                      ", not texts");
            return;
        }
        if (found->arg == ArgKind::None && arg) error(place + "/arg", "'" + op + "' takes no argument");
        // An event that carries a bool supplies the argument itself, as 1 or 0, so the file may
        // leave arg out. For other events a missing arg is a fault.
        if (found->arg != ArgKind::None && !arg && !event.carries_bool)
            error(place + "/arg", "'" + op + "' needs an argument and " + event.name + " carries none");
    }

    const SceneDocument& m_scene;
    const AssetFolders& m_folders;
    std::vector<SceneError>& m_errors;
    PathIndex<const ObjectDesc*> m_index;
    std::set<std::string> m_bad;
    std::string m_current;  // the object whose values are being checked
    bool m_current_shown = true;  // ... and whether it is active in the hierarchy
    mutable std::vector<std::string> m_sprites;
    mutable std::set<std::string> m_sprite_set;
    mutable std::vector<std::string> m_shown;
    mutable std::set<std::string> m_shown_set;
};

}  // namespace

void check_scene(const SceneDocument& scene, const AssetFolders& folders, std::vector<SceneError>& errors) {
    Checker checker(scene, folders, errors);
    checker.check_all();
}

// Same walk as check_scene(), but it also hands back the bad places, all sprites found and those
// of shown objects.
CheckResult detail::check_scene_parts(const SceneDocument& scene, const AssetFolders& folders, std::vector<SceneError>& errors) {
    Checker checker(scene, folders, errors);
    checker.check_all();
    return {checker.bad(), checker.sprites(), checker.shown_sprites()};
}

}  // namespace lacq::scene
