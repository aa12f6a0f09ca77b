#pragma once
// Preferences as JSON, in the one form both `--print-prefs` and the driver's `prefs` answer use:
//   {"playingvalue":{"type":"int","value":0},"Interstitial_Call_After":{"type":"float","value":0.0}}
// A key or text that is not UTF-8 (a store written by something else) is shown with each byte
// that breaks it as the four characters \xHH, so it can always be printed.

#include <nlohmann/json.hpp>
#include <string>

#include "engine/prefs/pref_store.h"

namespace lacq::automation {

nlohmann::json prefs_to_json(const PrefStore& prefs);

// The same as one line of JSON text.
std::string prefs_text(const PrefStore& prefs);

// `text` with every byte that is not part of a well-formed UTF-8 sequence written as \xHH.
std::string printable_utf8(const std::string& text);

}  // namespace lacq::automation
