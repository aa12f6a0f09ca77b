// The mixer on SDL's dummy driver, heard through its tap: channels summed at their volumes and
// clamped, clips that end or wrap, pause and halt; and WAVs in other formats converted to the
// mixer's.
#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/mixer.h"
#include "engine/core/log.h"
#include "tests/audio/wav_file.h"
#include "tests/support/process.h"
#include "tests/support/temp_dir.h"

namespace lacq {
namespace {

// Every buffer the mixer made, in order, as 16-bit stereo samples.
class Heard {
public:
    void take(const uint8_t* samples, int length) {
        const auto* s = reinterpret_cast<const int16_t*>(samples);
        std::lock_guard lock(m_mutex);
        m_buffers.emplace_back(s, s + length / 2);
        m_arrived.notify_all();
    }
    size_t count() {
        std::lock_guard lock(m_mutex);
        return m_buffers.size();
    }
    // Buffer `index`, waiting (as long as the driver takes to play that far) for it to be made.
    std::vector<int16_t> at(size_t index) {
        std::unique_lock lock(m_mutex);
        m_arrived.wait_for(lock, std::chrono::seconds(5), [&] { return m_buffers.size() > index; });
        return index < m_buffers.size() ? m_buffers[index] : std::vector<int16_t>{};
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_arrived;
    std::vector<std::vector<int16_t>> m_buffers;
};

// Stereo samples in the mixer's format: `frames` frames, frame i both sides value(i).
template <typename F>
DecodedSound frames_of(size_t frames, F value) {
    std::vector<uint8_t> bytes(frames * 4);
    auto* s = reinterpret_cast<int16_t*>(bytes.data());
    for (size_t i = 0; i < frames; ++i) s[2 * i] = s[2 * i + 1] = static_cast<int16_t>(value(i));
    return std::make_shared<const std::vector<uint8_t>>(std::move(bytes));
}
DecodedSound constant(int value) {
    return frames_of(256, [value](size_t) { return value; });
}
// 1, 2, 3, ...: each frame says where in the clip it is (never 0, which is silence).
DecodedSound ramp(size_t frames) {
    return frames_of(frames, [](size_t i) { return static_cast<int>(i) + 1; });
}
// The left side of a buffer, one value per frame.
std::vector<int> left(const std::vector<int16_t>& buffer) {
    std::vector<int> out;
    for (size_t i = 0; i < buffer.size(); i += 2) out.push_back(buffer[i]);
    return out;
}
bool all_equal(const std::vector<int16_t>& buffer, int value) {
    return !buffer.empty() && std::all_of(buffer.begin(), buffer.end(), [value](int16_t s) { return s == value; });
}

struct MixerTest : ::testing::Test {
    Heard heard;  // before the mixer: the tap writes into it until the device has closed
    std::unique_ptr<Mixer> mixer;

    void SetUp() override {
        std::string error;
        mixer = Mixer::open(&error);
        ASSERT_TRUE(mixer) << error;
        ASSERT_EQ(mixer->format().format, AUDIO_S16SYS);
        ASSERT_EQ(mixer->format().channels, 2);
        ASSERT_EQ(mixer->allocate_channels(4), 4);
        mixer->set_tap([this](const uint8_t* s, int length) { heard.take(s, length); });
    }
    // The first buffer made wholly after every change so far: a change holds the device's
    // lock, which the callback holds while it mixes and taps.
    size_t next_index() { return heard.count(); }
    std::vector<int16_t> next() { return heard.at(next_index()); }
};

TEST_F(MixerTest, ChannelsAreSummedAtTheirVolumesAndClampedAtTheFormatsLimits) {
    struct Case {
        int a, volume_a, b, volume_b, heard;
    };
    const Case cases[] = {
        {10000, 128, -3000, 128, 7000},
        {20000, 128, 20000, 128, 32767},
        {-20000, 128, -20000, 128, -32768},
        {10000, 64, 0, 128, 5000},
        {20000, 64, 20000, 128, 30000},
        {10000, 0, 1000, 128, 1000},
        {10000, 0, 1000, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " at " << c.volume_a << " + " << c.b << " at " << c.volume_b);
        mixer->set_volume(0, c.volume_a);
        mixer->set_volume(1, c.volume_b);
        mixer->play(0, constant(c.a), true);
        mixer->play(1, constant(c.b), true);
        EXPECT_EQ(mixer->volume(0), c.volume_a);
        std::vector<int16_t> buffer = next();
        EXPECT_TRUE(all_equal(buffer, c.heard)) << "heard " << (buffer.empty() ? 0 : buffer[0]);
    }
    mixer->set_volume(2, 500);
    EXPECT_EQ(mixer->volume(2), Mixer::kMaxVolume);
}

TEST_F(MixerTest, AClipPlayedOnceEndsAndStopsItsChannelWhileALoopingOneWraps) {
    DecodedSound clip = ramp(300);
    std::vector<int> expected(1024, 0);
    for (int i = 0; i < 300; ++i) expected[static_cast<size_t>(i)] = i + 1;

    mixer->play(0, clip, false);
    EXPECT_EQ(left(next()), expected) << "the clip once from its first frame, then silence";
    EXPECT_FALSE(mixer->playing(0));
    mixer->release_stopped();
    EXPECT_EQ(clip.use_count(), 1) << "the mixer let go of the samples";

    mixer->play(1, clip, true);
    const size_t first = next_index();
    std::vector<int> looped = left(heard.at(first));
    std::vector<int> after = left(heard.at(first + 1));
    looped.insert(looped.end(), after.begin(), after.end());
    for (size_t i = 0; i < looped.size(); ++i) ASSERT_EQ(looped[i], static_cast<int>(i % 300) + 1) << "frame " << i;
    EXPECT_TRUE(mixer->playing(1));
    mixer->release_stopped();
    EXPECT_GT(clip.use_count(), 1) << "samples still playing are held";
}

TEST_F(MixerTest, APausedChannelStandsStillAndResumesAtTheFrameItStoppedAt) {
    mixer->play(0, ramp(20000), false);
    const size_t first = next_index();
    heard.at(first + 1);
    mixer->pause_all();
    EXPECT_TRUE(mixer->paused(0));
    EXPECT_TRUE(mixer->playing(0));
    const size_t paused = next_index();
    EXPECT_TRUE(all_equal(heard.at(paused), 0));
    EXPECT_TRUE(all_equal(heard.at(paused + 1), 0));
    mixer->resume_all();
    EXPECT_FALSE(mixer->paused(0));
    const size_t resumed = next_index();
    heard.at(resumed);

    // Frame by frame, what was heard is the clip without a gap or a repeat.
    std::vector<int> frames;
    for (size_t i = first; i <= resumed; ++i)
        for (int v : left(heard.at(i)))
            if (v != 0) frames.push_back(v);
    ASSERT_GE(frames.size(), 3u * 1024);
    for (size_t i = 0; i < frames.size(); ++i) ASSERT_EQ(frames[i], static_cast<int>(i) + 1) << "frame " << i;
}

TEST_F(MixerTest, HaltStopsAChannelAndHaltPlayingStopsEveryChannelOfTheSamples) {
    DecodedSound shared = constant(1000);
    mixer->play(0, shared, true);
    mixer->play(1, shared, true);
    mixer->play(2, constant(300), true);
    EXPECT_TRUE(all_equal(next(), 2300));

    mixer->halt(2);
    EXPECT_FALSE(mixer->playing(2));
    EXPECT_TRUE(all_equal(next(), 2000));
    mixer->halt_playing(shared.get());
    EXPECT_FALSE(mixer->playing(0));
    EXPECT_FALSE(mixer->playing(1));
    EXPECT_TRUE(all_equal(next(), 0));
    EXPECT_EQ(shared.use_count(), 1);
}

// The main thread's call of every frame does not wait behind the callback (which may be
// decoding a song) unless a channel has ended since; one that has is freed then.
TEST_F(MixerTest, TheFramesReleaseWaitsForTheCallbackOnlyWhenAChannelHasEnded) {
    std::mutex m;
    std::condition_variable cv;
    bool hold = true, inside = false, released = false;
    mixer->set_tap([&](const uint8_t*, int) {
        std::unique_lock lock(m);
        if (!hold) return;
        inside = true;
        cv.notify_all();
        // Holds the device's lock, as a long decode would, until the main thread got through.
        cv.wait_for(lock, std::chrono::seconds(3), [&] { return released; });
        hold = false;
    });
    {
        std::unique_lock lock(m);
        ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(5), [&] { return inside; }));
    }
    mixer->release_stopped();
    {
        std::lock_guard lock(m);
        EXPECT_TRUE(hold) << "release_stopped waited for the callback with nothing to free";
        released = true;
    }
    cv.notify_all();
    mixer->set_tap([this](const uint8_t* s, int length) { heard.take(s, length); });

    DecodedSound once = constant(100);
    std::weak_ptr<const std::vector<uint8_t>> watch = once;
    mixer->play(0, std::move(once), false);
    for (int i = 0; i < 100 && mixer->playing(0); ++i) next();
    ASSERT_FALSE(mixer->playing(0));
    mixer->release_stopped();
    EXPECT_TRUE(watch.expired()) << "a channel that ended lets go of its samples";
}

// 8-bit unsigned mono at 22050 Hz, a steady level of `level` (0x80 is silence).
std::vector<char> eight_bit(double seconds, uint8_t level) {
    return std::vector<char>(static_cast<size_t>(seconds * 22050), static_cast<char>(level));
}

TEST(WavDecoding, AWavInAnotherFormatIsConvertedToTheMixersWithItsDuration) {
    test::TempDir dir;
    const MixerFormat mixer{AUDIO_S16SYS, Mixer::kFrequency, Mixer::kChannels};
    std::string error;
    DecodedSound samples = decode_wav(test::write_pcm_wav(dir.file("low.wav"), eight_bit(0.25, 0xc0), 22050, 1, 8), mixer, &error);
    ASSERT_TRUE(samples) << error;
    EXPECT_NEAR(static_cast<double>(samples->size()) / (44100 * 4), 0.25, 0.001);
    // Half of full scale on both sides, away from the ends where the resampler settles.
    const auto* s = reinterpret_cast<const int16_t*>(samples->data());
    const size_t middle = samples->size() / 4 / 2;
    EXPECT_NEAR(s[2 * middle], 16384, 200);
    EXPECT_EQ(s[2 * middle], s[2 * middle + 1]);
}

// SDL sets its converters up at their first use, unguarded: threads converting at once as a
// process's first use of them used to find none chosen every other run. Only a fresh process
// has that first use to race for, so the test runs again in one.
TEST(WavDecoding, ThreadsConvertingAtOnceInAFreshProcessAllSucceed) {
    if (!test::in_fresh_process()) {
        test::ProcessResult run = test::run_this_test_again({"SDL_AUDIODRIVER=dummy"});
        EXPECT_TRUE(test::passed(run)) << run.out << run.err;
        return;
    }
    test::TempDir dir;
    const MixerFormat mixer{AUDIO_S16SYS, Mixer::kFrequency, Mixer::kChannels};
    std::vector<std::string> paths;
    for (int i = 0; i < 12; ++i)
        paths.push_back(test::write_pcm_wav(dir.file("effect" + std::to_string(i) + ".wav"), eight_bit(0.1 + 0.01 * i, 0xa0), 22050, 1, 8));
    std::vector<DecodedSound> decoded(paths.size());
    std::vector<std::string> errors(paths.size());
    std::mutex gate_mutex;
    std::condition_variable gate;
    bool go = false;
    std::vector<std::thread> threads;
    for (size_t i = 0; i < paths.size(); ++i)
        threads.emplace_back([&, i] {
            {
                std::unique_lock lock(gate_mutex);
                gate.wait(lock, [&] { return go; });
            }
            decoded[i] = decode_wav(paths[i], mixer, &errors[i]);
        });
    {
        std::lock_guard lock(gate_mutex);
        go = true;
    }
    gate.notify_all();
    for (std::thread& t : threads) t.join();
    for (size_t i = 0; i < paths.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(decoded[i]) << errors[i];
        EXPECT_NEAR(static_cast<double>(decoded[i]->size()) / (44100 * 4), 0.1 + 0.01 * static_cast<double>(i), 0.001);
    }
}

}  // namespace
}  // namespace lacq
