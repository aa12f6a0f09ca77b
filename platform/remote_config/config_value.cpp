/*
 * Turns configuration values into text and numeric text back into doubles, and reads a JSON object
 * into a map of such texts. Registered defaults enter through config_text() and remote members
 * through parse_config_document(); both send doubles through config_text_of_double(), so the same
 * double has the same text whichever way it came. config_double() goes the other way, with a
 * strict syntax check before the stream conversion.
 */
#include "platform/remote_config/config_value.h"

#include <cmath>
#include <cstdlib>
#include <locale>
#include <sstream>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace lacq::platform {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// JSON's number syntax, with an optional leading '+' as well: what a person typing a number
// into a config console writes. strtod alone would also take "nan", "inf" and hexadecimal.
bool is_decimal_number(const std::string& s) {
    size_t i = 0, n = s.size();
    if (i < n && (s[i] == '-' || s[i] == '+')) ++i;
    size_t digits = 0;
    while (i < n && is_digit(s[i])) ++i, ++digits;
    if (i < n && s[i] == '.') {
        ++i;
        while (i < n && is_digit(s[i])) ++i, ++digits;
    }
    // Digits on either side of the point are enough: "5." and ".5" pass, while ".", "-" and an
    // empty text stop here.
    if (digits == 0) return false;
    if (i < n && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < n && (s[i] == '-' || s[i] == '+')) ++i;
        size_t exp_digits = 0;
        while (i < n && is_digit(s[i])) ++i, ++exp_digits;
        // An exponent mark needs digits after it, so "1e" and "1e+" are refused.
        if (exp_digits == 0) return false;
    }
    // Anything left over, such as a trailing space or the "x10" of "0x10", means the text as a
    // whole is not a number.
    return i == n;
}

const char* json_type_name(const nlohmann::json& v) {
    switch (v.type()) {
    case nlohmann::json::value_t::null: return "null";
    case nlohmann::json::value_t::object: return "an object";
    case nlohmann::json::value_t::array: return "an array";
    case nlohmann::json::value_t::binary: return "binary";
    default: return "a plain value";
    }
}

}  // namespace

std::string config_text_of_double(double value) {
    // fmt's default for a double is the shortest text that reads back to the same value.
    return fmt::format("{}", value);
}

std::string config_text(const ConfigDefault& value) {
    struct Visitor {
        std::string operator()(bool b) const { return b ? "true" : "false"; }
        std::string operator()(int32_t i) const { return std::to_string(i); }
        std::string operator()(double d) const { return config_text_of_double(d); }
        std::string operator()(const std::string& s) const { return s; }
    };
    return std::visit(Visitor{}, value);
}

double config_double(const std::string& text) {
    if (!is_decimal_number(text)) return 0.0;
    // The classic locale, so a decimal comma in the user's locale cannot change the answer.
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    double value = 0.0;
    in >> value;
    // "1e999" passes the syntax check but does not fit a double; the stream then reports failure
    // and the result is 0.
    if (in.fail() || !std::isfinite(value)) return 0.0;
    return value;
}

bool parse_config_document(const std::string& text, ConfigValues* out, std::string* why) {
    nlohmann::json doc = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (doc.is_discarded()) {
        *why = "the document is not valid JSON";
        return false;
    }
    if (!doc.is_object()) {
        *why = doc.is_array() ? "the document is an array, not an object" : "the document is not a JSON object";
        return false;
    }
    // Collected apart from *out, so a refusal halfway through leaves the caller's map as it was.
    ConfigValues values;
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        const nlohmann::json& v = it.value();
        if (v.is_boolean()) {
            values[it.key()] = v.get<bool>() ? "true" : "false";
        } else if (v.is_number_unsigned()) {
            // Tested before the signed case because is_number_integer() is also true for unsigned
            // values: 18446744073709551615 read as int64_t would come out as -1.
            values[it.key()] = std::to_string(v.get<uint64_t>());
        } else if (v.is_number_integer()) {
            values[it.key()] = std::to_string(v.get<int64_t>());
        } else if (v.is_number_float()) {
            values[it.key()] = config_text_of_double(v.get<double>());
        } else if (v.is_string()) {
            values[it.key()] = v.get<std::string>();
        } else {
            *why = fmt::format("the value of '{}' is {}, not a text, number or boolean", it.key(), json_type_name(v));
            return false;
        }
    }
    *out = std::move(values);
    return true;
}

}  // namespace lacq::platform
