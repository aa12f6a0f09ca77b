#include "game/makeover/lock_badges.h"

#include "engine/prefs/pref_store.h"
#include "game/shell/catalogue.h"

namespace lacq::game {

void refresh_lock_badges(const PrefStore& prefs, const char* prefix, const ObjectList& badges,
                         bool tutorial_hides_first_two) {
    for (size_t i = 0; i < badges.size(); ++i) {
        int value = prefs.get_int(lock_key(prefix, static_cast<int>(i)));
        if (value == 0) {
            show(badges[i], false);
        } else if (value == 1) {
            if (tutorial_hides_first_two) {
                // The tutorial's hand must stay pickable: its first two tones never show a lock.
                for (size_t k = 0; k < 2 && k < badges.size(); ++k) show(badges[k], false);
            } else {
                show(badges[i], true);
            }
        }
    }
}

bool badge_shown(const ObjectList& badges, int index) {
    if (index < 0 || static_cast<size_t>(index) >= badges.size()) return false;
    const SceneObject* badge = badges[static_cast<size_t>(index)];
    return badge && badge->active_self();
}

void show(SceneObject* object, bool shown) {
    if (object) object->set_active(shown);
}

void show_all(const ObjectList& list, bool shown) {
    for (const Ref<SceneObject>& o : list) show(o, shown);
}

}  // namespace lacq::game
