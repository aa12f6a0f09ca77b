// The synthesised sounds: the build's copies are what the source renders, the render is the
// same byte for byte every time, and every file loads as the game reads it (an effect through
// SDL's WAV loader, a song through vorbisfile) as a sound of the right length that is neither
// silent nor clicking at its ends (and, for music, loops without a seam).

#include "sound_bank.h"

#include <SDL.h>
#include <gtest/gtest.h>
#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

enum class Edges { Fade, Loop };

struct Expected {
    const char* name;
    double min_seconds;
    double max_seconds;
    Edges edges;
};

// Names the parameterised cases in failure messages.
void PrintTo(const Expected& e, std::ostream* os) {
    *os << e.name;
}

// The engine loads these names; effects stay short, the music loops sit in their ranges.
const Expected k_sounds[] = {
    {"button.wav", 0.03, 2.0, Edges::Fade},
    {"lock.wav", 0.03, 2.0, Edges::Fade},
    {"object.wav", 0.03, 2.0, Edges::Fade},
    {"camera.wav", 0.03, 2.0, Edges::Fade},
    {"achievement.wav", 0.3, 2.0, Edges::Fade},
    {"footstep0.wav", 0.03, 2.0, Edges::Fade},
    {"footstep1.wav", 0.03, 2.0, Edges::Fade},
    {"footstep2.wav", 0.03, 2.0, Edges::Fade},
    {"footstep3.wav", 0.03, 2.0, Edges::Fade},
    {"walk0.wav", 0.03, 2.0, Edges::Fade},
    {"walk1.wav", 0.03, 2.0, Edges::Fade},
    {"walk2.wav", 0.03, 2.0, Edges::Fade},
    {"walk3.wav", 0.03, 2.0, Edges::Fade},
    {"ring_chime0.wav", 0.2, 2.0, Edges::Fade},
    {"ring_chime1.wav", 0.2, 2.0, Edges::Fade},
    {"music_background.ogg", 16.0, 24.0, Edges::Loop},
    {"music_stopwatch.ogg", 6.0, 10.0, Edges::Loop},
};

// A fresh folder under /tmp, removed with its contents at the end of the test.
class TempDir {
public:
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "synth_test_XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("mkdtemp failed");
        }
        m_path = pattern;
    }
    ~TempDir() {
        std::error_code ignored;
        fs::remove_all(m_path, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const fs::path& path() const { return m_path; }

private:
    fs::path m_path;
};

std::string read_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::set<std::string> names_in(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

std::set<std::string> expected_names() {
    std::set<std::string> names;
    for (const Expected& e : k_sounds) {
        names.insert(e.name);
    }
    return names;
}

TEST(SynthOutput, IsDeterministicCompleteAndMatchesTheBuild) {
    TempDir first;
    TempDir second;
    lacq::synth::write_all(first.path());
    lacq::synth::write_all(second.path());

    const std::set<std::string> expected = expected_names();
    EXPECT_EQ(names_in(first.path()), expected);

    // The build declares its outputs separately; a sound missing there would never be rebuilt.
    std::set<std::string> declared;
    std::istringstream csv(LACQ_SOUND_NAMES);
    for (std::string name; std::getline(csv, name, ',');) {
        declared.insert(name);
    }
    EXPECT_EQ(declared, expected);

    const fs::path built(LACQ_BUILT_SOUNDS_DIR);
    for (const std::string& name : expected) {
        SCOPED_TRACE(name);
        const std::string bytes = read_bytes(first.path() / name);
        ASSERT_FALSE(bytes.empty());
        EXPECT_TRUE(bytes == read_bytes(second.path() / name)) << "two renders differ";
        EXPECT_TRUE(bytes == read_bytes(built / name)) << "the build's copy is stale or missing";
    }
}

// Renders every sound into one folder, once.
class SoundFiles : public ::testing::TestWithParam<Expected> {
protected:
    static void SetUpTestSuite() {
        s_folder = std::make_unique<TempDir>();
        lacq::synth::write_all(s_folder->path());
    }
    static void TearDownTestSuite() { s_folder.reset(); }

    static std::unique_ptr<TempDir> s_folder;
};

std::unique_ptr<TempDir> SoundFiles::s_folder;

// A sound as the game reads it: 16-bit mono samples at the file's own rate.
struct Decoded {
    std::vector<int16_t> samples;
    int rate = 0;
    double stated_seconds = 0;  // the length the file gives for itself (a song's)
};

// An effect, through SDL's WAV loader as the game's mixer reads it.
::testing::AssertionResult load_wav(const std::string& path, Decoded* out) {
    SDL_AudioSpec wav_format{};
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    if (!SDL_LoadWAV(path.c_str(), &wav_format, &buffer, &length)) return ::testing::AssertionFailure() << SDL_GetError();
    std::unique_ptr<Uint8, decltype(&SDL_FreeWAV)> owned(buffer, &SDL_FreeWAV);
    if (wav_format.format != AUDIO_S16SYS || wav_format.channels != 1)
        return ::testing::AssertionFailure() << "not 16-bit mono: format " << wav_format.format << ", " << int{wav_format.channels} << " channels";
    out->samples.resize(length / sizeof(int16_t));
    std::memcpy(out->samples.data(), buffer, out->samples.size() * sizeof(int16_t));
    out->rate = wav_format.freq;
    return ::testing::AssertionSuccess();
}

// A song, through vorbisfile as the game streams it.
::testing::AssertionResult load_ogg(const std::string& path, Decoded* out) {
    OggVorbis_File file;
    if (int rc = ov_fopen(path.c_str(), &file); rc != 0) return ::testing::AssertionFailure() << "not Ogg Vorbis (" << rc << ")";
    std::unique_ptr<OggVorbis_File, decltype(&ov_clear)> owned(&file, &ov_clear);
    const vorbis_info* info = ov_info(&file, -1);
    if (!info || info->channels != 1) return ::testing::AssertionFailure() << "not mono";
    out->rate = static_cast<int>(info->rate);
    out->stated_seconds = ov_time_total(&file, -1);
    char pcm[4096];
    int section = 0;
    for (;;) {
        const long n = ov_read(&file, pcm, sizeof pcm, SDL_BYTEORDER == SDL_BIG_ENDIAN ? 1 : 0, 2, 1, &section);
        if (n == 0) break;
        if (n < 0) return ::testing::AssertionFailure() << "damaged at sample " << out->samples.size();
        const size_t at = out->samples.size();
        out->samples.resize(at + static_cast<size_t>(n) / sizeof(int16_t));
        std::memcpy(out->samples.data() + at, pcm, static_cast<size_t>(n));
    }
    return ::testing::AssertionSuccess();
}

TEST_P(SoundFiles, LoadsWithPlausibleLengthLoudnessAndEdges) {
    const Expected& e = GetParam();
    const std::string path = (s_folder->path() / e.name).string();
    const bool song = e.edges == Edges::Loop;
    Decoded decoded;
    ASSERT_TRUE(song ? load_ogg(path, &decoded) : load_wav(path, &decoded));
    const std::vector<int16_t>& samples = decoded.samples;
    const int rate = decoded.rate;
    ASSERT_GT(samples.size(), 2u);
    ASSERT_GT(rate, 0);

    const double seconds = static_cast<double>(samples.size()) / rate;
    EXPECT_GE(seconds, e.min_seconds);
    EXPECT_LE(seconds, e.max_seconds);

    int peak = 0;
    for (int16_t s : samples) {
        peak = std::max(peak, std::abs(static_cast<int>(s)));
    }
    EXPECT_GT(peak, 32767 / 5) << "too quiet";
    EXPECT_LT(peak, 32767) << "clipped";

    const int head = samples.front();
    const int tail = samples.back();
    if (e.edges == Edges::Fade) {
        // Starting or stopping away from zero is an audible click.
        EXPECT_LE(std::abs(head), 330);
        EXPECT_LE(std::abs(tail), 330);
    } else {
        // The game streams songs and times them by the length they state.
        EXPECT_NEAR(decoded.stated_seconds, seconds, 0.01);

        // Playing on from the last sample to the first must be no rougher than the music right
        // around the loop point; a loop cut mid-note jumps far more than its neighbours step.
        const size_t window = static_cast<size_t>(rate / 100);  // 10 ms each side
        int local = 0;
        for (size_t i = 1; i < window; ++i) {
            local = std::max(local, std::abs(samples[i] - samples[i - 1]));
            const size_t j = samples.size() - i;
            local = std::max(local, std::abs(samples[j] - samples[j - 1]));
        }
        EXPECT_LE(std::abs(tail - head), local * 3 / 2 + 64)
            << "head " << head << " tail " << tail << " largest nearby step " << local;
    }
}

INSTANTIATE_TEST_SUITE_P(Sounds, SoundFiles, ::testing::ValuesIn(k_sounds),
                         [](const ::testing::TestParamInfo<Expected>& param_info) {
                             std::string name = param_info.param.name;
                             std::replace(name.begin(), name.end(), '.', '_');
                             return name;
                         });

}  // namespace
