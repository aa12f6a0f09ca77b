#pragma once
// Preferences as JSON, in the one form both `--print-prefs` and the driver's `prefs` answer use:
//   {"playingvalue":{"type":"int","value":0},"Interstitial_Call_After":{"type":"float","value":0.0}}

#include <nlohmann/json.hpp>

#include "engine/prefs/pref_store.h"

namespace lacq::automation {

nlohmann::json prefs_to_json(const PrefStore& prefs);

}  // namespace lacq::automation
