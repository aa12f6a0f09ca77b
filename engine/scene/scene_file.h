#pragma once
// Scenes as data. Each scene is a JSON document under assets/scenes/, listed by build index in
// assets/scenes/build.json; docs/scenes.md describes the format. Reading one goes in three
// steps:
//
//   1. read    the document is parsed and every prefab instance is expanded into a plain tree
//              of object descriptions (names, activity, layout, components with their values);
//   2. check   every component type, field, operation, asset and path is looked up, each fault
//              becoming one error line naming the file, the place inside it and what was
//              expected ("objects/maincanvas/GameManager/bg_images[2]: expected a sprite name");
//   3. build   the objects are created in the world, every field is set (references once every
//              object exists) and the widget bindings are subscribed; awake runs after the whole
//              scene is built.
//
// `lacqueria --check-scenes` runs the first two on every scene file, so a broken scene never
// lands; a scene loaded at run time logs its faults and builds the rest.

#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

namespace lacq {
class World;
}

namespace lacq::scene {

// Where the assets that scene files name are found.
struct AssetFolders {
    std::string assets;  // the assets folder: sprites/, scenes/, shaders/, brushes/ ...
    std::string sounds;  // the sound clips (made by the build)

    std::string scenes() const { return assets + "/scenes"; }
    std::string prefabs() const { return assets + "/scenes/prefabs"; }
    std::string sprites() const { return assets + "/sprites"; }
    std::string shaders() const { return assets + "/shaders"; }
};

struct SceneError {
    std::string file;
    std::string place;  // inside the file; empty for the file as a whole
    std::string message;
    std::string line() const { return place.empty() ? file + ": " + message : file + ": " + place + ": " + message; }
};

// One object of a scene file after prefab instances have been expanded.
struct ObjectDesc {
    std::string name;
    std::string path;   // names from the scene's root, joined by '/'
    std::string place;  // "objects/<path>", for error lines
    bool active = true;
    int layer = 0;
    nlohmann::json rect;       // the layout rectangle, or null for a plain transform
    nlohmann::json transform;  // position, rotation, scale (any of them)
    struct ComponentDesc {
        std::string type;
        nlohmann::json values;  // field values and event bindings by name
    };
    std::vector<ComponentDesc> components;
    std::vector<ObjectDesc> children;
};

struct SceneDocument {
    std::string file;
    std::string name;
    std::vector<ObjectDesc> objects;
    std::vector<std::string> prefab_files;  // every prefab file its instances read
};

// The files a check read: scene files and the prefab files they instance, each once.
struct CheckedFiles {
    std::set<std::string> scenes;
    std::set<std::string> prefabs;
    void add(const SceneDocument& doc);
};

// Step 1. Faults go to `errors`; what could be read is returned.
SceneDocument read_scene_file(const std::string& path, const AssetFolders& folders, std::vector<SceneError>& errors);
// Step 2.
void check_scene(const SceneDocument& scene, const AssetFolders& folders, std::vector<SceneError>& errors);
// Steps 1 to 3 into the world (the scene being loaded). Returns the faults, each also logged.
std::vector<SceneError> load_scene_file(World& world, const std::string& path, const AssetFolders& folders);

// Every picture a scene file names (sprite fields that check out), once each, in the order its
// build asks for them; the file's faults are not reported. For warming the picture cache.
std::vector<std::string> scene_sprite_names(const std::string& path, const AssetFolders& folders);
// Those of them that objects active in the hierarchy name: what the scene's first frame may
// show, and all its load waits for (the rest come after that frame).
std::vector<std::string> scene_shown_sprite_names(const std::string& path, const AssetFolders& folders);

// Reads and checks a scene file ahead of its first load and returns what
// scene_shown_sprite_names() does: the start reads the first scene so, to hand its pictures to
// the decoding threads before the display opens. The first load of that file registered with
// the same folders builds from this reading instead of reading the file again (unless the file
// changed since). Faults are reported by that load, as always.
std::vector<std::string> read_scene_file_ahead(const std::string& path, const AssetFolders& folders);

// The scenes of build.json: index, name and file.
struct BuildEntry {
    int index = -1;
    std::string name;
    std::string file;  // full path
};
std::vector<BuildEntry> read_build_list(const AssetFolders& folders, std::vector<SceneError>& errors);

// Registers every scene of build.json with the world, each loading its file when its index loads.
// A scene loaded again builds from the file as read the first time (read again once it changed),
// and the sound clips and textures its fields name, once loaded, stay with the world for every
// later load of any of these scenes.
std::vector<SceneError> register_scene_files(World& world, const AssetFolders& folders);
// Registers one more scene file under a build index (tests, a designer's scene on its own), its
// clips and textures kept for its own later loads.
void register_scene_file(World& world, int index, const std::string& name, const std::string& path,
                         const AssetFolders& folders);

// Steps 1 and 2 for every scene of build.json; the faults of all of them, and the files read
// into `checked` when given.
std::vector<SceneError> check_scene_files(const AssetFolders& folders, CheckedFiles* checked = nullptr);

}  // namespace lacq::scene
