#pragma once
// What the scene file's reader, checker and builder share: paths inside a scene, the names a
// file may use, and the steps the loader runs in order. Only the scene file's sources include
// this header.

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/scene/reflect.h"
#include "engine/scene/scene_file.h"

namespace lacq {
class World;
}

namespace lacq::scene::detail {

// A JSON file read and parsed; faults go to errors under the name shown.
std::optional<Json> parse_file(const std::string& path, const std::string& shown, std::vector<SceneError>& errors);

// What checking a scene found: the places at fault (left out of the build) and the pictures
// it names, every one and those of its shown objects.
struct CheckResult {
    std::set<std::string> bad;
    std::vector<std::string> sprites;
    std::vector<std::string> shown_sprites;
};
CheckResult check_scene_parts(const SceneDocument& scene, const AssetFolders& folders, std::vector<SceneError>& errors);

// The clips and textures that builds loaded, by file. The scenes of one world share them from
// one load to the next (a replay, home then play), so a scene built again takes its sounds and
// brushes as they are rather than decoding them again. What failed to load is not kept.
struct LoadedAssets {
    std::map<std::string, AudioClipRef> clips;
    std::map<std::string, std::shared_ptr<Texture>> textures;
};

// Creates the scene's objects in the world, leaves out the bad places, applies the fields and
// lays out the canvases; clips and textures come from `assets` or are loaded into it.
void build_scene_objects(World& world, const SceneDocument& scene, const AssetFolders& folders,
                         const std::set<std::string>& bad, LoadedAssets& assets);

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

// Texture names are paths under the assets folder without extension ("brushes/brush0").
inline std::string texture_stem(const AssetFolders& folders, const std::string& name) { return folders.assets + "/" + name; }

inline bool safe_name(const std::string& name) {
    return !name.empty() && name.find("..") == std::string::npos && name[0] != '/' && name.find('\\') == std::string::npos;
}

}  // namespace lacq::scene::detail
