/*
 * Builds a ConsentSettings by starting from the defaults and replacing fields one at a time, so a
 * null or malformed section still gives a complete result. Geography and test_device_id are read
 * into copies and stored only after a check, while device_id and privacy_url are read straight
 * into the result.
 */
#include "platform/consent/consent_settings.h"

#include <nlohmann/json.hpp>

#include "engine/core/log.h"

namespace lacq::platform {
namespace {

bool is_hex_id(const std::string& id) {
    if (id.size() != 32) return false;
    for (char c : id)
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
    return true;
}

// `out` holds the fallback on entry and is left untouched unless the key holds a text; an empty
// text does overwrite it.
void read_string(const nlohmann::json& section, const char* key, std::string& out) {
    auto it = section.find(key);
    if (it == section.end()) return;
    if (!it->is_string()) {
        log_error("settings: 'consent.{}' must be a text; keeping \"{}\"", key, out);
        return;
    }
    out = it->get<std::string>();
}

}  // namespace

ConsentSettings ConsentSettings::from_json(const nlohmann::json& section) {
    ConsentSettings s;
    if (section.is_null()) return s;
    if (!section.is_object()) {
        log_error("settings: 'consent' must be an object; using the defaults");
        return s;
    }
    // A value of the wrong type leaves the copy at "eea", which passes the check below, so only
    // one error is logged.
    std::string geography = s.geography;
    read_string(section, "geography", geography);
    if (geography == "eea" || geography == "other") s.geography = geography;
    else log_error("settings: 'consent.geography' is \"{}\", not \"eea\" or \"other\"; keeping \"eea\"", geography);

    read_string(section, "device_id", s.device_id);
    // An odd id is kept despite the warning.
    if (!s.device_id.empty() && !is_hex_id(s.device_id))
        log_warning("settings: 'consent.device_id' \"{}\" is not 32 upper-case hex digits; it matches only that "
                    "exact text", s.device_id);
    std::string test_id = s.test_device_id;
    read_string(section, "test_device_id", test_id);
    if (is_hex_id(test_id)) s.test_device_id = test_id;
    else log_error("settings: 'consent.test_device_id' \"{}\" is not 32 upper-case hex digits; keeping \"{}\"",
                   test_id, s.test_device_id);
    read_string(section, "privacy_url", s.privacy_url);
    return s;
}

}  // namespace lacq::platform
