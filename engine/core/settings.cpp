/*
 * Builds one settings document from a defaults file and an optional overrides file, then answers
 * typed reads by dotted key. Loading parses each file, checks the overrides against the defaults
 * as a schema, and merges them into a copy that replaces the current values only if the whole
 * merge succeeds. Faults travel up as text, empty meaning success, and gain the file's name on the
 * way. Reads walk the merged document, and a faulty one logs an error and yields an empty value
 * instead of failing.
 */
#include "engine/core/settings.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "engine/core/json_text.h"
#include "engine/core/log.h"

namespace lacq {
namespace {

using nlohmann::json;

// Null counts as plain too.
bool is_plain(const json& v) { return !v.is_object() && !v.is_array(); }

// What a value of the default's type is called in an error.
const char* expected(const json& schema) {
    switch (schema.type()) {
    case json::value_t::string: return "a string";
    case json::value_t::boolean: return "true or false";
    case json::value_t::number_integer:
    case json::value_t::number_unsigned: return "an integer";
    case json::value_t::number_float: return "a number";
    case json::value_t::array: return "a list";
    case json::value_t::object: return "an object";
    default: return "a plain value";
    }
}

// An integer default refuses 2.0, while a float default takes both 2 and 2.5. A null default falls
// to the last case and takes any plain value.
bool same_type(const json& schema, const json& value) {
    switch (schema.type()) {
    case json::value_t::string: return value.is_string();
    case json::value_t::boolean: return value.is_boolean();
    case json::value_t::number_integer:
    case json::value_t::number_unsigned: return value.is_number_integer();
    case json::value_t::number_float: return value.is_number();
    case json::value_t::array: return value.is_array();
    case json::value_t::object: return value.is_object();
    default: return is_plain(value);
    }
}

// The value as the error shows it: its JSON text, cut short.
std::string shown(const json& value) {
    std::string text = value.dump();
    // 37 characters and three dots keep the text within 40.
    if (text.size() > 40) text = text.substr(0, 37) + "...";
    return text;
}

std::string wrong_type(const std::string& key, const json& schema, const json& value) {
    // An empty key stands for the document itself, which has no name to show.
    if (key.empty()) return std::string("the settings must be a JSON object, not ") + shown(value);
    return "'" + key + "' must be " + expected(schema) + ", not " + shown(value);
}

// A value as stored: an integer given where the default is a float becomes a float, so every
// key keeps its default's type.
json stored(const json& schema, const json& value) {
    // With a default of 1.5, a given 3 is kept as 3.0.
    if (schema.is_number_float() && value.is_number_integer()) return json(value.get<double>());
    return value;
}

// Checks `value` against `schema` (the default at `key`) and merges it into `into`. Returns the
// first fault, in key order, or empty.
std::string merge_into(const json& schema, const json& value, const std::string& key, json& into) {
    // Calls itself for each key of an object, with the matching nodes of the schema and the
    // target. Keys merged before a fault stay written in `into`, so the caller must pass a copy it
    // can throw away.
    if (!same_type(schema, value)) return wrong_type(key, schema, value);
    if (schema.is_object()) {
        for (auto& [name, child] : value.items()) {
            std::string child_key = key.empty() ? name : key + "." + name;
            auto it = schema.find(name);
            if (it == schema.end()) return "unknown key '" + child_key + "'";
            // `into` starts out with the schema's keys, so into[name] is the current value, and
            // keys the overrides don't name keep theirs.
            if (std::string fault = merge_into(*it, child, child_key, into[name]); !fault.empty()) return fault;
        }
        return {};
    }
    if (schema.is_array()) {
        // Built apart and moved in whole, so entries are never mixed with the old list by
        // position. The first default entry sets the type for all; an empty default list accepts
        // any plain entries.
        json list = json::array();
        for (size_t i = 0; i < value.size(); ++i) {
            std::string item_key = key + "[" + std::to_string(i) + "]";
            const json& item = value[i];
            if (!schema.empty() && !same_type(schema[0], item)) return wrong_type(item_key, schema[0], item);
            // Still needed after the type check: if the default's entries were objects, an object
            // would pass that check and be refused here.
            if (!is_plain(item)) return "'" + item_key + "' must be a plain value, not " + shown(item);
            list.push_back(schema.empty() ? item : stored(schema[0], item));
        }
        into = std::move(list);
        return {};
    }
    into = stored(schema, value);
    return {};
}

// The document in `path`, or the fault starting with the file's name.
std::optional<json> read_document(const std::string& path, std::string* fault) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        *fault = "cannot open the settings file '" + path + "': " + std::strerror(errno);
        return std::nullopt;
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    std::optional<json> doc = parse_json_text(buffer.str(), fault);
    if (!doc) *fault = path + ": " + *fault;
    return doc;
}

}  // namespace

// m_values copies the member, not the parameter, which has been moved from by then; this relies on
// m_defaults being declared first.
Settings::Settings(nlohmann::json defaults) : m_defaults(std::move(defaults)), m_values(m_defaults) {}

Settings::Loaded Settings::load(const std::string& defaults_file, const std::string& overrides_file) {
    Loaded loaded;
    std::optional<nlohmann::json> defaults = read_document(defaults_file, &loaded.error);
    if (defaults && !defaults->is_object()) loaded.error = defaults_file + ": " + wrong_type({}, nlohmann::json::object(), *defaults);
    // A failed read always leaves a non-empty error, at least the file's name and a colon, so past
    // this check `defaults` holds an object and can be dereferenced.
    if (!loaded.error.empty()) {
        loaded.defaults_at_fault = true;
        return loaded;
    }
    Settings settings(std::move(*defaults));
    if (!overrides_file.empty()) {
        loaded.error = settings.merge_file(overrides_file);
        if (!loaded.error.empty()) return loaded;
    }
    loaded.settings = std::move(settings);
    return loaded;
}

std::string Settings::merge(const nlohmann::json& overrides) {
    nlohmann::json merged = m_values;
    // Checked against the defaults rather than the current values, so repeated merges are all held
    // to the same schema.
    std::string fault = merge_into(m_defaults, overrides, {}, merged);
    if (fault.empty()) m_values = std::move(merged);
    return fault;
}

std::string Settings::merge_file(const std::string& path) {
    std::string fault;
    std::optional<nlohmann::json> overrides = read_document(path, &fault);
    if (!overrides) return fault;
    fault = merge(*overrides);
    return fault.empty() ? fault : path + ": " + fault;
}

// For "links.privacy_policy" the first pass steps into "links" and the second, finding no dot,
// takes the rest and ends the loop. An empty key gives the whole document, and a key leading into
// a list or plain value gives null. The pointer is into m_values, so it must not be kept across a
// merge.
const nlohmann::json* Settings::find(std::string_view key) const {
    const nlohmann::json* at = &m_values;
    while (!key.empty()) {
        size_t dot = key.find('.');
        std::string_view name = key.substr(0, dot);
        if (!at->is_object()) return nullptr;
        auto it = at->find(name);
        if (it == at->end()) return nullptr;
        at = &*it;
        key = dot == std::string_view::npos ? std::string_view{} : key.substr(dot + 1);
    }
    return at;
}

const nlohmann::json* Settings::typed(std::string_view key, bool (*is)(const nlohmann::json&), const char* what) const {
    const nlohmann::json* value = find(key);
    if (value && is(*value)) return value;
    // Reports are remembered by key alone: after one faulty read of a key, later ones stay quiet
    // even if they ask for another type.
    if (m_reported.insert(std::string(key)).second) {
        if (value) log_error("settings: '{}' is read as {} but holds {}", key, what, shown(*value));
        else log_error("settings: no key '{}' (every key needs a default in assets/settings.json)", key);
    }
    return nullptr;
}

std::string Settings::string(std::string_view key) const {
    const nlohmann::json* v = typed(key, [](const nlohmann::json& j) { return j.is_string(); }, "a string");
    return v ? v->get<std::string>() : std::string();
}

int Settings::integer(std::string_view key) const {
    const nlohmann::json* v = typed(key, [](const nlohmann::json& j) { return j.is_number_integer(); }, "an integer");
    return v ? v->get<int>() : 0;
}

double Settings::number(std::string_view key) const {
    const nlohmann::json* v = typed(key, [](const nlohmann::json& j) { return j.is_number(); }, "a number");
    return v ? v->get<double>() : 0.0;
}

bool Settings::boolean(std::string_view key) const {
    const nlohmann::json* v = typed(key, [](const nlohmann::json& j) { return j.is_boolean(); }, "true or false");
    return v ? v->get<bool>() : false;
}

const nlohmann::json& Settings::json(std::string_view key) const {
    // Static, so the reference returned for a missing key stays valid after the call.
    static const nlohmann::json null;
    const nlohmann::json* v = typed(key, [](const nlohmann::json&) { return true; }, "any value");
    return v ? *v : null;
}

}  // namespace lacq
