#pragma once
// What the makeover suites share: the game's host with the game's scenes registered, and
// lookups into the loaded scene by path (inactive objects included), the sound last started
// and operations called by name as a widget's binding calls them.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/audio_player.h"
#include "engine/core/type_registry.h"
#include "engine/prefs/pref_store.h"
#include "game/scenes/scenes.h"
#include "game/shell/catalogue.h"
#include "tests/support/host_fixture.h"

namespace lacq::test {

class MakeoverSceneTest : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        game::register_scenes(*world);
    }

    // The saved state of a first run (every lock key as a fresh install has it, no makeover
    // played) with the tutorial flag given; a test changes keys after it.
    void first_run_state(int tutorial) {
        PrefStore& prefs = world->prefs();
        prefs.set_int("settingsDone166", 24179);
        prefs.set_int("playingvalue", 0);
        prefs.set_int("tutorial", tutorial);
        for (const game::CatalogueFamily& f : game::kCatalogueFamilies)
            for (int i = 0; i < f.count; ++i) prefs.set_int(game::lock_key(f.prefix, i), i >= f.first_locked ? 1 : 0);
    }

    SceneObject& at(const std::string& path) {
        SceneObject* o = world->find_path(path);
        if (!o) ADD_FAILURE() << "no object '" << path << "'";
        return o ? *o : world->create("missing");
    }
    bool shown(const std::string& path) { return at(path).active_self(); }
    // The indices of the shown elements of "<prefix>0" ... "<prefix><n-1>".
    std::vector<int> shown_of(const std::string& prefix, int n) {
        std::vector<int> out;
        for (int i = 0; i < n; ++i)
            if (shown(prefix + std::to_string(i))) out.push_back(i);
        return out;
    }
    AudioPlayer& player(const char* name) { return *at(name).get<AudioPlayer>(); }
    // The sound effect last started: of two in one handler only the second is heard.
    std::string effect() {
        const AudioClipRef& clip = player("SoundManager").clip();
        return clip ? clip->name() : "";
    }
    // An operation by name with its argument, as a widget's binding calls it.
    static void call(Component& c, const char* op, int arg = 0) {
        const OpInfo* info = TypeRegistry::global().of(c)->op(op);
        ASSERT_NE(info, nullptr) << op;
        info->call(c, arg);
    }
    void wait(double seconds) { world->run_frames(static_cast<int>(seconds * 60 + 0.5)); }
};

}  // namespace lacq::test
