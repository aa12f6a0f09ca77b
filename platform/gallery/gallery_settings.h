#pragma once
// The "gallery" section of the settings. A key that is missing keeps its default; a key of the
// wrong type keeps its default with one error line naming it.

#include <string>

#include <nlohmann/json_fwd.hpp>

namespace lacq::platform {

struct GallerySettings {
    // The folder the albums go under. Empty: the user's pictures folder, XDG_PICTURES_DIR from
    // user-dirs.dirs, else ~/Pictures.
    std::string pictures_dir;

    static GallerySettings from_json(const nlohmann::json& section);
};

}  // namespace lacq::platform
