/*
 * Turns a scene description into live objects in three passes over one list that pairs each
 * description with its object. The first creates the tree with transforms and components, the
 * second sets fields, subscribes widget bindings and then switches inactive objects off, and the
 * third fits root canvases to the screen. While fields are set they call back into the builder for
 * sprites, clips, textures, shaders and other objects. Places listed as bad are skipped and the
 * rest is still built. Loaded clips and textures go to a store the caller owns.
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

// A clip name is its file name without the extension ("button" for button.wav), as the clip
// itself reports it; the built sounds are WAV effects and OGG music.
std::string clip_path(const AssetFolders& folders, const std::string& name) {
    // With an error_code, is_regular_file answers false instead of throwing. OGG wins when both
    // files exist; the WAV path is also returned when neither does, leaving a missing clip to the
    // load.
    std::error_code ec;
    std::string stem = folders.sounds + "/" + name;
    return fs::is_regular_file(stem + ".ogg", ec) ? stem + ".ogg" : stem + ".wav";
}

// --- step 3: building -----------------------------------------------------------------------

class Builder : public ApplyContext {
public:
    Builder(World& world, const AssetFolders& folders, const std::set<std::string>& bad, LoadedAssets& assets)
        : m_world(world), m_folders(folders), m_bad(bad), m_assets(assets) {}

    // Goes depth first, a parent before its children, since create() takes the parent object.
    // m_objects gets the same order and keeps pointers to the descriptions, so those must stay in
    // place until the last pass is done.
    void create_all(const std::vector<ObjectDesc>& descs, SceneObject* parent, bool parent_shown = true) {
        for (const ObjectDesc& s : descs) {
            SceneObject& o = m_world.create(s.name, parent);
            m_index.add(s.path, s.name, &o);
            m_objects.emplace_back(&s, &o);
            // An active child under an inactive parent is hidden as well: false && true gives
            // false, which is then handed down to its own children.
            bool shown = parent_shown && s.active;
            if (!shown) m_hidden.insert(&s);
            o.set_layer(s.layer);
            apply_transform(s, o);
            // A Canvas gets a RectTransform even when the file gives no rectangle; apply_rect()
            // then returns at once on the null value.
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
                // With two entries of one type, the first has n = 0 and takes all[0], the second n
                // = 1 and takes all[1]. An entry with no component left for it gets null and is
                // skipped.
                Component* component = n < static_cast<int>(all.size()) ? all[static_cast<size_t>(n)] : nullptr;
                if (!component) continue;
                std::string place = desc->place + "/" + c.type;
                for (auto& [key, value] : c.values.items()) {
                    std::string field_place = place + "/" + key;
                    if (m_bad.count(field_place)) continue;
                    if (const FieldInfo* f = t->field(key)) {
                        // One faulty element drops the whole field: a fault at "bg_images[2]"
                        // means bg_images is not set. Binding lists are handled per entry instead,
                        // inside bind().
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
        std::string path = clip_path(m_folders, name);
        if (auto it = m_assets.clips.find(path); it != m_assets.clips.end()) return it->second;
        // A reference into the map, filled below when the clip has no device. Ten fields naming
        // such a clip cause one load in this build, because the later nine return here.
        auto& failed = m_failed_clips[path];
        if (failed) return failed;
        AudioClipRef clip = AudioClip::load(path);
        // A clip without a mixer or a file is tried again by the next build, once.
        (clip->device() ? m_assets.clips[path] : failed) = clip;
        return clip;
    }
    std::shared_ptr<Texture> texture(const std::string& name) override {
        std::string stem = texture_stem(m_folders, name);
        std::error_code ec;
        std::string path = fs::is_regular_file(stem + ".svg", ec) ? stem + ".svg" : stem + ".png";
        if (auto it = m_assets.textures.find(path); it != m_assets.textures.end()) return it->second;
        std::shared_ptr<Texture> texture = Texture::load(path);
        // A placeholder is returned but not stored, so the next request for this name tries the
        // file again.
        if (!texture->is_placeholder()) m_assets.textures.emplace(path, texture);
        return texture;
    }
    std::shared_ptr<Shader> shader(const std::string& name) override {
        RenderSystem* render = m_world.system<RenderSystem>();
        return render ? render->shaders().get(name) : nullptr;
    }
    SceneObject* object(const std::string& path) override { return m_index.find(path, m_current).value_or(nullptr); }
    SceneObject* persistent(const std::string& name) override { return find_persistent(m_world, name); }

    // A persistent object wins over one of the same name in a loaded scene; the search through the
    // world is the fallback. Static, so that bindings can call it without a builder.
    static SceneObject* find_persistent(World& world, const std::string& name) {
        for (SceneObject* o : world.objects())
            if (o->scene_index() == SceneObject::kPersistent && o->name() == name) return o;
        return world.find(name);
    }

private:
    bool has_bad_below(const std::string& place) const {
        // Texts that begin with place sort directly from place onwards, so looking at the first
        // entry not less than it is enough. For "a/Image/list" this finds "a/Image/list[2]", and
        // also an entry equal to place.
        auto it = m_bad.lower_bound(place);
        return it != m_bad.end() && it->compare(0, place.size(), place) == 0;
    }

    // Tests each shape itself and leaves a missing or malformed part untouched. Two numbers are
    // enough: position [3, 4] becomes (3, 4, 0) and scale [2, 3] becomes (2, 3, 1), while a plain
    // scale of 2 becomes (2, 2, 1).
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
        // The order decides who wins: stretch first, then anchor for both corners, then the single
        // fields over them. With anchor [0, 1] and anchor_max [1, 1] the anchors end as (0, 1) and
        // (1, 1).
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
        // Anchors that coincide on both axes go through set_fixed() with the values just read. If
        // one axis differs, say x from 0 to 1, the fields stay as assigned above.
        if (r.anchor_min.x == r.anchor_max.x && r.anchor_min.y == r.anchor_max.y)
            r.set_fixed(r.anchor_min, r.size_delta, r.anchored_position, r.pivot);
    }

    // Subscribes each binding to the widget's event. The target is looked up at each call:
    // a persistent object by name (it may be a later copy), one of this scene through a
    // reference that reads empty once it is gone.
    void bind(Component& widget, const EventInfo& event, const Json& list, const std::string& place) {
        for (size_t i = 0; i < list.size(); ++i) {
            std::string binding_place = place + "[" + std::to_string(i) + "]";
            // Reading a missing key of a const JSON object is undefined behaviour, so the reads of
            // target and op below rely on the check having marked malformed bindings, at this
            // place or below it, as in "[1]/target".
            if (m_bad.count(binding_place) || has_bad_below(binding_place)) continue;
            const Json& b = list[i];
            Ref<SceneObject> target;
            std::string persistent;
            if (b["target"].is_string()) target = object(b["target"].get<std::string>());
            else persistent = b["target"]["persistent"].get<std::string>();
            // Stays empty when the file gives no arg, which lets the call below fall back to the
            // value the event carries.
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
            // Captures copies and the world pointer but nothing of the builder, which may be gone
            // when the event fires. The world must outlive the subscription.
            event.subscribe(widget, [world, target, persistent, arg, texts, op, component](std::optional<bool> value) {
                SceneObject* o = persistent.empty() ? target.get() : find_persistent(*world, persistent);
                if (!o) {
                    log_warning("a widget's binding to '{}' finds no target '{}'", op, persistent);
                    return;
                }
                Component* c = nullptr;
                const OpInfo* info = nullptr;
                // Component and operation are looked up at each call. A named component means the
                // first one of that type on the target.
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
                // The file's argument comes before the event's value: arg 3 calls with 3 whatever
                // the event carries, no arg and true calls with 1, and neither calls with 0.
                info->call(*c, arg ? *arg : value ? (*value ? 1 : 0) : 0);
            });
        }
    }

    World& m_world;
    const AssetFolders& m_folders;
    const std::set<std::string>& m_bad;
    PathIndex<SceneObject*> m_index;
    std::vector<std::pair<const ObjectDesc*, SceneObject*>> m_objects;
    LoadedAssets& m_assets;
    std::map<std::string, AudioClipRef> m_failed_clips;
    std::string m_current;  // the object whose values are being set
    bool m_current_shown = true;  // ... and whether it is active in the hierarchy
    std::set<const ObjectDesc*> m_hidden;  // objects inactive in the hierarchy as built
};

}  // namespace

// The passes depend on this order: values may refer to any object, so all must exist first, and
// canvases are fitted once their fields and activity are set.
void detail::build_scene_objects(World& world, const SceneDocument& scene, const AssetFolders& folders,
                                 const std::set<std::string>& bad, LoadedAssets& assets) {
    Builder builder(world, folders, bad, assets);
    world.build([&] {
        builder.create_all(scene.objects, nullptr);
        builder.apply_all();
        builder.lay_out_canvases();
    });
}

}  // namespace lacq::scene
