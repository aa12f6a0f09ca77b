/*
 * Fills GallerySettings from a JSON section, starting from the defaults and replacing the folder
 * only when a text is given, so callers get usable settings even from a null or malformed section.
 */
#include "platform/gallery/gallery_settings.h"

#include <nlohmann/json.hpp>

#include "engine/core/log.h"

namespace lacq::platform {

GallerySettings GallerySettings::from_json(const nlohmann::json& section) {
    GallerySettings s;
    if (section.is_null()) return s;
    if (!section.is_object()) {
        log_error("settings: 'gallery' must be an object; using the defaults");
        return s;
    }
    if (auto it = section.find("pictures_dir"); it != section.end()) {
        if (it->is_string()) s.pictures_dir = it->get<std::string>();
        else log_error("settings: 'gallery.pictures_dir' must be a text; keeping the user's pictures folder");
    }
    return s;
}

}  // namespace lacq::platform
