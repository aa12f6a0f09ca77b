#pragma once
// Preferences as JSON, in the form the command line and the automation driver print:
//   {"playingvalue":{"type":"int","value":0},"Interstitial_Call_After":{"type":"float","value":0.0}}

#include <nlohmann/json.hpp>

#include "engine/prefs/pref_store.h"

namespace lacq::app {

nlohmann::json prefs_to_json(const PrefStore& prefs);

}  // namespace lacq::app
