/*
 * Builds the analytics settings by starting from the defaults and overwriting only the values that
 * pass their checks, so one bad key does not affect the others.
 */
#include "platform/analytics/analytics_settings.h"

#include <nlohmann/json.hpp>

#include "engine/core/log.h"

namespace lacq::platform {
namespace {

// Both bounds are allowed values. On any fault the output keeps what it held, which is the default
// here.
template <typename T>
void read_integer(const nlohmann::json& section, const char* key, T low, T high, T& out) {
    auto it = section.find(key);
    if (it == section.end()) return;
    // Compared as 64-bit before narrowing: 4294967299 is refused for an int, where a cast first
    // could have turned it into 3.
    if (!it->is_number_integer() || it->get<int64_t>() < low || it->get<int64_t>() > high) {
        log_error("settings: 'analytics.{}' must be a whole number from {} to {}; keeping {}", key, low, high, out);
        return;
    }
    out = static_cast<T>(it->get<int64_t>());
}

}  // namespace

AnalyticsSettings AnalyticsSettings::from_json(const nlohmann::json& section) {
    AnalyticsSettings s;
    // A null section means the defaults without an error; other non-objects are logged.
    if (section.is_null()) return s;
    if (!section.is_object()) {
        log_error("settings: 'analytics' must be an object; using the defaults");
        return s;
    }
    if (auto it = section.find("enabled"); it != section.end()) {
        if (it->is_boolean()) s.enabled = it->get<bool>();
        else log_error("settings: 'analytics.enabled' must be true or false; keeping true");
    }
    read_integer<int64_t>(section, "max_file_bytes", 4096, int64_t{1} << 40, s.max_file_bytes);
    read_integer<int>(section, "rotated_files", 1, 9, s.rotated_files);
    return s;
}

}  // namespace lacq::platform
