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
        prefs.save();
    }
    world().keep_alive(object());
}

void PersistentRoot::on_destroy() { release_instance(instance, *this); }

void PersistentRoot::reflect(scene::Reflector<PersistentRoot>&) {}

}  // namespace lacq::game
