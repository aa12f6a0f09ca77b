#include "game/shell/PersistentRoot.h"

#include "engine/core/world.h"
#include "game/shell/persistent_singleton.h"
#include "game/shell/catalogue.h"
#include "engine/scene/reflect.h"

namespace lacq::game {

PersistentRoot* PersistentRoot::instance = nullptr;

void PersistentRoot::awake() { become_instance(instance, *this); }

void PersistentRoot::start() {
    PrefStore& prefs = world().prefs();
    if (!prefs.has_key("settingsDone166")) {
        prefs.set_int("settingsDone166", 24179);
        prefs.set_int("playingvalue", 0);
        prefs.set_int("tutorial", 0);
        for (const CatalogueFamily& family : kCatalogueFamilies)
            for (int i = 0; i < family.count; ++i)
                prefs.set_int(lock_key(family.prefix, i), i >= family.first_locked ? 1 : 0);
        start_routine(save_after_first_frame());
    }
    world().keep_alive(object());
}

// Making the store's file and writing it through to the disk takes a few milliseconds the
// first launch's first frame need not wait for: the values are there for every reader at once,
// and a launch cut short before the save simply writes the first-run state again next time.
Routine PersistentRoot::save_after_first_frame() {
    co_await NextFrame{};
    world().prefs().save();
}

void PersistentRoot::on_destroy() { release_instance(instance, *this); }

void PersistentRoot::reflect(scene::Reflector<PersistentRoot>&) {}

}  // namespace lacq::game
