// Clips decoded from real files and players keeping time on the world's clock, with SDL's
// dummy driver behind the mixer.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <set>
#include <string>

#include "engine/audio/audio_player.h"
#include "engine/audio/audio_system.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "tests/audio/wav_file.h"
#include "tests/support/temp_dir.h"

namespace lacq {
namespace {

// New log lines that contain `needle`, since `first`.
int lines_with(size_t first, const std::string& needle) {
    // Counts lines, not occurrences: a line that holds the needle twice adds one.
    int n = 0;
    for (const std::string& line : Log::lines_since(first))
        if (line.find(needle) != std::string::npos) ++n;
    return n;
}

// Each test gets a fresh fixture. Members are destroyed in reverse order: the world with its
// players goes first, then the audio system, then the folder with the sound files.
struct AudioTest : ::testing::Test {
    test::TempDir dir;
    AudioSystem audio;  // declared before the world, so it outlives it
    World world;
    // Borrowed: the component belongs to the object created in the world, and the fixture does not
    // delete it.
    AudioPlayer* player = nullptr;

    void SetUp() override {
        world.add_system(audio);
        player = &world.create("Speaker").add<AudioPlayer>();
    }
    // The name becomes both the file's name and the clip's, without the extension. Two clips in
    // one test need different names, or the second overwrites the first one's file.
    AudioClipRef clip(double seconds, const std::string& name = "tone") {
        return AudioClip::load(test::write_wav(dir.file(name + ".wav"), seconds));
    }
    double now() { return world.time().real_time(); }
    // Dereferences the mixer, so it needs a device that opened. The test without a device
    // therefore does not use this fixture.
    Mixer& mixer() { return *audio.device().mixer(); }
};

TEST_F(AudioTest, ClipDurationComesFromTheDecodedSamples) {
    AudioClipRef c = clip(0.31, "button");
    ASSERT_FALSE(c->empty());
    EXPECT_EQ(c->name(), "button");
    // The tolerance of 0.1 ms is about four frames at 44.1 kHz, room for a length rounded to whole
    // samples.
    EXPECT_NEAR(c->duration(), 0.31, 1e-4);
    EXPECT_NEAR(clip(2.5, "long")->duration(), 2.5, 1e-4);
}

TEST_F(AudioTest, BadFileLogsOneLineNamingItAndGivesAClipThatPlaysNothing) {
    std::string broken = dir.file("broken.wav");
    std::ofstream(broken) << "this is not a sound";
    std::string empty_file = dir.file("empty.ogg");
    // The braces matter: with parentheses this would declare a variable called empty_file instead
    // of creating the file.
    std::ofstream{empty_file};
    std::string broken_song = dir.file("broken.ogg");
    std::ofstream(broken_song) << "OggS and then nothing a song is made of";
    // A sound header, but an encoding (MPEG) the WAV reader does not decode.
    std::string foreign = test::write_pcm_wav(dir.file("mpeg.wav"), std::vector<char>(400, 7), 22050, 1, 16, 0x55);
    // A valid header with no samples behind it counts as a bad file too.
    std::string silent = test::write_pcm_wav(dir.file("nothing.wav"), {}, 22050, 1, 16);
    Log::set_stderr_enabled(false);
    for (const std::string& path : {dir.file("missing.wav"), broken, foreign, silent, empty_file, broken_song}) {
        SCOPED_TRACE(path);
        // Taken before the load, so a line is counted whether it is logged while loading or at the
        // first request for samples.
        size_t first = Log::line_count();
        AudioClipRef c = AudioClip::load(path);
        // A file that does not decode is found out, and logged, when the samples are first
        // asked for (the decoding runs on a worker).
        EXPECT_TRUE(c->empty());
        EXPECT_EQ(Log::line_count() - first, 1u);
        EXPECT_EQ(lines_with(first, path), 1);
        EXPECT_EQ(c->duration(), 0);
        // Playing an empty clip does not start, neither at once nor on the next frame, where a
        // delayed start would show.
        player->set_clip(c);
        player->play();
        EXPECT_FALSE(player->is_playing());
        world.step();
        EXPECT_FALSE(player->is_playing());
    }
    // The switch is shared by the whole process. The checks above are EXPECTs, which do not leave
    // the test, so a failure still reaches this line.
    Log::set_stderr_enabled(true);
}

TEST_F(AudioTest, PlaysForItsDurationOnTheClockAndPlayRestartsFromTheBeginning) {
    player->set_clip(clip(0.31));
    world.step();
    player->play();
    double started = now();
    ASSERT_GE(player->channel(), 0);
    EXPECT_TRUE(mixer().playing(player->channel()));
    // A frame is 1/60 s, so the 0.31 s clip lasts 18.6 frames: at frame 18 (0.300 s) it still
    // plays, at frame 19 (0.317 s) it has ended and its time reads 0.
    for (int frame = 1; frame <= 30; ++frame) {
        world.step();
        double t = now() - started;
        EXPECT_EQ(player->is_playing(), t < 0.31) << "at " << t;
        EXPECT_DOUBLE_EQ(player->time(), t < 0.31 ? t : 0.0);
    }

    player->play();
    world.run_frames(10);
    player->play();  // restarts: the clock starts over
    EXPECT_EQ(player->time(), 0);
    // Now 28 frames, or 0.467 s, have passed since the first play, longer than the clip. It can
    // only still be playing because the second play restarted the clock.
    world.run_frames(18);
    EXPECT_TRUE(player->is_playing());
    world.run_frames(1);
    EXPECT_FALSE(player->is_playing());
}

TEST_F(AudioTest, LoopingClipPlaysOnAndItsPositionWraps) {
    player->set_clip(clip(0.31));
    player->set_loop(true);
    world.step();
    player->play();
    world.run_frames(30);  // 0.5 s
    EXPECT_TRUE(player->is_playing());
    // Half a second is one full pass of 0.31 s and 0.19 s of the second.
    EXPECT_NEAR(player->time(), 0.5 - 0.31, 1e-9);
    player->stop();
    EXPECT_FALSE(player->is_playing());
    EXPECT_FALSE(mixer().playing(player->channel()));
}

TEST_F(AudioTest, MutedPlayerKeepsPlayingSilentlyAndItsPositionAdvances) {
    player->set_clip(clip(1.0));
    player->set_volume(0.5f);
    world.step();
    player->play();
    EXPECT_EQ(mixer().volume(player->channel()), Mixer::kMaxVolume / 2);
    player->set_mute(true);
    // Mute reaches the mixer at once, without a frame in between, and leaves the player's own
    // volume alone, so unmuting brings back the half.
    EXPECT_EQ(mixer().volume(player->channel()), 0);
    world.run_frames(30);
    EXPECT_TRUE(player->is_playing());
    EXPECT_NEAR(player->time(), 0.5, 1e-9);
    EXPECT_TRUE(mixer().playing(player->channel()));

    player->set_mute(false);  // the rest of the clip is heard
    EXPECT_EQ(mixer().volume(player->channel()), Mixer::kMaxVolume / 2);
    EXPECT_NEAR(player->time(), 0.5, 1e-9);
    // This makes 59 frames, 0.983 s of a 1 s clip; two more make 61. Frame 60 is stepped over
    // unchecked, since it falls exactly on the end, where rounding could decide either way.
    world.run_frames(29);
    EXPECT_TRUE(player->is_playing());
    world.run_frames(2);
    EXPECT_FALSE(player->is_playing());
}

TEST_F(AudioTest, DisabledPlayerDoesNotStartAndDisablingStopsIt) {
    player->set_clip(clip(1.0));
    world.step();
    player->play();
    world.run_frames(5);
    player->set_enabled(false);
    EXPECT_FALSE(player->is_playing());
    EXPECT_FALSE(mixer().playing(player->channel()));

    // A play on a disabled player is dropped, not kept for later: enabling it below starts
    // nothing. An inactive object refuses in the same way, and only a new play once it is active
    // again is heard.
    player->play();
    world.run_frames(2);
    EXPECT_FALSE(player->is_playing());
    EXPECT_FALSE(mixer().playing(player->channel()));

    player->set_enabled(true);  // enabling again does not resume
    EXPECT_FALSE(player->is_playing());
    player->object().set_active(false);
    player->play();
    EXPECT_FALSE(player->is_playing());
    player->object().set_active(true);
    player->play();
    EXPECT_TRUE(player->is_playing());
}

TEST_F(AudioTest, EveryPlayerHasAChannelOfItsOwn) {
    AudioClipRef c = clip(1.0);
    std::vector<AudioPlayer*> players{player};
    for (int i = 0; i < 20; ++i) players.push_back(&world.create("More").add<AudioPlayer>());
    // All 21 players start before anything is checked, so their channels are in use at the same
    // time.
    for (AudioPlayer* p : players) {
        p->set_clip(c);
        p->play();
    }
    std::set<int> channels;
    for (AudioPlayer* p : players) channels.insert(p->channel());
    EXPECT_EQ(channels.size(), players.size());
    // Checked separately because a single player without a channel would add one distinct -1 and
    // leave the set's size right.
    EXPECT_EQ(channels.count(-1), 0u);
    for (AudioPlayer* p : players) EXPECT_TRUE(mixer().playing(p->channel()));
}

// Without a sound device the game runs silent, says so once, and players still keep time.
TEST(AudioWithoutDevice, RunsSilentWithOneLogLineAndPlayersStillKeepTime) {
    ASSERT_EQ(AudioDevice::current(), nullptr) << "an earlier test left the mixer open";
    // A copy of the text, since the pointer from getenv may not survive the setenv below.
    std::optional<std::string> saved;
    if (const char* v = std::getenv("SDL_AUDIODRIVER")) saved = v;
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    Log::set_stderr_enabled(false);
    size_t first = Log::line_count();
    {
        // The inner block destroys the world and the audio system before the log is counted, so
        // lines written while closing count as well.
        test::TempDir dir;
        AudioSystem audio;
        World world;
        world.add_system(audio);
        EXPECT_TRUE(audio.silent());
        AudioClipRef c = AudioClip::load(test::write_wav(dir.file("tone.wav"), 0.31));
        EXPECT_NEAR(c->duration(), 0.31, 1e-4);
        auto& p = world.create("Speaker").add<AudioPlayer>();
        p.set_clip(c);
        world.step();
        p.play();
        // The same limit as with a device: 18 frames are 0.300 s and the 19th passes 0.31 s, so
        // the time cannot come from the mixer.
        world.run_frames(18);
        EXPECT_TRUE(p.is_playing());
        world.run_frames(1);
        EXPECT_FALSE(p.is_playing());
    }
    Log::set_stderr_enabled(true);
    // Put back for later tests in this process; a variable that was not set is removed again, not
    // left empty.
    if (saved) setenv("SDL_AUDIODRIVER", saved->c_str(), 1);
    else unsetenv("SDL_AUDIODRIVER");
    EXPECT_EQ(lines_with(first, "no audio device"), 1);
    EXPECT_EQ(Log::line_count() - first, 1u) << "one line and no more";
}

}  // namespace
}  // namespace lacq
