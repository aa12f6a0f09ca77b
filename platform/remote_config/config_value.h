#pragma once
// How the remote configuration turns values into text and text into numbers. Every value is
// kept as its text form: a boolean as "true" or "false", a number in its shortest text that
// reads back to the same double ("20", "0.1", "1e+21"), a text as itself. A value reads as a
// double only when its whole text is a decimal number (sign, digits, fraction, exponent);
// anything else, "NAN", "inf", "0x10" and " 1" included, reads 0.

#include <cstdint>
#include <map>
#include <string>
#include <variant>

#include <nlohmann/json_fwd.hpp>

namespace lacq::platform {

// A default registered by the game: a boxed 32-bit integer, boolean, double or text.
using ConfigDefault = std::variant<bool, int32_t, double, std::string>;

// Key to text form; ordered, so comparisons and the state file are stable.
using ConfigValues = std::map<std::string, std::string>;

std::string config_text(const ConfigDefault& value);
std::string config_text_of_double(double value);
double config_double(const std::string& text);

// The values of a remote document: a JSON object whose members are strings, numbers or
// booleans. Returns false with `why` (one short phrase for the log) when the text does not
// parse or is not such an object.
bool parse_config_document(const std::string& text, ConfigValues* out, std::string* why);

}  // namespace lacq::platform
