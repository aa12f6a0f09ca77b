#pragma once
// The lock badges of one catalogue family, refreshed from the saved lock keys: badge i belongs
// to the key of the family's prefix with i appended ("bg3"). A key of 0 hides the badge, 1
// shows it, any other value leaves it as it is. The list's length decides how many keys are
// read; a key never written reads 0, so its badge is hidden.

#include <vector>

#include "engine/core/ref.h"
#include "engine/core/scene_object.h"

namespace lacq {
class PrefStore;
}

namespace lacq::game {

using ObjectList = std::vector<Ref<SceneObject>>;

// While `tutorial_hides_first_two` is set, a locked key does not show its badge but hides
// badges 0 and 1 instead (the skin tones' rule while the tutorial runs).
void refresh_lock_badges(const PrefStore& prefs, const char* prefix, const ObjectList& badges,
                         bool tutorial_hides_first_two = false);

// A badge counts as shown when it is set active itself, whether or not its panel is open.
bool badge_shown(const ObjectList& badges, int index);

// What a tap on a locked item shows besides its sound: its badge swells and wobbles once
// (kLockPulseSeconds, game time), starting again if tapped while it pulses, and is left exactly
// as it was. Nothing happens for a badge that is missing or hidden.
inline constexpr float kLockPulseSeconds = 0.4f;
void pulse_lock_badge(const ObjectList& badges, int index);

// Null-safe show and hide of one object and of every element of a list.
void show(SceneObject* object, bool shown);
void show_all(const ObjectList& list, bool shown);

}  // namespace lacq::game
