// The app's life as a player lives it, on the game's own host and its splash scene: going to
// the background silences the music and saves, coming back carries on from where it was, and
// closing the window quits.
#include <gtest/gtest.h>

#include <SDL.h>

#include <memory>

#include "app/host.h"
#include "engine/audio/audio_player.h"
#include "engine/core/world.h"
#include "engine/prefs/pref_store.h"
#include "game/scenes/scenes.h"
#include "tests/support/temp_dir.h"

namespace lacq::app {
namespace {

TEST(LifecycleTest, BackgroundPausesAndSavesForegroundResumesAndClosingTheWindowQuits) {
    test::TempDir data;
    HostOptions options;
    options.headless = true;
    options.data_dir = data.path().string();
    Host::Created created = Host::create(options);
    ASSERT_TRUE(created) << created.error;
    World& world = created.host->world();
    game::register_scenes(world);
    world.load_scene_now(0);
    world.run_frames(30);

    AudioPlayer* music = world.find("MusicManager")->get<AudioPlayer>();
    ASSERT_TRUE(music && music->is_playing());
    world.prefs().set_int("lifecycle_probe", 7);  // written, not yet saved

    Application& app = world.application();
    app.set_paused(true);
    world.run_frames(60);
    Mixer& mixer = *AudioDevice::current()->mixer();
    EXPECT_TRUE(mixer.paused(music->channel())) << "the music is heard in the background";
    {
        // What the store holds on disk now is what a process killed in the background keeps.
        PrefStore on_disk(data.file("prefs.db"));
        EXPECT_EQ(on_disk.get_int("lifecycle_probe"), 7);
    }
    double at = music->time();
    app.set_paused(false);
    world.run_frames(1);
    EXPECT_FALSE(mixer.paused(music->channel()));
    EXPECT_TRUE(music->is_playing());
    EXPECT_NEAR(music->time(), at + 1.0 / 60, 1.0 / 30) << "the music goes on from where it was";

    // Closing the window is a quit, which the game's loop follows with a save.
    SDL_Event close{};
    close.type = SDL_QUIT;
    SDL_PushEvent(&close);
    world.step();
    EXPECT_TRUE(app.quit_requested());
}

}  // namespace
}  // namespace lacq::app
