#include "engine/scene/scene_file.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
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
#include "engine/scene/scene_file_parts.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"

namespace lacq::scene {
namespace fs = std::filesystem;
using namespace detail;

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
    CheckResult checked = check_scene_parts(scene->doc, folders, scene->errors);
    scene->bad = std::move(checked.bad);
    scene->shown_sprites = std::move(checked.shown_sprites);
    return scene;
}

std::vector<SceneError> build_checked(World& world, const CheckedScene& scene, const AssetFolders& folders,
                                      LoadedAssets& assets) {
    for (const SceneError& e : scene.errors) log_error("{}", e.line());
    // The pictures the scene shows go to the decoding threads first, so they are decoded side
    // by side while the build takes them in order; at the scale this screen draws them. Those
    // only hidden objects name are decoded after the scene's first frame (get_later).
    if (auto* library = world.service<SpriteLibrary>()) {
        const Application& app = world.application();
        library->set_screen_size(app.screen_width(), app.screen_height());
        library->warm_for_screen(scene.shown_sprites);
    }
    build_scene_objects(world, scene.doc, folders, scene.bad, assets);
    return scene.errors;
}

}  // namespace

std::vector<SceneError> load_scene_file(World& world, const std::string& path, const AssetFolders& folders) {
    LoadedAssets assets;
    return build_checked(world, *read_and_check(path, folders), folders, assets);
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
    CheckResult checked = check_scene_parts(doc, folders, errors);
    return {std::move(checked.sprites), std::move(checked.shown_sprites)};
}

}  // namespace

std::vector<std::string> scene_sprite_names(const std::string& path, const AssetFolders& folders) {
    return sprites_of(path, folders).first;
}

std::vector<std::string> scene_shown_sprite_names(const std::string& path, const AssetFolders& folders) {
    return sprites_of(path, folders).second;
}

namespace {

// A file read and checked, with the file's time and size then: it stands for the file until
// either changes.
struct Kept {
    std::filesystem::file_time_type time{};
    uintmax_t size = 0;
    std::shared_ptr<const CheckedScene> scene;
};

// Whether `kept` still stands for the file at `path` (false when either cannot be read).
bool still_current(const Kept& kept, const std::string& path) {
    std::error_code time_error, size_error;
    auto time = std::filesystem::last_write_time(path, time_error);
    uintmax_t size = std::filesystem::file_size(path, size_error);
    return kept.scene && !time_error && !size_error && time == kept.time && size == kept.size;
}

Kept read_kept(const std::string& path, const AssetFolders& folders) {
    Kept kept;
    std::error_code ec;
    // Taken before the read, so a change made while it reads shows as a change at the next load.
    kept.time = std::filesystem::last_write_time(path, ec);
    kept.size = std::filesystem::file_size(path, ec);
    kept.scene = read_and_check(path, folders);
    return kept;
}

// Scenes read ahead of their first load, by file and folders; that load takes its own.
std::string ahead_key(const std::string& path, const AssetFolders& folders) {
    return path + '\n' + folders.assets + '\n' + folders.sounds;
}
std::mutex g_ahead_mutex;
std::map<std::string, Kept> g_read_ahead;

}  // namespace

std::vector<std::string> read_scene_file_ahead(const std::string& path, const AssetFolders& folders) {
    Kept kept = read_kept(path, folders);
    std::vector<std::string> shown = kept.scene->shown_sprites;
    std::lock_guard lock(g_ahead_mutex);
    g_read_ahead[ahead_key(path, folders)] = std::move(kept);
    return shown;
}

namespace {

// Registers the scene file, its reading and checking kept between loads and its clips and
// textures in `assets`.
void register_kept(World& world, int index, const std::string& name, const std::string& path,
                   const AssetFolders& folders, std::shared_ptr<LoadedAssets> assets) {
    // The file read and checked is kept between loads of the scene (a replay, home then play),
    // and read again only once the file's time or size changed. The first load takes the
    // reading done ahead of it, if there was one.
    auto kept = std::make_shared<Kept>();
    world.register_scene(index, name, [path, folders, kept, assets](World& w) {
        if (!kept->scene) {
            std::lock_guard lock(g_ahead_mutex);
            if (auto ahead = g_read_ahead.find(ahead_key(path, folders)); ahead != g_read_ahead.end()) {
                *kept = std::move(ahead->second);
                g_read_ahead.erase(ahead);
            }
        }
        if (!still_current(*kept, path)) *kept = read_kept(path, folders);
        build_checked(w, *kept->scene, folders, *assets);
    });
}

}  // namespace

void register_scene_file(World& world, int index, const std::string& name, const std::string& path,
                         const AssetFolders& folders) {
    register_kept(world, index, name, path, folders, std::make_shared<LoadedAssets>());
}

std::vector<SceneError> register_scene_files(World& world, const AssetFolders& folders) {
    std::vector<SceneError> errors;
    // The scenes share what they load: the menu's button sound is the makeover's.
    auto assets = std::make_shared<LoadedAssets>();
    for (const BuildEntry& e : read_build_list(folders, errors))
        register_kept(world, e.index, e.name, e.file, folders, assets);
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
