#pragma once
// The game's own scene files, loaded into a world as the game loads them, on the virtual clock
// with real audio players (SDL's dummy driver) and a real preference file. No ad manager is
// live, so each call the shell makes on it is the one log line the ad seam leaves, which is
// how these tests see the calls. No window: widgets are pressed through their buttons, which
// runs the scene's bindings exactly as a tap does, and sprites are checked by name.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_player.h"
#include "engine/audio/audio_system.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/prefs/pref_store.h"
#include "engine/scene/scene_file.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/scenes/scenes.h"
#include "game/scenes/types.h"
#include "tests/support/temp_dir.h"

namespace lacq::game::test_flow {

class FlowTest : public ::testing::Test {
protected:
    FlowTest() {
        world.add_system(audio);
        world.set_prefs(std::make_unique<PrefStore>(prefs_path()));
        clear_ads();
        register_types();
        scene::AssetFolders folders{LACQ_SOURCE_ASSETS, std::string(LACQ_BUILD_ASSETS) + "/sounds"};
        for (auto& e : scene::register_scene_files(world, folders)) ADD_FAILURE() << e.line();
    }

    std::string prefs_path() const { return dir.file("prefs.db"); }

    // What a fresh launch of the store file reads back: only what was saved.
    int32_t saved_int(const std::string& key) const { return PrefStore(prefs_path()).get_int(key); }
    bool saved_has(const std::string& key) const { return PrefStore(prefs_path()).has_key(key); }

    void start_at(int scene) {
        world.load_scene_now(scene);
        world.step();
    }
    // Runs frames until `seconds` more of game time have passed.
    void run_for(double seconds) {
        double until = world.time().time() + seconds;
        while (world.time().time() < until - 1e-9) world.step();
    }
    // From the splash through consent, pre-loading and on to the menu, as a player gets there.
    void reach_menu() {
        start_at(0);
        press("consentGiven");
        run_for(10.2);
        run_for(1.2);
        ASSERT_EQ(world.scene_index(), 2);
        clear_ads();
    }

    SceneObject& object(const std::string& path) {
        SceneObject* o = world.find_path(path);
        if (!o) throw std::runtime_error("no object at " + path);
        return *o;
    }
    bool active(const std::string& path) { return object(path).active_in_hierarchy(); }
    std::string sprite_of(const std::string& path) { return object(path).get<ui::Image>()->sprite.name; }
    std::string text_of(const std::string& path) { return object(path).get<ui::Text>()->text(); }
    // A tap on the widget: its bindings run in order. Only a widget a player can see is pressed.
    void press(const std::string& path) {
        SceneObject& o = object(path);
        ASSERT_TRUE(o.active_in_hierarchy()) << path << " is not on screen";
        o.get<ui::Button>()->click();
    }
    // The ad manager's operations the game called since the last clear_ads, in order (the
    // line each call through the game's ad seam leaves, whether or not a manager took it).
    std::vector<std::string> ad_calls() const {
        std::vector<std::string> out;
        const std::string head = "ads: ", tail = " with no ad manager live";
        for (const std::string& line : Log::lines_since(m_ads_from)) {
            if (line.rfind(head, 0) != 0) continue;
            std::string call = line.substr(head.size());
            while (!call.empty() && (call.back() == '\n' || call.back() == '\r')) call.pop_back();
            if (call.size() > tail.size() && call.compare(call.size() - tail.size(), tail.size(), tail) == 0)
                call.resize(call.size() - tail.size());
            if (call.find(' ') == std::string::npos) out.push_back(call);
        }
        return out;
    }
    void clear_ads() { m_ads_from = Log::line_count(); }
    int count(const std::string& call) const {
        int n = 0;
        for (const std::string& c : ad_calls()) n += c == call;
        return n;
    }

    AudioPlayer& music() { return *world.find("MusicManager")->get<AudioPlayer>(); }
    AudioPlayer& effects() { return *world.find("SoundManager")->get<AudioPlayer>(); }

    test::TempDir dir;
    AudioSystem audio;
    World world;

private:
    size_t m_ads_from = 0;
};

}  // namespace lacq::game::test_flow
