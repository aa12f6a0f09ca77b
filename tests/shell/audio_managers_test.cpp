// The music and sound singletons on real players, real clips and the dummy audio driver.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "engine/audio/audio_player.h"
#include "engine/audio/audio_system.h"
#include "engine/core/world.h"
#include "game/scenes/scenes.h"
#include "game/shell/MusicManager.h"
#include "game/shell/SoundManager.h"
#include "tests/audio/wav_file.h"
#include "tests/support/temp_dir.h"

namespace lacq::game {
namespace {

// Scene 0 carries both singletons, scene 1 a second copy of each. Clip lengths stay off the
// 1/60 s frame grid, so no end falls on a frame boundary.
struct AudioManagersTest : ::testing::Test {
    // Members are destroyed in reverse order: clips first, then the world, then the audio system
    // added to it, and last the directory holding the WAV files. Keep `audio` above `world`, so
    // that the world never outlives one of its systems.
    test::TempDir dir;
    AudioSystem audio;
    World world;
    AudioClipRef song0, song1, song2, click, lock, object;
    std::vector<AudioClipRef> steps;

    AudioClipRef wav(const std::string& name, double seconds) {
        return AudioClip::load(test::write_wav(dir.file(name + ".wav"), seconds));
    }
    // Each player shares an object with its manager, and the accessors below find the players by
    // these object names. The camera clip and the walking footsteps stay unset, which two of the
    // tests rely on.
    void build_managers(World& w) {
        SceneObject& m = w.create("MusicManager");
        m.add<AudioPlayer>();
        MusicManager& music = m.add<MusicManager>();
        music.songs = {song0, song1, song2};
        SceneObject& s = w.create("SoundManager");
        s.add<AudioPlayer>();
        SoundManager& sound = s.add<SoundManager>();
        sound.ButtonSound = click;
        sound.locksound = lock;
        sound.objectsound = object;
        sound.FootSteps = steps;
    }
    void SetUp() override {
        world.add_system(audio);
        song0 = wav("song0", 0.31);
        // Index 1 is the song StopWatchSound plays. At 0.21 s it lasts 12.6 frames, so it is still
        // on after 12 frames and over by the 13th.
        song1 = wav("stopwatch", 0.21);
        song2 = wav("song2", 0.51);
        click = wav("click", 0.11);
        lock = wav("lock", 0.12);
        object = wav("object", 0.13);
        for (int i = 0; i < 4; ++i) steps.push_back(wav("step" + std::to_string(i), 0.05));
        world.register_scene(0, "splash", [this](World& w) { build_managers(w); });
        world.register_scene(1, "later", [this](World& w) {
            build_managers(w);
            w.create("LaterRoot");
        });
        // Loads at once, without a step, so both `instance` pointers are set before a test body
        // begins. No frame has run yet, and the first one is what starts the music.
        world.load_scene_now(0);
    }
    MusicManager& music() { return *MusicManager::instance; }
    SoundManager& sound() { return *SoundManager::instance; }
    Mixer& mixer() { return *audio.device().mixer(); }
    // Looked up by name on every call and dereferenced unchecked, so it works only while an object
    // of that name exists. After a scene load it gives whichever object bears the name then.
    AudioPlayer& music_player() { return *world.find("MusicManager")->get<AudioPlayer>(); }
    AudioPlayer& effects_player() { return *world.find("SoundManager")->get<AudioPlayer>(); }
};

TEST_F(AudioManagersTest, MusicLoopsOnTheCurrentSongAndChangeMusicWraps) {
    // The frame that starts a song leaves its clock at 0. Taking that frame outside the loop keeps
    // the first start out of the restart count.
    world.step();
    int restarts = 0;
    for (int frame = 1; frame < 60; ++frame) {
        world.step();
        ASSERT_TRUE(music_player().is_playing()) << "frame " << frame;
        ASSERT_EQ(music_player().clip(), song0);
        // A clock of exactly 0 marks a restart. The song lasts 18.6 frames, so it is over on the
        // 19th and starts again in that same frame: frames 19, 38 and 57 of the 59 counted here.
        if (music_player().time() == 0) ++restarts;
    }
    EXPECT_EQ(restarts, 3) << "a 0.31 s clip comes round three times in a second";

    // From the last index the next one wraps to 0. Song 0 was already on the player, 2/60 s in
    // since its restart at frame 57, so the clock at 0 is what shows that it was started anew.
    music().currentSong = 2;
    music().changeMusic();
    EXPECT_EQ(music().currentSong, 0);
    EXPECT_EQ(music_player().clip(), song0);
    EXPECT_EQ(music_player().time(), 0);

    music().songs = {song2};
    // Moves the clock off 0; otherwise the check for a restart below would pass even if
    // changeMusic did nothing.
    world.run_frames(10);
    music().changeMusic();  // a single song restarts
    EXPECT_EQ(music().currentSong, 0);
    EXPECT_EQ(music_player().clip(), song2);
    EXPECT_EQ(music_player().time(), 0);
}

TEST_F(AudioManagersTest, StopWatchSoundReturnsToTheCurrentSongWhenItEnds) {
    music().currentSong = 2;
    world.step();
    // The stopwatch song leaves `currentSong` at 2, and that index decides what plays once it
    // ends.
    music().StopWatchSound();
    EXPECT_EQ(music_player().clip(), song1);
    world.run_frames(12);  // 0.2 s
    EXPECT_EQ(music_player().clip(), song1);
    world.run_frames(2);
    EXPECT_EQ(music_player().clip(), song2);
    EXPECT_TRUE(music_player().is_playing());
    EXPECT_EQ(music().currentSong, 2);

    // Puts song 0 on the player without touching `currentSong`, so the clip being played and the
    // index can disagree.
    music().backgroundSound();
    EXPECT_EQ(music_player().clip(), song0);
    EXPECT_EQ(music().currentSong, 2);
}

TEST_F(AudioManagersTest, PauseMusicSilencesBothPlayersUntilResumeStartsTheSongAfresh) {
    world.run_frames(10);
    sound().ButtonSoundClip();
    music().pauseMusic();
    // Half a second is longer than what was left of the 0.31 s song, so the every-frame check has
    // had its chance to start it again and must hold back while paused.
    world.run_frames(30);
    EXPECT_FALSE(music_player().is_playing());
    EXPECT_FALSE(effects_player().is_playing());
    sound().objectclip();
    EXPECT_FALSE(effects_player().is_playing());

    music().resumeMusic();
    world.step();
    EXPECT_TRUE(music_player().is_playing());
    // A clip started before a step reads 1/60 after it, as the effects do in other tests. Reading
    // 0 here means the song was started within the frame, from its beginning.
    EXPECT_EQ(music_player().time(), 0);
}

// In the background the music is paused, so silent, until the game returns, and then goes on
// from where it was. Its clock stands still there, so the every-frame check never finds the
// song ended and plays it again (which would un-pause the mixer's channel); an effect asked
// for there starts on the return.
TEST_F(AudioManagersTest, InTheBackgroundTheMusicIsPausedAndSilentAndGoesOnFromWhereItWas) {
    world.run_frames(10);
    AudioPlayer& songs = music_player();
    // The mixer is asked about this channel directly, because the player still reports
    // `is_playing` while paused and so cannot tell whether anything is heard.
    const int channel = songs.channel();
    ASSERT_FALSE(mixer().paused(channel));
    const double position = songs.time();
    // Ten frames give 9/60, not 10/60, since the first only starts the song.
    ASSERT_NEAR(position, 9.0 / 60, 1e-9);

    world.application().set_paused(true);
    EXPECT_EQ(songs.time(), position) << "the clock stops as the game goes";
    world.run_frames(30);
    sound().ButtonSoundClip();
    world.run_frames(30);  // a second in all: the 0.31 s song would have come round three times
    EXPECT_TRUE(mixer().paused(channel)) << "the music is heard in the background";
    EXPECT_TRUE(songs.is_playing());
    EXPECT_EQ(songs.clip(), song0);
    EXPECT_EQ(songs.time(), position);
    const int effects = effects_player().channel();
    EXPECT_FALSE(mixer().playing(effects)) << "the effect is heard in the background";
    EXPECT_EQ(effects_player().time(), 0);

    world.application().set_paused(false);
    // Returning must not add the second spent away: the position is still 9/60, and the next step
    // makes it 10/60.
    EXPECT_NEAR(songs.time(), position, 1e-9);
    world.step();
    EXPECT_FALSE(mixer().paused(channel));
    EXPECT_TRUE(mixer().playing(channel));
    EXPECT_NEAR(songs.time(), position + 1.0 / 60, 1e-9);
    EXPECT_TRUE(mixer().playing(effects));
    EXPECT_NEAR(effects_player().time(), 1.0 / 60, 1e-9);
}

TEST_F(AudioManagersTest, OfTwoEffectsInOneFrameOnlyTheSecondPlays) {
    world.step();
    // Both effects go through the one effects player, so the second call replaces the clip of the
    // first before a frame has run.
    sound().objectclip();
    sound().lockingclip();
    world.step();
    EXPECT_EQ(effects_player().clip(), lock);
    EXPECT_TRUE(effects_player().is_playing());
    EXPECT_NEAR(effects_player().time(), 1.0 / 60, 1e-9);

    // The lock clip is only 1/60 s into its 0.12 s here, so an unset clip also cuts off the effect
    // before it.
    sound().cameraclip();  // no camera clip set: plays nothing
    EXPECT_FALSE(effects_player().is_playing());
}

TEST_F(AudioManagersTest, FootstepsDrawEveryVariant) {
    std::set<AudioClip*> heard;
    // No step is needed between calls, as the chosen clip is on the player at once. With four
    // equally likely variants, the chance that 200 draws miss one is about 4 in 10^25.
    for (int i = 0; i < 200; ++i) {
        sound().FootStepClip();
        heard.insert(effects_player().clip().get());
    }
    std::set<AudioClip*> all;
    for (auto& s : steps) all.insert(s.get());
    // Equality works both ways: each variant was heard, and nothing outside the list was. Raw
    // pointers are enough, since `steps` keeps the clips alive.
    EXPECT_EQ(heard, all);
    sound().WalkingFootStepClip();  // an empty list plays nothing and does not fail
}

TEST_F(AudioManagersTest, MutedPlayersRunOnSoMutedMusicIsNotRestarted) {
    world.step();
    music_player().set_mute(true);
    effects_player().set_mute(true);
    sound().ButtonSoundClip();
    world.run_frames(6);
    EXPECT_TRUE(effects_player().is_playing());
    // Six frames are 0.1 s, just short of the 0.11 s click. The music reads the same because its
    // clock was at 0 when the effect was asked for; a restart would have put it back to 0.
    EXPECT_NEAR(effects_player().time(), 0.1, 1e-9);
    EXPECT_NEAR(music_player().time(), 0.1, 1e-9);
    effects_player().set_mute(false);
    EXPECT_TRUE(effects_player().is_playing()) << "unmuting lets the rest be heard";
}

TEST_F(AudioManagersTest, SingletonsSurviveASceneLoadWithTheirStateAndCopiesDestroyThemselves) {
    world.run_frames(5);
    MusicManager* first_music = MusicManager::instance;
    SoundManager* first_sound = SoundManager::instance;
    music().currentSong = 2;
    music().changeMusic();  // to song 0, from its start
    // build_managers sets neither mute nor volume, so finding both after the load shows that the
    // first player was kept, not replaced by a copy set up alike.
    music_player().set_mute(true);
    music_player().set_volume(0.5f);
    sound().lockingclip();
    world.run_frames(3);

    // Only requests the load; the step carries it out. That step also advances the clips: the song
    // goes from 3/60 to 4/60, and the lock clip, 7.2 frames long, is still playing.
    world.load_scene(1);
    world.step();
    // Proves that the scene's builder ran, and so that second copies were made. Without it the
    // counts of one below could pass with no copy ever created.
    ASSERT_NE(world.find("LaterRoot"), nullptr);
    EXPECT_EQ(MusicManager::instance, first_music);
    EXPECT_EQ(SoundManager::instance, first_sound);
    EXPECT_EQ(world.find_objects_of_type<MusicManager>().size(), 1u);
    EXPECT_EQ(world.find_objects_of_type<SoundManager>().size(), 1u);
    // Two players in all means the copies' whole objects went, not just their manager components.
    EXPECT_EQ(world.find_objects_of_type<AudioPlayer>().size(), 2u);
    EXPECT_EQ(world.find("MusicManager")->scene_index(), SceneObject::kPersistent);
    EXPECT_EQ(world.find("SoundManager")->scene_index(), SceneObject::kPersistent);

    EXPECT_EQ(music().currentSong, 0);
    EXPECT_TRUE(music_player().mute());
    EXPECT_EQ(music_player().volume(), 0.5f);
    EXPECT_NEAR(music_player().time(), 4.0 / 60, 1e-9) << "the music ran on through the load";
    EXPECT_EQ(effects_player().clip(), lock);
    EXPECT_TRUE(effects_player().is_playing());
}

TEST_F(AudioManagersTest, InstancesAreClearedWhenTheirObjectsGo) {
    world.destroy_immediate(*world.find("MusicManager"));
    world.destroy_immediate(*world.find("SoundManager"));
    // The pointers are static and outlast each test's world, so one left set would dangle into the
    // next test.
    EXPECT_EQ(MusicManager::instance, nullptr);
    EXPECT_EQ(SoundManager::instance, nullptr);
}

// The real splash scene with the build's own sounds.
TEST(SplashSceneAudio, MusicPlaysTheBackgroundSongThroughoutAndSoundManagerOutlivesTheScene) {
    if (!std::filesystem::exists(LACQ_BUILD_ASSETS "/sounds/music_background.ogg"))
        GTEST_SKIP() << "the build's sounds are not made yet (build the 'sounds' target)";
    AudioSystem audio;
    World world;
    world.add_system(audio);
    world.application().set_assets_path(LACQ_SOURCE_ASSETS);
    world.application().set_sounds_path(LACQ_BUILD_ASSETS "/sounds");
    register_scenes(world);
    world.load_scene_now(kSplashScene);
    ASSERT_NE(MusicManager::instance, nullptr);
    MusicManager& music = *MusicManager::instance;
    ASSERT_EQ(music.songs.size(), 2u);
    EXPECT_EQ(music.songs[0]->name(), "music_background");
    EXPECT_EQ(music.songs[1]->name(), "music_stopwatch");
    // The loop below runs 120 frames, or 2 s. A longer song cannot end within it, so the loop sees
    // one unbroken play with no restart.
    ASSERT_GT(music.songs[0]->duration(), 2.0);
    AudioPlayer& player = *world.find("MusicManager")->get<AudioPlayer>();
    for (int frame = 0; frame < 120; ++frame) {
        world.step();
        ASSERT_TRUE(player.is_playing()) << "frame " << frame;
        ASSERT_EQ(player.clip(), music.songs[0]) << "frame " << frame;
    }

    SoundManager* sound = SoundManager::instance;
    ASSERT_NE(sound, nullptr);
    EXPECT_FALSE(sound->ButtonSound->empty());
    AudioPlayer& effects = *world.find("SoundManager")->get<AudioPlayer>();
    // The mute is also a mark to look for after the load: it shows that the same player, with its
    // state, came through.
    effects.set_mute(true);
    sound->ButtonSoundClip();
    world.load_scene(kPreLoadingScene);
    world.step();
    EXPECT_EQ(world.scene_index(), kPreLoadingScene);
    EXPECT_EQ(SoundManager::instance, sound);
    EXPECT_TRUE(effects.mute());
    EXPECT_EQ(effects.clip(), sound->ButtonSound);
    EXPECT_TRUE(player.is_playing());
}

}  // namespace
}  // namespace lacq::game
