#include "engine/audio/audio_clip.h"

#include <SDL_thread.h>

#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <system_error>

#include "engine/core/background_queue.h"
#include "engine/core/log.h"

namespace lacq {

struct AudioClip::Loaded {
    DecodedSound samples;  // the WAV's, handed to the clip
    EncodedSound encoded;  // the song's bytes
    double duration = 0;   // a song's length (an effect's comes from its samples)
    std::string error;
};

namespace {

bool is_song(const std::string& path) {
    std::string ext = std::filesystem::path(path).extension().string();
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext == ".ogg";
}

// The worker's part: files and samples only, no mixer channel.
std::shared_ptr<AudioClip::Loaded> read_clip(const std::string& path, bool song, const MixerFormat& format) {
    auto out = std::make_shared<AudioClip::Loaded>();
    if (!song) {
        out->samples = decode_wav(path, format, &out->error);
        return out;
    }
    std::ifstream in(path, std::ios::binary);
    auto bytes = std::make_shared<std::vector<uint8_t>>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        out->error = "the file cannot be read";
        return out;
    }
    std::optional<double> seconds = OggFile::duration(bytes, &out->error);
    if (!seconds) return out;
    out->encoded = std::move(bytes);
    out->duration = *seconds;
    return out;
}

BackgroundQueue& clip_loader() {
    // SDL keeps an error message for each thread it did not start itself until told to let
    // go; a WAV that does not decode leaves one.
    static BackgroundQueue loader([] { SDL_TLSCleanup(); });
    return loader;
}

}  // namespace

bool AudioClip::load_next_here() {
    // One clip at least, more while the frame's few milliseconds last.
    return clip_loader().run_here(std::chrono::steady_clock::now() + std::chrono::milliseconds(3)) > 0;
}

std::shared_ptr<AudioClip> AudioClip::load(const std::string& path) {
    auto clip = std::make_shared<AudioClip>(Key{}, std::filesystem::path(path).stem().string());
    clip->m_path = path;
    clip->m_streamed = is_song(path);
    std::shared_ptr<AudioDevice> device = AudioDevice::acquire();
    if (!device->is_open()) {
        log_error("audio clip '{}' not loaded: no mixer to decode it", path);
        return clip;
    }
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        log_error("audio clip '{}' not loaded: no such file", path);
        return clip;
    }
    clip->m_device = std::move(device);
    // Decoding an effect or reading a song takes a while; the scene goes on being built
    // meanwhile. Clips load one after another on one thread of their own, in the order the
    // scene names them, so a scene's dozen effects never crowd the main thread off the
    // processors while it builds and draws the first frame. The loader touches only the file
    // and its own result.
    clip->m_loading = clip_loader().submit(
        [path, song = clip->m_streamed, format = clip->m_device->format()] { return read_clip(path, song, format); });
    return clip;
}

void AudioClip::finish() const {
    if (!m_loading.valid()) return;
    // The loader's turn for this clip is waited for, not without end: a loader stuck behind
    // something else (a slow disk) leaves the clip to be read here, and its late result goes.
    std::shared_ptr<Loaded> loaded;
    if (m_loading.wait_for(Workers::kMainThreadWait) == std::future_status::timeout) {
        log_warning("audio clip '{}': the loader is late; reading it here", m_path);
        m_loading = {};
        loaded = read_clip(m_path, m_streamed, m_device->format());
    } else {
        loaded = m_loading.get();
    }
    if (!loaded->error.empty() || (!loaded->samples && !loaded->encoded)) {
        log_error("audio clip '{}' not loaded: {}", m_path, loaded->error);
        return;
    }
    if (loaded->samples) {
        m_samples = std::move(loaded->samples);
        m_duration = static_cast<double>(m_samples->size()) / m_device->bytes_per_second();
    } else {
        m_encoded = std::move(loaded->encoded);
        m_duration = loaded->duration;
    }
}

AudioClip::AudioClip(Key, std::string name) : m_name(std::move(name)) {}

AudioClip::~AudioClip() {
    finish();
    // The channels playing the clip stop with it.
    if (!m_device) return;
    if (m_encoded) m_device->halt_streams_of(m_encoded);
    if (m_samples) m_device->halt_samples_of(m_samples);
}

}  // namespace lacq
