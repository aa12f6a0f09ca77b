// Songs (Ogg Vorbis clips) kept compressed and decoded as they play, checked at the mixer's
// output: what the dummy driver is handed is compared, sample for sample, with vorbisfile's
// decoding of the whole file.
#include <gtest/gtest.h>

#include <SDL.h>
#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/audio/audio_player.h"
#include "engine/audio/audio_system.h"
#include "engine/core/world.h"
#include "ogg_writer.h"
#include "tests/support/temp_dir.h"

namespace lacq {
namespace {

constexpr int kRate = 44100;

// `seconds` of a rising tone as an Ogg Vorbis file; returns the path.
std::string write_song(const std::string& path, double seconds) {
    synth::Buffer samples(static_cast<size_t>(std::lround(seconds * kRate)));
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = 0.4f * static_cast<float>(std::sin(static_cast<double>(i) * (0.02 + 1e-6 * static_cast<double>(i))));
    std::vector<uint8_t> bytes = synth::encode_ogg(samples, kRate, 0.4f, "test song");
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
}

// Every buffer the mixer hands the driver, in order.
struct MixerOutput {
    std::mutex mutex;
    std::vector<std::vector<int16_t>> buffers;

    // The mixer's tap, on the audio thread.
    void take(const uint8_t* stream, int length) {
        const auto* samples = reinterpret_cast<const int16_t*>(stream);
        std::lock_guard lock(mutex);
        buffers.emplace_back(samples, samples + length / 2);
    }
    // The buffers that carry sound, joined: what was heard, without the quiet between.
    std::vector<int16_t> heard() {
        std::lock_guard lock(mutex);
        std::vector<int16_t> all;
        for (const auto& b : buffers)
            if (std::any_of(b.begin(), b.end(), [](int16_t s) { return s != 0; })) all.insert(all.end(), b.begin(), b.end());
        return all;
    }
    size_t count() {
        std::lock_guard lock(mutex);
        return buffers.size();
    }
    // Waits (real time: the driver plays at its own pace) until `samples` of sound were heard.
    std::vector<int16_t> wait_for(size_t samples) {
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        std::vector<int16_t> got = heard();
        while (got.size() < samples && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            got = heard();
        }
        return got;
    }
};

struct SongTest : ::testing::Test {
    test::TempDir dir;
    AudioSystem audio;
    World world;
    AudioPlayer* player = nullptr;
    MixerOutput output;

    void SetUp() override {
        world.add_system(audio);
        player = &world.create("Speaker").add<AudioPlayer>();
        mixer().set_tap([this](const uint8_t* samples, int length) { output.take(samples, length); });
    }
    void TearDown() override { mixer().set_tap(nullptr); }
    Mixer& mixer() { return *audio.device().mixer(); }

    // The song as vorbisfile decodes it whole, as the mixer's 16-bit stereo at the song's own
    // rate (the mixer's); a mono song is heard on both sides.
    static std::vector<int16_t> decoded_whole(const std::string& path) {
        OggVorbis_File file;
        if (ov_fopen(path.c_str(), &file) != 0) return {};
        std::unique_ptr<OggVorbis_File, decltype(&ov_clear)> owned(&file, &ov_clear);
        const vorbis_info* info = ov_info(&file, -1);
        if (!info || info->rate != kRate || info->channels < 1 || info->channels > 2) return {};
        const bool mono = info->channels == 1;
        std::vector<int16_t> out;
        int16_t pcm[2048];
        int section = 0;
        const int big_endian = SDL_BYTEORDER == SDL_BIG_ENDIAN ? 1 : 0;
        for (long n; (n = ov_read(&file, reinterpret_cast<char*>(pcm), sizeof pcm, big_endian, 2, 1, &section)) > 0;)
            for (long i = 0; i < n / 2; ++i) {
                out.push_back(pcm[i]);
                if (mono) out.push_back(pcm[i]);
            }
        return out;
    }
    // A song of `seconds` on the player, playing from this frame on; what it sounds like.
    std::vector<int16_t> play_song(double seconds, bool loop = false) {
        std::string path = write_song(dir.file("song" + std::to_string(seconds) + ".ogg"), seconds);
        player->set_clip(AudioClip::load(path));
        player->set_loop(loop);
        world.step();
        player->play();
        return decoded_whole(path);
    }
    // The first `n` samples of `heard` against `expected` from its start, repeated for a loop.
    static void expect_same(const std::vector<int16_t>& heard, const std::vector<int16_t>& expected, size_t n) {
        ASSERT_GE(heard.size(), n);
        ASSERT_FALSE(expected.empty());
        int worst = 0;
        size_t worst_at = 0;
        for (size_t i = 0; i < n; ++i) {
            int d = std::abs(heard[i] - expected[i % expected.size()]);
            if (d > worst) worst = d, worst_at = i;
        }
        EXPECT_LE(worst, 1) << "sample " << worst_at << " of " << n;
    }
};

TEST_F(SongTest, ASongKeepsOnlyItsFileAndIsHeardFromItsFirstSampleAsItDecodes) {
    std::string path = write_song(dir.file("song.ogg"), 1.0);
    AudioClipRef song = AudioClip::load(path);
    ASSERT_FALSE(song->empty());
    EXPECT_TRUE(song->streamed());
    EXPECT_EQ(song->samples(), nullptr) << "no decoded samples are kept";
    EXPECT_EQ(song->encoded()->size(), std::filesystem::file_size(path));
    std::vector<int16_t> whole = decoded_whole(path);
    ASSERT_FALSE(whole.empty());
    EXPECT_NEAR(song->duration(), static_cast<double>(whole.size() * 2) / audio.device().bytes_per_second(), 1e-9);

    player->set_clip(song);
    world.step();
    player->play();
    ASSERT_TRUE(mixer().playing(player->channel()));
    expect_same(output.wait_for(whole.size() / 2), whole, whole.size() / 2);
}

// The background pauses the channel: no sample of the song goes by there, and back in the
// foreground it goes on from the very sample it stopped at.
TEST_F(SongTest, InTheBackgroundASongStandsStillAndGoesOnFromTheSameSample) {
    std::vector<int16_t> whole = play_song(1.0);
    output.wait_for(whole.size() / 4);

    world.application().set_paused(true);
    world.step();
    EXPECT_TRUE(mixer().paused(player->channel()));
    size_t heard_before = output.heard().size();
    size_t buffers = output.count();
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_GT(output.count(), buffers) << "the driver went on asking";
    EXPECT_EQ(output.heard().size(), heard_before) << "the song was heard in the background";

    world.application().set_paused(false);
    world.step();
    expect_same(output.wait_for(whole.size() * 3 / 4), whole, whole.size() * 3 / 4);
}

TEST_F(SongTest, ALoopingSongStartsOverAndOneThatEndsStopsItsChannel) {
    std::vector<int16_t> whole = play_song(0.2, true);
    expect_same(output.wait_for(whole.size() * 3), whole, whole.size() * 3);

    player->set_loop(false);
    player->play();
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (mixer().playing(player->channel()) && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        world.step();
    }
    EXPECT_FALSE(mixer().playing(player->channel())) << "the channel stops once the song has been heard";
}

// A song played again in the background, after it was heard to its end: nothing of it there,
// and on the return it starts from its first sample.
TEST_F(SongTest, ASongPlayedInTheBackgroundAfterItEndedStartsOnTheReturn) {
    std::vector<int16_t> whole = play_song(0.2);
    output.wait_for(whole.size());  // heard to its end; no frame has run since

    world.application().set_paused(true);
    player->play();
    world.run_frames(2);
    size_t heard = output.heard().size();
    world.application().set_paused(false);
    world.step();
    EXPECT_TRUE(mixer().playing(player->channel())) << "the start asked for in the background was lost";
    std::vector<int16_t> again = output.wait_for(heard + whole.size());
    ASSERT_GE(again.size(), heard + whole.size());
    expect_same(std::vector<int16_t>(again.begin() + static_cast<std::ptrdiff_t>(heard), again.end()), whole, whole.size());
}

}  // namespace
}  // namespace lacq
