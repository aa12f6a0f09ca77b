#include "engine/automation/prefs_json.h"

namespace lacq::automation {

nlohmann::json prefs_to_json(const PrefStore& prefs) {
    nlohmann::json out = nlohmann::json::object();
    for (const auto& [key, value] : prefs.values()) {
        if (auto* i = std::get_if<int32_t>(&value)) out[key] = {{"type", "int"}, {"value", *i}};
        else if (auto* f = std::get_if<float>(&value)) out[key] = {{"type", "float"}, {"value", *f}};
        else out[key] = {{"type", "string"}, {"value", std::get<std::string>(value)}};
    }
    return out;
}

}  // namespace lacq::automation
