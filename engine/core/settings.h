#pragma once
// The values that are settings rather than constants of the game: link tables, ad unit and
// placement ids, how the local services behave, the gallery's folder. One JSON document, one
// top-level object per area ("links", "ads", "consent", "remote_config", "analytics",
// "gallery"); a key is named by its path with dots, "links.privacy_policy".
//
// The defaults ship in assets/settings.json and are also the schema: a settings file given with
// --settings overrides the keys it names, and every key it names must exist in the defaults
// with a value of the same JSON type. An integer is accepted where the default is a float. A
// list replaces the default list whole; its entries must be plain values of the type of the
// default's entries. An object is merged key by key. docs/settings.md lists every key.
//
// The app's host owns the settings and provides them to the world:
// world.service<Settings>().

#include <optional>
#include <set>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace lacq {

class Settings {
public:
    struct Loaded;
    // The defaults from `defaults_file`, then the overrides of `overrides_file` (unless empty)
    // merged over them. The error names the file and the key: "FILE: unknown key 'links.x'".
    [[nodiscard]] static Loaded load(const std::string& defaults_file, const std::string& overrides_file = {});
    // Settings whose defaults (and schema) are `defaults`, for tests and tools.
    explicit Settings(nlohmann::json defaults);
    Settings() : Settings(nlohmann::json::object()) {}

    // Merges `overrides` over the current values after checking them against the defaults.
    // Returns the fault without a file name ("unknown key 'links.x'"), or empty; on a fault
    // nothing is changed.
    std::string merge(const nlohmann::json& overrides);
    // Reads and merges a file; the fault starts with the file's name.
    std::string merge_file(const std::string& path);

    // Typed reads by dotted key. A key that is missing or of another type is a fault of the code
    // (the defaults name every key): it logs an error once and reads as empty, 0 or false.
    std::string string(std::string_view key) const;
    int integer(std::string_view key) const;
    double number(std::string_view key) const;  // integers read as numbers too
    bool boolean(std::string_view key) const;
    // Any value, e.g. a link table; null if missing.
    const nlohmann::json& json(std::string_view key) const;
    bool has(std::string_view key) const { return find(key) != nullptr; }

    // The merged document and the defaults it was checked against.
    const nlohmann::json& document() const { return m_values; }
    const nlohmann::json& defaults() const { return m_defaults; }

private:
    const nlohmann::json* find(std::string_view key) const;
    const nlohmann::json* typed(std::string_view key, bool (*is)(const nlohmann::json&), const char* what) const;

    nlohmann::json m_defaults;
    nlohmann::json m_values;
    mutable std::set<std::string, std::less<>> m_reported;  // faulty reads logged once
};

struct Settings::Loaded {
    std::optional<Settings> settings;
    std::string error;                // set when settings is empty
    bool defaults_at_fault = false;   // the shipped defaults, not the given file, are broken
    explicit operator bool() const { return settings.has_value(); }
};

}  // namespace lacq
