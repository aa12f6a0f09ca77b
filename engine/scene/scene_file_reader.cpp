/*
 * Reads a scene's JSON and turns it into a SceneDocument whose objects have no prefab instances
 * left in them. read_scene_file parses the file and hands one top-level object at a time to
 * Reader: resolve replaces instances by the prefab's merged tree, then to_object_desc checks that
 * tree and copies it into descs. The order matters, because to_object_desc relies on resolve
 * having left only lists of objects under children. Faults that the checks find go into a shared
 * error list and reading continues with the rest, so a returned document may be partial and the
 * list tells whether it is.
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

// A top-level object starts at depth 0 and resolve refuses an instance once depth reaches this, so
// a chain of 16 prefabs (depths 0 to 15) expands and the seventeenth is an error.
constexpr int kMaxPrefabDepth = 16;
const std::set<std::string> kObjectKeys = {"name",     "active", "layer",      "rect",     "position", "rotation",
                                           "scale",    "components", "children", "comment"};
// Kept apart from kObjectKeys because merge_instance must not copy these two onto the expanded
// tree.
const std::set<std::string> kInstanceKeys = {"prefab", "overrides"};
const std::set<std::string> kRectKeys = {"anchor", "anchor_min", "anchor_max", "pivot", "size", "pos", "stretch"};

// A std::set iterates in sorted order, so kInstanceKeys would come out as "overrides, prefab"
// however it was written.
std::string list_of(const std::set<std::string>& keys) {
    std::string out;
    for (const std::string& k : keys) out += (out.empty() ? "" : ", ") + k;
    return out;
}

}  // namespace

namespace detail {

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
    // Measured on the raw text before parsing, so a file past the limit never becomes a value that
    // resolve and to_object_desc would walk by recursion, one call per level of children.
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
        // Turns "[json.exception.out_of_range.406] number overflow parsing '1e999'" into "number
        // overflow parsing '1e999'"; the 2 skips the bracket and the space.
        if (auto close = what.find("] "); close != std::string::npos) what = what.substr(close + 2);
        errors.push_back({shown, "", "is not valid JSON: " + what});
        return std::nullopt;
    } catch (const Json::parse_error& e) {
        // nlohmann's message starts with its own tag; the part after it says where and what.
        std::string what = e.what();
        // The tag spells it "parse_error" with an underscore, so searching with a space passes
        // over the tag. If nothing matches, the whole message is kept.
        if (auto at = what.find("parse error"); at != std::string::npos) what = what.substr(at);
        errors.push_back({shown, "", "is not valid JSON: " + what});
        return std::nullopt;
    }
}

}  // namespace detail

namespace {

// --- step 1: reading and expanding prefab instances ----------------------------------------

class Reader {
public:
    // folders and errors are held by reference and must outlive the Reader. Faults reported
    // through error() carry the scene's file name even when the value came from a prefab; faults
    // from parsing a prefab carry that prefab's path.
    Reader(const AssetFolders& folders, std::string file, std::vector<SceneError>& errors)
        : m_folders(folders), m_file(std::move(file)), m_errors(errors) {}

    void error(const std::string& place, const std::string& message) { m_errors.push_back({m_file, place, message}); }

    // The object with every prefab instance in it replaced by the prefab's tree and the
    // instance's overrides applied; null when it cannot be made.
    Json resolve(const Json& object, const std::string& place, int depth) {
        // A JSON null as the result means "leave this object out"; callers test is_null() and skip
        // it.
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
            // depth counts prefab nesting only: children are resolved at their parent's depth, and
            // the step into a prefab adds one. A prefab that holds itself as a child stops here
            // and just the innermost copy is dropped; one whose root names itself gives null all
            // the way up.
            if (depth >= kMaxPrefabDepth) {
                error(place, "prefab '" + name + "' nests more than " + std::to_string(kMaxPrefabDepth) + " deep (a cycle?)");
                return nullptr;
            }
            std::optional<Json> base = prefab(name, place);
            if (!base) return nullptr;
            // The prefab is expanded fully before the instance changes it, so an override for
            // "Slot2/Badge" finds Badge even when Slot2 is itself an instance inside the prefab.
            out = resolve(*base, place, depth + 1);
            if (out.is_null()) return nullptr;
            // The instance's own keys go on first, so override paths are looked up in a tree that
            // already holds the children it adds.
            merge_instance(out, object);
            if (object.contains("overrides")) apply_overrides(out, object["overrides"], place);
        } else if (object.contains("overrides")) {
            error(place + "/overrides", "overrides are for prefab instances; this object names no prefab");
        }
        // Has to follow the merging, since the instance or its overrides may have added children
        // that name prefabs. Children already expanded come through here again but are not
        // expanded twice, as their "prefab" key is gone.
        if (out.contains("children")) {
            if (!out["children"].is_array()) {
                error(place + "/children", "expected a list of objects, got " + describe(out["children"]));
                // to_object_desc iterates children without testing the type, so a value that is no
                // list must not get that far.
                out.erase("children");
            } else {
                // Collected in a new array because child refers into the old one until the loop
                // ends.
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
        // Parent path "maincanvas/footer" and name "bg_lock3" give "maincanvas/footer/bg_lock3"; a
        // root has an empty parent path and so gets no leading slash.
        desc.path = parent_path.empty() ? desc.name : parent_path + "/" + desc.name;
        desc.place = "objects/" + desc.path;
        // An object called "a/b" would have the same path as a child b of a, hence the ban on '/'.
        // After either fault the desc is still filled in and returned.
        if (desc.name.empty()) error(desc.place, "an object needs a \"name\" text");
        else if (desc.name.find('/') != std::string::npos) error(desc.place, "an object's name cannot hold '/'");
        // Unknown keys pass through merging unchanged and are caught here. "overrides" can still
        // be present on an object that names no prefab; resolve has reported that, so it is let
        // through.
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
            // The integer test comes first, so 3.0 or "3" is refused before get<int>() is called.
            // A refused layer leaves desc.layer at its default.
            if (l.is_number_integer() && l.get<int>() >= 0 && l.get<int>() < 32) desc.layer = l.get<int>();
            else error(desc.place + "/layer", "expected a layer from 0 to 31, got " + describe(l));
        }
        if (object.contains("rect")) {
            desc.rect = object["rect"];
            check_rect(desc.rect, desc.place + "/rect");
        }
        // Only keys that are present are copied, so the desc still shows which ones the scene
        // wrote.
        for (const char* key : {"position", "rotation", "scale"})
            if (object.contains(key)) desc.transform[key] = object[key];
        check_transform(desc.transform, desc.place);
        if (object.contains("components")) {
            const Json& list = object["components"];
            if (!list.is_array()) {
                error(desc.place + "/components", "expected a list of components, got " + describe(list));
            } else {
                // The index counts in the merged list, where a prefab's components come before the
                // ones its instance added.
                for (size_t i = 0; i < list.size(); ++i) {
                    const Json& c = list[i];
                    if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) {
                        error(desc.place + "/components[" + std::to_string(i) + "]",
                              "expected a component {\"type\": name, fields...}, got " + describe(c));
                        continue;
                    }
                    ObjectDesc::ComponentDesc component{c["type"].get<std::string>(), c};
                    // Works on the desc's own copy; once these two keys are gone, what remains are
                    // the component's fields.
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
        // m_prefabs fills up as resolve meets instances, so this is complete only after the last
        // object. Each parsed prefab appears once, in name order; one that failed to parse is
        // absent.
        for (const auto& [name, json] : m_prefabs) files.push_back(m_folders.prefabs() + "/" + name + ".json");
        return files;
    }

private:
    static std::string name_for_place(const Json& object, size_t index) {
        // An instance with no name of its own shows up as "children[2]", say, while resolve runs;
        // to_object_desc later uses the name merged in from the prefab's root.
        if (object.is_object() && object.contains("name") && object["name"].is_string())
            return object["name"].get<std::string>();
        return "children[" + std::to_string(index) + "]";
    }

    std::optional<Json> prefab(const std::string& name, const std::string& place) {
        // The caller gets a copy, so merging one instance leaves the cached prefab as it was for
        // the next.
        if (auto it = m_prefabs.find(name); it != m_prefabs.end()) return it->second;
        // A prefab name is a file name in the prefab folder, never a way out of it.
        if (name.empty() || name.find('/') != std::string::npos || name.find('\\') != std::string::npos || name[0] == '.') {
            error(place + "/prefab", "'" + name + "' is not a prefab name");
            return std::nullopt;
        }
        std::string path = m_folders.prefabs() + "/" + name + ".json";
        // Tested before parse_file so that a missing prefab is reported at the instance that names
        // it.
        if (!fs::is_regular_file(path)) {
            error(place + "/prefab", "no prefab named '" + name + "' (looked for " + path + ")");
            return std::nullopt;
        }
        std::vector<SceneError> parse_errors;
        std::optional<Json> doc = parse_file(path, path, parse_errors);
        m_errors.insert(m_errors.end(), parse_errors.begin(), parse_errors.end());
        // A failed parse is not kept, so the next instance of that prefab reads the file again.
        if (doc) m_prefabs[name] = *doc;
        return doc;
    }


    // The instance's own keys over the prefab's root: plain keys replace, the rectangle is
    // patched key by key, components are matched by type (their fields patched, new types
    // added) and children are added after the prefab's.
    void merge_instance(Json& base, const Json& instance) {
        for (auto& [key, value] : instance.items()) {
            // If "prefab" were copied, the enclosing object's pass over its children would expand
            // the same instance a second time.
            if (kInstanceKeys.count(key) || key == "comment") continue;
            if (key == "rect" && base.contains("rect") && base["rect"].is_object() && value.is_object()) {
                // A prefab rect with size [10, 10] and pos [0, 0], patched by {"pos": [5, 0]},
                // keeps its size and moves. If either side is not an object, the last branch
                // replaces the rect whole.
                for (auto& [k, v] : value.items()) base["rect"][k] = v;
            } else if (key == "components" && value.is_array()) {
                if (!base.contains("components")) base["components"] = Json::array();
                for (const Json& c : value) {
                    bool merged = false;
                    if (c.is_object() && c.contains("type"))
                        for (Json& mine : base["components"])
                            if (mine.is_object() && mine.value("type", Json()) == c["type"]) {
                                // update replaces top-level fields, so a field that is itself a
                                // list or an object is replaced whole. The break means that only
                                // the first component of a type is patched.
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
                // Wrongly typed values land here too, such as a "children" that is no list, and
                // are reported by the checks that run after merging.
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
            // Each part steps down to the first child of that name, and a missing one makes target
            // null, which ends the loop. "Slot2/Badge" goes to Slot2, then to Badge among its
            // children.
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

    // Only reports: the rect stays in the desc as written. It sees the merged rect, so a prefab's
    // mistake is reported for its instances.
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
            // The is_array() test keeps a plain number out of the loop: its size() is 1, and
            // indexing it would throw.
            for (size_t i = 0; ok && s.is_array() && i < s.size(); ++i) ok = s[i].is_number();
            if (!ok) error(place + "/scale", "expected a number, [x, y] or [x, y, z], got " + describe(s));
        }
    }

    const AssetFolders& m_folders;
    std::string m_file;
    std::vector<SceneError>& m_errors;
    std::map<std::string, Json> m_prefabs;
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
        // A nameless third object gets the place "objects/[2]".
        place += o.is_object() && o.contains("name") && o["name"].is_string() ? o["name"].get<std::string>()
                                                                              : "[" + std::to_string(i) + "]";
        Json resolved = reader.resolve(o, place, 0);
        // Objects that resolve to null are skipped, so doc.objects can be shorter than the file's
        // list.
        if (!resolved.is_null()) doc.objects.push_back(reader.to_object_desc(resolved, ""));
    }
    doc.prefab_files = reader.prefab_files();
    return doc;
}

}  // namespace lacq::scene
