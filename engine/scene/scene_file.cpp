#include "engine/scene/scene_file.h"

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
namespace {

constexpr int kMaxPrefabDepth = 16;
const std::set<std::string> kObjectKeys = {"name",     "active", "layer",      "rect",     "position", "rotation",
                                           "scale",    "components", "children", "comment"};
const std::set<std::string> kInstanceKeys = {"prefab", "overrides"};
const std::set<std::string> kRectKeys = {"anchor", "anchor_min", "anchor_max", "pivot", "size", "pos", "stretch"};

std::string list_of(const std::set<std::string>& keys) {
    std::string out;
    for (const std::string& k : keys) out += (out.empty() ? "" : ", ") + k;
    return out;
}

std::optional<Json> parse_file(const std::string& path, const std::string& shown, std::vector<SceneError>& errors) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        errors.push_back({shown, "", "cannot be read"});
        return std::nullopt;
    }
    std::stringstream text;
    text << in.rdbuf();
    const std::string body = text.str();
    size_t deep_at = 0;
    if (json_nesting_depth(body, kMaxJsonDepth, &deep_at) > kMaxJsonDepth) {
        errors.push_back({shown, "", fmt::format("is nested deeper than {} levels at {}", kMaxJsonDepth,
                                                 json_place_of(body, deep_at))});
        return std::nullopt;
    }
    try {
        return Json::parse(body);
    } catch (const Json::out_of_range& e) {
        // A number no double holds (1e999).
        std::string what = e.what();
        if (auto close = what.find("] "); close != std::string::npos) what = what.substr(close + 2);
        errors.push_back({shown, "", "is not valid JSON: " + what});
        return std::nullopt;
    } catch (const Json::parse_error& e) {
        // nlohmann's message starts with its own tag; the part after it says where and what.
        std::string what = e.what();
        if (auto at = what.find("parse error"); at != std::string::npos) what = what.substr(at);
        errors.push_back({shown, "", "is not valid JSON: " + what});
        return std::nullopt;
    }
}

// --- step 1: reading and expanding prefab instances ----------------------------------------

class Reader {
public:
    Reader(const AssetFolders& folders, std::string file, std::vector<SceneError>& errors)
        : m_folders(folders), m_file(std::move(file)), m_errors(errors) {}

    void error(const std::string& place, const std::string& message) { m_errors.push_back({m_file, place, message}); }

    // The object with every prefab instance in it replaced by the prefab's tree and the
    // instance's overrides applied; null when it cannot be made.
    Json resolve(const Json& object, const std::string& place, int depth) {
        if (!object.is_object()) {
            error(place, "expected an object description {\"name\": ...}, got " + describe(object));
            return nullptr;
        }
        Json out = object;
        if (object.contains("prefab")) {
            if (!object["prefab"].is_string()) {
                error(place + "/prefab", "expected a prefab name, got " + describe(object["prefab"]));
                return nullptr;
            }
            std::string name = object["prefab"].get<std::string>();
            if (depth >= kMaxPrefabDepth) {
                error(place, "prefab '" + name + "' nests more than " + std::to_string(kMaxPrefabDepth) + " deep (a cycle?)");
                return nullptr;
            }
            std::optional<Json> base = prefab(name, place);
            if (!base) return nullptr;
            out = resolve(*base, place, depth + 1);
            if (out.is_null()) return nullptr;
            merge_instance(out, object);
            if (object.contains("overrides")) apply_overrides(out, object["overrides"], place);
        } else if (object.contains("overrides")) {
            error(place + "/overrides", "overrides are for prefab instances; this object names no prefab");
        }
        if (out.contains("children")) {
            if (!out["children"].is_array()) {
                error(place + "/children", "expected a list of objects, got " + describe(out["children"]));
                out.erase("children");
            } else {
                Json children = Json::array();
                for (size_t i = 0; i < out["children"].size(); ++i) {
                    const Json& child = out["children"][i];
                    std::string child_place = place + "/" + name_for_place(child, i);
                    Json resolved = resolve(child, child_place, depth);
                    if (!resolved.is_null()) children.push_back(std::move(resolved));
                }
                out["children"] = std::move(children);
            }
        }
        return out;
    }

    // A resolved object description into its desc, checking the keys it may have.
    ObjectDesc to_object_desc(const Json& object, const std::string& parent_path) {
        ObjectDesc desc;
        desc.name = object.contains("name") && object["name"].is_string() ? object["name"].get<std::string>() : "";
        desc.path = parent_path.empty() ? desc.name : parent_path + "/" + desc.name;
        desc.place = "objects/" + desc.path;
        if (desc.name.empty()) error(desc.place, "an object needs a \"name\" text");
        else if (desc.name.find('/') != std::string::npos) error(desc.place, "an object's name cannot hold '/'");
        for (auto& [key, value] : object.items()) {
            if (!kObjectKeys.count(key) && !kInstanceKeys.count(key))
                error(desc.place, "unknown key '" + key + "' (an object has " + list_of(kObjectKeys) + ")");
        }
        if (object.contains("active")) {
            if (object["active"].is_boolean()) desc.active = object["active"].get<bool>();
            else error(desc.place + "/active", "expected true or false, got " + describe(object["active"]));
        }
        if (object.contains("layer")) {
            const Json& l = object["layer"];
            if (l.is_number_integer() && l.get<int>() >= 0 && l.get<int>() < 32) desc.layer = l.get<int>();
            else error(desc.place + "/layer", "expected a layer from 0 to 31, got " + describe(l));
        }
        if (object.contains("rect")) {
            desc.rect = object["rect"];
            check_rect(desc.rect, desc.place + "/rect");
        }
        for (const char* key : {"position", "rotation", "scale"})
            if (object.contains(key)) desc.transform[key] = object[key];
        check_transform(desc.transform, desc.place);
        if (object.contains("components")) {
            const Json& list = object["components"];
            if (!list.is_array()) {
                error(desc.place + "/components", "expected a list of components, got " + describe(list));
            } else {
                for (size_t i = 0; i < list.size(); ++i) {
                    const Json& c = list[i];
                    if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) {
                        error(desc.place + "/components[" + std::to_string(i) + "]",
                              "expected a component {\"type\": name, fields...}, got " + describe(c));
                        continue;
                    }
                    ObjectDesc::ComponentDesc component{c["type"].get<std::string>(), c};
                    component.values.erase("type");
                    component.values.erase("comment");
                    desc.components.push_back(std::move(component));
                }
            }
        }
        if (object.contains("children"))
            for (const Json& child : object["children"]) desc.children.push_back(to_object_desc(child, desc.path));
        return desc;
    }

    // The prefab files read so far.
    std::vector<std::string> prefab_files() const {
        std::vector<std::string> files;
        for (const auto& [name, json] : m_prefabs) files.push_back(m_folders.prefabs() + "/" + name + ".json");
        return files;
    }

private:
    static std::string name_for_place(const Json& object, size_t index) {
        if (object.is_object() && object.contains("name") && object["name"].is_string())
            return object["name"].get<std::string>();
        return "children[" + std::to_string(index) + "]";
    }

    std::optional<Json> prefab(const std::string& name, const std::string& place) {
        if (auto it = m_prefabs.find(name); it != m_prefabs.end()) return it->second;
        // A prefab name is a file name in the prefab folder, never a way out of it.
        if (name.empty() || name.find('/') != std::string::npos || name.find('\\') != std::string::npos || name[0] == '.') {
            error(place + "/prefab", "'" + name + "' is not a prefab name");
            return std::nullopt;
        }
        std::string path = m_folders.prefabs() + "/" + name + ".json";
        if (!fs::is_regular_file(path)) {
            error(place + "/prefab", "no prefab named '" + name + "' (looked for " + path + ")");
            return std::nullopt;
        }
        std::vector<SceneError> parse_errors;
        std::optional<Json> doc = parse_file(path, path, parse_errors);
        m_errors.insert(m_errors.end(), parse_errors.begin(), parse_errors.end());
        if (doc) m_prefabs[name] = *doc;
        return doc;
    }


    // The instance's own keys over the prefab's root: plain keys replace, the rectangle is
    // patched key by key, components are matched by type (their fields patched, new types
    // added) and children are added after the prefab's.
    void merge_instance(Json& base, const Json& instance) {
        for (auto& [key, value] : instance.items()) {
            if (kInstanceKeys.count(key) || key == "comment") continue;
            if (key == "rect" && base.contains("rect") && base["rect"].is_object() && value.is_object()) {
                for (auto& [k, v] : value.items()) base["rect"][k] = v;
            } else if (key == "components" && value.is_array()) {
                if (!base.contains("components")) base["components"] = Json::array();
                for (const Json& c : value) {
                    bool merged = false;
                    if (c.is_object() && c.contains("type"))
                        for (Json& mine : base["components"])
                            if (mine.is_object() && mine.value("type", Json()) == c["type"]) {
                                mine.update(c);
                                merged = true;
                                break;
                            }
                    if (!merged) base["components"].push_back(c);
                }
            } else if (key == "children" && value.is_array()) {
                if (!base.contains("children")) base["children"] = Json::array();
                for (const Json& c : value) base["children"].push_back(c);
            } else {
                base[key] = value;
            }
        }
    }

    // {"Slot2": {...}, "Slot2/Badge": {...}}: each names an object inside the prefab by its
    // path from the instance and is merged onto it as an instance's keys are.
    void apply_overrides(Json& base, const Json& overrides, const std::string& place) {
        if (!overrides.is_object()) {
            error(place + "/overrides", "expected {child path: changes}, got " + describe(overrides));
            return;
        }
        for (auto& [path, changes] : overrides.items()) {
            Json* target = &base;
            std::stringstream parts(path);
            std::string part;
            while (target && std::getline(parts, part, '/')) {
                Json* next = nullptr;
                if (target->contains("children"))
                    for (Json& child : (*target)["children"])
                        if (child.value("name", "") == part) {
                            next = &child;
                            break;
                        }
                target = next;
            }
            if (!target) {
                error(place + "/overrides/" + path, "the prefab has no object at '" + path + "'");
            } else if (!changes.is_object()) {
                error(place + "/overrides/" + path, "expected an object of changes, got " + describe(changes));
            } else {
                merge_instance(*target, changes);
            }
        }
    }

    void check_rect(const Json& rect, const std::string& place) {
        if (!rect.is_object()) {
            error(place, "expected a layout rectangle {\"anchor\": [x, y], \"size\": [w, h], ...}, got " + describe(rect));
            return;
        }
        for (auto& [key, value] : rect.items()) {
            if (!kRectKeys.count(key)) {
                error(place, "unknown key '" + key + "' (a rectangle has " + list_of(kRectKeys) + ")");
            } else if (key == "stretch") {
                if (!value.is_number()) error(place + "/stretch", "expected the inset in reference pixels, got " + describe(value));
            } else if (!value.is_array() || value.size() != 2 || !value[0].is_number() || !value[1].is_number()) {
                error(place + "/" + key, "expected [x, y], got " + describe(value));
            }
        }
    }

    void check_transform(const Json& t, const std::string& place) {
        if (t.contains("position")) {
            const Json& p = t["position"];
            bool ok = p.is_array() && (p.size() == 2 || p.size() == 3);
            for (size_t i = 0; ok && i < p.size(); ++i) ok = p[i].is_number();
            if (!ok) error(place + "/position", "expected [x, y] or [x, y, z], got " + describe(p));
        }
        if (t.contains("rotation") && !t["rotation"].is_number())
            error(place + "/rotation", "expected degrees, got " + describe(t["rotation"]));
        if (t.contains("scale")) {
            const Json& s = t["scale"];
            bool ok = s.is_number() || (s.is_array() && (s.size() == 2 || s.size() == 3));
            for (size_t i = 0; ok && s.is_array() && i < s.size(); ++i) ok = s[i].is_number();
            if (!ok) error(place + "/scale", "expected a number, [x, y] or [x, y, z], got " + describe(s));
        }
    }

    const AssetFolders& m_folders;
    std::string m_file;
    std::vector<SceneError>& m_errors;
    std::map<std::string, Json> m_prefabs;
};

// --- paths inside a scene -------------------------------------------------------------------

// Looks objects up by path from a root ("maincanvas/footer/bg_lock3"), by a bare name (the
// first object of that name, in the file's order), or relative to the object whose field or
// binding names it ("./Clicks" a child, "../Clicks" a sibling), which is how a prefab refers
// to its own parts whatever its instance is called.
template <typename Node>
class PathIndex {
public:
    void add(const std::string& path, const std::string& name, Node node) {
        m_by_path.emplace(path, node);
        m_by_name.emplace(name, node);  // keeps the first
    }
    std::optional<Node> find(const std::string& path, const std::string& from) const {
        if (path == "." || path == ".." || path.rfind("./", 0) == 0 || path.rfind("../", 0) == 0) {
            std::string base = from;
            std::string rest = path == "." || path == ".." ? path + "/" : path;
            while (true) {
                if (rest.rfind("./", 0) == 0) {
                    rest = rest.substr(2);
                } else if (rest.rfind("../", 0) == 0) {
                    auto cut = base.rfind('/');
                    if (cut == std::string::npos) return std::nullopt;
                    base = base.substr(0, cut);
                    rest = rest.substr(3);
                } else {
                    break;
                }
            }
            auto it = m_by_path.find(rest.empty() ? base : base + "/" + rest);
            if (it == m_by_path.end()) return std::nullopt;
            return it->second;
        }
        const auto& table = path.find('/') == std::string::npos ? m_by_name : m_by_path;
        auto it = table.find(path);
        if (it == table.end()) return std::nullopt;
        return it->second;
    }

private:
    std::unordered_map<std::string, Node> m_by_path;
    std::unordered_map<std::string, Node> m_by_name;
};

void index_descs(const std::vector<ObjectDesc>& descs, PathIndex<const ObjectDesc*>& index) {
    for (const ObjectDesc& s : descs) {
        index.add(s.path, s.name, &s);
        index_descs(s.children, index);
    }
}

bool has_file(const std::string& stem, std::initializer_list<const char*> extensions) {
    std::error_code ec;
    for (const char* ext : extensions)
        if (fs::is_regular_file(stem + ext, ec)) return true;
    return false;
}

// A clip name is its file name without the extension ("button" for button.wav), as the clip
// itself reports it; the built sounds are WAV effects and OGG music.
std::string clip_path(const AssetFolders& folders, const std::string& name) {
    std::error_code ec;
    std::string stem = folders.sounds + "/" + name;
    return fs::is_regular_file(stem + ".ogg", ec) ? stem + ".ogg" : stem + ".wav";
}
// Texture names are paths under the assets folder without extension ("brushes/brush0").
std::string texture_stem(const AssetFolders& folders, const std::string& name) { return folders.assets + "/" + name; }

bool safe_name(const std::string& name) {
    return !name.empty() && name.find("..") == std::string::npos && name[0] != '/' && name.find('\\') == std::string::npos;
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

    void error(const std::string& place, const std::string& message) override {
        m_errors.push_back({m_scene.file, place, message});
        m_bad.insert(place);
    }
    bool has_sprite(const std::string& name) const override {
        bool found = safe_name(name) && has_file(m_folders.sprites() + "/" + name, {".svg", ".png"});
        if (found && m_sprite_set.insert(name).second) m_sprites.push_back(name);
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
        if (!b.is_object() || !b.contains("target") || !b.contains("op") || !b["op"].is_string()) {
            error(place, "expected a binding {\"target\": path, \"op\": name, \"arg\": n}, got " + describe(b));
            return;
        }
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

// --- step 3: building -----------------------------------------------------------------------

class Builder : public ApplyContext {
public:
    Builder(World& world, const AssetFolders& folders, const std::set<std::string>& bad)
        : m_world(world), m_folders(folders), m_bad(bad) {}

    void create_all(const std::vector<ObjectDesc>& descs, SceneObject* parent, bool parent_shown = true) {
        for (const ObjectDesc& s : descs) {
            SceneObject& o = m_world.create(s.name, parent);
            m_index.add(s.path, s.name, &o);
            m_objects.emplace_back(&s, &o);
            bool shown = parent_shown && s.active;
            if (!shown) m_hidden.insert(&s);
            o.set_layer(s.layer);
            apply_transform(s, o);
            bool needs_rect = !s.rect.is_null();
            for (const auto& c : s.components) needs_rect = needs_rect || c.type == "Canvas";
            if (needs_rect) apply_rect(s.rect, o.add<ui::RectTransform>());
            for (const auto& c : s.components)
                if (const TypeInfo* t = TypeRegistry::global().find(c.type)) t->add_to(o);
            create_all(s.children, &o, shown);
        }
    }

    // Fields and bindings once every object exists, so references reach any of them; then
    // the activity, so that inactive objects still get their values.
    void apply_all() {
        for (auto& [desc, object] : m_objects) {
            m_current = desc->path;
            m_current_shown = !m_hidden.count(desc);
            std::map<std::string, int> seen;  // the n-th component of a type gets the n-th entry
            for (const auto& c : desc->components) {
                const TypeInfo* t = TypeRegistry::global().find(c.type);
                if (!t) continue;
                auto all = t->components_on(*object);
                // Components of derived types count too; take ours by order of creation.
                int n = seen[c.type]++;
                Component* component = n < static_cast<int>(all.size()) ? all[static_cast<size_t>(n)] : nullptr;
                if (!component) continue;
                std::string place = desc->place + "/" + c.type;
                for (auto& [key, value] : c.values.items()) {
                    std::string field_place = place + "/" + key;
                    if (m_bad.count(field_place)) continue;
                    if (const FieldInfo* f = t->field(key)) {
                        if (!has_bad_below(field_place)) f->apply(*component, value, *this);
                    } else if (const EventInfo* e = t->event(key)) {
                        bind(*component, *e, value, field_place);
                    }
                }
            }
        }
        for (auto& [desc, object] : m_objects)
            if (!desc->active) object->set_active(false);
    }

    // Canvases are laid out as soon as they are built, so every awake and start sees the
    // real sizes of what it measures (a painting host, a scroll panel).
    void lay_out_canvases() {
        const Application& app = m_world.application();
        if (app.screen_width() <= 0 || app.screen_height() <= 0) return;
        for (auto& [desc, object] : m_objects)
            if (!object->parent())
                if (auto* canvas = object->get<ui::Canvas>()) canvas->fit_to_screen(app.screen_width(), app.screen_height());
    }

    Sprite sprite(const std::string& name) override {
        SpriteLibrary* library = m_world.service<SpriteLibrary>();
        if (!library) {
            Sprite s;
            s.name = name;
            return s;
        }
        // An object not shown yet gets its pictures once the first frame is on the screen.
        return m_current_shown ? library->get_for_screen(name) : library->get_for_screen_later(name);
    }
    AudioClipRef clip(const std::string& name) override {
        auto& cached = m_clips[name];
        if (!cached) cached = AudioClip::load(clip_path(m_folders, name));
        return cached;
    }
    std::shared_ptr<Texture> texture(const std::string& name) override {
        std::string stem = texture_stem(m_folders, name);
        std::error_code ec;
        return Texture::load(fs::is_regular_file(stem + ".svg", ec) ? stem + ".svg" : stem + ".png");
    }
    std::shared_ptr<Shader> shader(const std::string& name) override {
        RenderSystem* render = m_world.system<RenderSystem>();
        return render ? render->shaders().get(name) : nullptr;
    }
    SceneObject* object(const std::string& path) override { return m_index.find(path, m_current).value_or(nullptr); }
    SceneObject* persistent(const std::string& name) override { return find_persistent(m_world, name); }

    static SceneObject* find_persistent(World& world, const std::string& name) {
        for (SceneObject* o : world.objects())
            if (o->scene_index() == SceneObject::kPersistent && o->name() == name) return o;
        return world.find(name);
    }

private:
    bool has_bad_below(const std::string& place) const {
        auto it = m_bad.lower_bound(place);
        return it != m_bad.end() && it->compare(0, place.size(), place) == 0;
    }

    static void apply_transform(const ObjectDesc& s, SceneObject& o) {
        const Json& t = s.transform;
        if (t.contains("position") && t["position"].is_array()) {
            const Json& p = t["position"];
            if (p.size() >= 2 && p[0].is_number() && p[1].is_number())
                o.transform().set_local_position({detail::to_float(p[0]), detail::to_float(p[1]),
                                                  p.size() > 2 && p[2].is_number() ? detail::to_float(p[2]) : 0.0f});
        }
        if (t.contains("rotation") && t["rotation"].is_number()) o.transform().set_local_rotation(detail::to_float(t["rotation"]));
        if (t.contains("scale")) {
            const Json& sc = t["scale"];
            if (sc.is_number()) {
                float k = detail::to_float(sc);
                o.transform().set_local_scale({k, k, 1});
            } else if (sc.is_array() && sc.size() >= 2 && sc[0].is_number() && sc[1].is_number()) {
                o.transform().set_local_scale({detail::to_float(sc[0]), detail::to_float(sc[1]),
                                               sc.size() > 2 && sc[2].is_number() ? detail::to_float(sc[2]) : 1.0f});
            }
        }
    }

    static void apply_rect(const Json& rect, ui::RectTransform& r) {
        if (!rect.is_object()) return;
        auto vec = [&](const char* key, Vec2& out) {
            if (rect.contains(key) && rect[key].is_array() && rect[key].size() == 2 && rect[key][0].is_number() &&
                rect[key][1].is_number())
                out = {detail::to_float(rect[key][0]), detail::to_float(rect[key][1])};
        };
        if (rect.contains("stretch") && rect["stretch"].is_number()) r.set_stretch(detail::to_float(rect["stretch"]));
        Vec2 anchor{0.5f, 0.5f};
        if (rect.contains("anchor")) {
            vec("anchor", anchor);
            r.anchor_min = r.anchor_max = anchor;
        }
        vec("anchor_min", r.anchor_min);
        vec("anchor_max", r.anchor_max);
        vec("pivot", r.pivot);
        vec("size", r.size_delta);
        vec("pos", r.anchored_position);
        if (r.anchor_min.x == r.anchor_max.x && r.anchor_min.y == r.anchor_max.y)
            r.set_fixed(r.anchor_min, r.size_delta, r.anchored_position, r.pivot);
    }

    // Subscribes each binding to the widget's event. The target is looked up at each call:
    // a persistent object by name (it may be a later copy), one of this scene through a
    // reference that reads empty once it is gone.
    void bind(Component& widget, const EventInfo& event, const Json& list, const std::string& place) {
        for (size_t i = 0; i < list.size(); ++i) {
            std::string binding_place = place + "[" + std::to_string(i) + "]";
            if (m_bad.count(binding_place) || has_bad_below(binding_place)) continue;
            const Json& b = list[i];
            Ref<SceneObject> target;
            std::string persistent;
            if (b["target"].is_string()) target = object(b["target"].get<std::string>());
            else persistent = b["target"]["persistent"].get<std::string>();
            std::optional<int> arg;
            std::vector<std::string> texts;
            if (b.contains("arg") && (b["arg"].is_string() || b["arg"].is_array())) {
                for (const Json& t : b["arg"].is_string() ? Json::array({b["arg"]}) : b["arg"])
                    if (t.is_string()) texts.push_back(t.get<std::string>());
            } else if (b.contains("arg")) {
                arg = b["arg"].is_boolean() ? (b["arg"].get<bool>() ? 1 : 0)
                      : detail::fits_whole<int>(b["arg"]) ? b["arg"].get<int>() : 0;
            }
            std::string op = b["op"].get<std::string>();
            std::string component = b.value("component", "");
            World* world = &m_world;
            event.subscribe(widget, [world, target, persistent, arg, texts, op, component](std::optional<bool> value) {
                SceneObject* o = persistent.empty() ? target.get() : find_persistent(*world, persistent);
                if (!o) {
                    log_warning("a widget's binding to '{}' finds no target '{}'", op, persistent);
                    return;
                }
                Component* c = nullptr;
                const OpInfo* info = nullptr;
                if (component.empty()) {
                    std::tie(c, info) = TypeRegistry::global().find_op(*o, op);
                } else if (const TypeInfo* t = TypeRegistry::global().find(component)) {
                    auto all = t->components_on(*o);
                    if (!all.empty()) c = all.front(), info = t->op(op);
                }
                if (!c || !info) {
                    log_error("'{}' has no operation '{}' for a widget to call", o->path(), op);
                    return;
                }
                if (info->arg == ArgKind::Text) {
                    std::vector<std::string> checked;
                    if (std::string why = info->texts_from(Json(texts), &checked); !why.empty())
                        log_error("a widget's binding to '{}' on '{}': {}", op, o->path(), why);
                    else
                        info->call_texts(*c, checked);
                    return;
                }
                info->call(*c, arg ? *arg : value ? (*value ? 1 : 0) : 0);
            });
        }
    }

    World& m_world;
    const AssetFolders& m_folders;
    const std::set<std::string>& m_bad;
    PathIndex<SceneObject*> m_index;
    std::vector<std::pair<const ObjectDesc*, SceneObject*>> m_objects;
    std::map<std::string, AudioClipRef> m_clips;
    std::string m_current;  // the object whose values are being set
    bool m_current_shown = true;  // ... and whether it is active in the hierarchy
    std::set<const ObjectDesc*> m_hidden;  // objects inactive in the hierarchy as built
};

}  // namespace

SceneDocument read_scene_file(const std::string& path, const AssetFolders& folders, std::vector<SceneError>& errors) {
    SceneDocument doc;
    doc.file = path;
    std::optional<Json> json = parse_file(path, path, errors);
    if (!json) return doc;
    Reader reader(folders, path, errors);
    if (!json->is_object() || !json->contains("objects") || !(*json)["objects"].is_array()) {
        reader.error("", "expected a scene {\"name\": ..., \"objects\": [...]}");
        return doc;
    }
    for (auto& [key, value] : json->items())
        if (key != "name" && key != "objects" && key != "comment")
            reader.error("", "unknown key '" + key + "' (a scene has name, objects)");
    doc.name = json->value("name", "");
    const Json& objects = (*json)["objects"];
    for (size_t i = 0; i < objects.size(); ++i) {
        const Json& o = objects[i];
        std::string place = "objects/";
        place += o.is_object() && o.contains("name") && o["name"].is_string() ? o["name"].get<std::string>()
                                                                              : "[" + std::to_string(i) + "]";
        Json resolved = reader.resolve(o, place, 0);
        if (!resolved.is_null()) doc.objects.push_back(reader.to_object_desc(resolved, ""));
    }
    doc.prefab_files = reader.prefab_files();
    return doc;
}

void check_scene(const SceneDocument& scene, const AssetFolders& folders, std::vector<SceneError>& errors) {
    Checker checker(scene, folders, errors);
    checker.check_all();
}

namespace {

// A scene file read and checked: what a build of its scene needs of it.
struct CheckedScene {
    SceneDocument doc;
    std::vector<SceneError> errors;
    std::set<std::string> bad;
    std::vector<std::string> shown_sprites;
};

std::shared_ptr<const CheckedScene> read_and_check(const std::string& path, const AssetFolders& folders) {
    auto scene = std::make_shared<CheckedScene>();
    scene->doc = read_scene_file(path, folders, scene->errors);
    Checker checker(scene->doc, folders, scene->errors);
    checker.check_all();
    scene->bad = checker.bad();
    scene->shown_sprites = checker.shown_sprites();
    return scene;
}

std::vector<SceneError> build_checked(World& world, const CheckedScene& scene, const AssetFolders& folders) {
    for (const SceneError& e : scene.errors) log_error("{}", e.line());
    // The pictures the scene shows go to the decoding threads first, so they are decoded side
    // by side while the build takes them in order; at the scale this screen draws them. Those
    // only hidden objects name are decoded after the scene's first frame (get_later).
    if (auto* library = world.service<SpriteLibrary>()) {
        const Application& app = world.application();
        library->set_screen_size(app.screen_width(), app.screen_height());
        library->warm_for_screen(scene.shown_sprites);
    }
    Builder builder(world, folders, scene.bad);
    world.build([&] {
        builder.create_all(scene.doc.objects, nullptr);
        builder.apply_all();
        builder.lay_out_canvases();
    });
    return scene.errors;
}

}  // namespace

std::vector<SceneError> load_scene_file(World& world, const std::string& path, const AssetFolders& folders) {
    return build_checked(world, *read_and_check(path, folders), folders);
}

std::vector<BuildEntry> read_build_list(const AssetFolders& folders, std::vector<SceneError>& errors) {
    std::string path = folders.scenes() + "/build.json";
    std::vector<BuildEntry> out;
    std::optional<Json> json = parse_file(path, path, errors);
    if (!json) return out;
    if (!json->is_object() || !json->contains("scenes") || !(*json)["scenes"].is_array()) {
        errors.push_back({path, "", "expected {\"scenes\": [{\"index\": n, \"name\": text, \"file\": text}, ...]}"});
        return out;
    }
    const Json& scenes = (*json)["scenes"];
    for (size_t i = 0; i < scenes.size(); ++i) {
        const Json& s = scenes[i];
        std::string place = "scenes[" + std::to_string(i) + "]";
        if (!s.is_object() || !s.contains("index") || !s["index"].is_number_integer() || !s.contains("name") ||
            !s["name"].is_string() || !s.contains("file") || !s["file"].is_string() ||
            !safe_name(s["file"].get<std::string>())) {
            errors.push_back({path, place, "expected {\"index\": n, \"name\": text, \"file\": a file in this folder}"});
            continue;
        }
        out.push_back({s["index"].get<int>(), s["name"].get<std::string>(), folders.scenes() + "/" + s["file"].get<std::string>()});
    }
    return out;
}

namespace {

// A scene file's pictures, every one and those its shown objects name; faults unreported.
std::pair<std::vector<std::string>, std::vector<std::string>> sprites_of(const std::string& path,
                                                                         const AssetFolders& folders) {
    std::vector<SceneError> errors;
    SceneDocument doc = read_scene_file(path, folders, errors);
    Checker checker(doc, folders, errors);
    checker.check_all();
    return {checker.sprites(), checker.shown_sprites()};
}

}  // namespace

std::vector<std::string> scene_sprite_names(const std::string& path, const AssetFolders& folders) {
    return sprites_of(path, folders).first;
}

std::vector<std::string> scene_shown_sprite_names(const std::string& path, const AssetFolders& folders) {
    return sprites_of(path, folders).second;
}

void register_scene_file(World& world, int index, const std::string& name, const std::string& path,
                         const AssetFolders& folders) {
    // The file read and checked is kept between loads of the scene (a replay, home then play),
    // and read again only once the file's time or size changed.
    struct Kept {
        std::filesystem::file_time_type time{};
        uintmax_t size = 0;
        std::shared_ptr<const CheckedScene> scene;
    };
    auto kept = std::make_shared<Kept>();
    world.register_scene(index, name, [path, folders, kept](World& w) {
        std::error_code time_error, size_error;
        auto time = std::filesystem::last_write_time(path, time_error);
        uintmax_t size = std::filesystem::file_size(path, size_error);
        if (!kept->scene || time_error || size_error || time != kept->time || size != kept->size) {
            kept->scene = read_and_check(path, folders);
            kept->time = time;
            kept->size = size;
        }
        build_checked(w, *kept->scene, folders);
    });
}

std::vector<SceneError> register_scene_files(World& world, const AssetFolders& folders) {
    std::vector<SceneError> errors;
    for (const BuildEntry& e : read_build_list(folders, errors)) register_scene_file(world, e.index, e.name, e.file, folders);
    for (const SceneError& e : errors) log_error("{}", e.line());
    return errors;
}

std::vector<SceneError> check_scene_files(const AssetFolders& folders, CheckedFiles* checked) {
    std::vector<SceneError> errors;
    for (const BuildEntry& e : read_build_list(folders, errors)) {
        SceneDocument doc = read_scene_file(e.file, folders, errors);
        check_scene(doc, folders, errors);
        if (checked) checked->add(doc);
    }
    return errors;
}

void CheckedFiles::add(const SceneDocument& doc) {
    scenes.insert(doc.file);
    prefabs.insert(doc.prefab_files.begin(), doc.prefab_files.end());
}

}  // namespace lacq::scene
