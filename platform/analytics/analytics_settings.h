#pragma once
// The "analytics" section of the settings. A key that is missing keeps its default; a key of
// the wrong type or out of range keeps its default with one error line naming it.

#include <cstdint>

#include <nlohmann/json_fwd.hpp>

namespace lacq::platform {

struct AnalyticsSettings {
    // Off: the dependency check reports UnavailableDisabled and no event is written.
    bool enabled = true;
    // The event file is rotated before a line would take it past this size (at least 4 KiB).
    int64_t max_file_bytes = 1024 * 1024;
    // How many rotated files are kept ("analytics.jsonl.1" the newest), 1 to 9.
    int rotated_files = 3;

    static AnalyticsSettings from_json(const nlohmann::json& section);
};

}  // namespace lacq::platform
