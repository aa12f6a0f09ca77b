/*
 * Shares one mixer among its holders and hands out its channels by index. A caller allocates a
 * channel, plays and halts on it, then releases it for reuse. While paused, starts are kept per
 * channel in m_waiting, and the resume sends them through play() again. If even the dummy driver
 * fails to open, m_mixer stays null: allocation returns -1 and the playback calls do nothing.
 */
#include "engine/audio/audio_device.h"

#include <SDL.h>

#include <string>

#include "engine/audio/audio_clip.h"
#include "engine/core/log.h"

namespace lacq {
namespace {

// Weak, so this pointer does not keep the mixer open; once the last holder is gone, the next
// acquire() opens a new one.
std::weak_ptr<AudioDevice> s_current;

constexpr int kFirstChannels = 16;

}  // namespace

std::shared_ptr<AudioDevice> AudioDevice::acquire() {
    if (auto device = s_current.lock()) return device;
    auto device = std::make_shared<AudioDevice>(Key{});
    s_current = device;
    return device;
}

std::shared_ptr<AudioDevice> AudioDevice::current() { return s_current.lock(); }

AudioDevice::AudioDevice(Key) {
    std::string error;
    m_mixer = Mixer::open(&error);
    if (m_mixer) {
        // The first attempt can itself succeed on the dummy driver, when SDL was told to use it,
        // so silence is judged by the driver's name.
        m_silent = m_mixer->driver() == "dummy";
    } else {
        // No device: mix into the dummy driver so clips decode and players keep time.
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
        std::string dummy_error;
        m_mixer = Mixer::open(&dummy_error);
        // The override must not outlast this attempt, or a later device would be opened on the
        // dummy driver too.
        SDL_ResetHint(SDL_HINT_AUDIODRIVER);
        m_silent = true;
        if (m_mixer)
            log_warning("no audio device ({}): the game runs silent", error);
        else
            log_error("no audio device ({}; dummy driver: {}): the game runs silent without clips",
                      error, dummy_error);
    }
    if (!m_mixer) return;
    m_format = m_mixer->format();
    m_frequency = m_format.frequency;
    m_channels = m_format.channels;
    // For example, 44100 Hz in stereo with 16-bit samples gives 44100 * 2 * 2 = 176400.
    m_bytes_per_second = m_frequency * m_channels * static_cast<int>(SDL_AUDIO_BITSIZE(m_format.format) / 8);
    m_channel_used.assign(static_cast<size_t>(m_mixer->allocate_channels(kFirstChannels)), false);
    if (!m_silent) log_info("audio: {} Hz, {} channels on '{}'", m_frequency, m_channels, m_mixer->driver());
}

// The mixer closes the device first, so no buffer is mixed from what its channels hold.
AudioDevice::~AudioDevice() = default;

int AudioDevice::allocate_channel() {
    if (!m_mixer) return -1;
    for (size_t i = 0; i < m_channel_used.size(); ++i)
        if (!m_channel_used[i]) {
            m_channel_used[i] = true;
            return static_cast<int>(i);
        }
    // Every channel is taken, so the count doubles: with 16 in use, 32 are requested and channel
    // 16 is handed out. If the mixer did not grow, the index is out of range and the caller gets
    // -1.
    int index = static_cast<int>(m_channel_used.size());
    int count = m_mixer->allocate_channels(index * 2);
    m_channel_used.resize(static_cast<size_t>(count), false);
    if (index >= count) return -1;
    m_channel_used[static_cast<size_t>(index)] = true;
    return index;
}

void AudioDevice::release_channel(int channel) {
    if (!m_mixer || channel < 0 || static_cast<size_t>(channel) >= m_channel_used.size()) return;
    // Also drops a start still waiting for the resume, which would otherwise sound on the
    // channel's next owner.
    halt(channel);
    m_mixer->set_volume(channel, Mixer::kMaxVolume);
    m_channel_used[static_cast<size_t>(channel)] = false;
}

void AudioDevice::set_volume(int channel, int volume) {
    if (m_mixer) m_mixer->set_volume(channel, volume);
}

void AudioDevice::play(int channel, const std::shared_ptr<AudioClip>& clip, bool loop) {
    if (!m_mixer || channel < 0 || !clip || clip->empty()) return;
    if (m_paused) {
        m_mixer->halt(channel);
        // A later play() on the same channel replaces this entry, so only the last one starts on
        // resume.
        m_waiting[channel] = {clip, loop};
        return;
    }
    m_waiting.erase(channel);
    if (clip->streamed()) {
        play_stream(channel, *clip, loop);
        return;
    }
    m_mixer->play(channel, clip->samples(), loop);
}

void AudioDevice::play_stream(int channel, const AudioClip& clip, bool loop) {
    std::string error;
    std::unique_ptr<OggStream> stream = OggStream::open(clip.encoded(), m_format, loop, &error);
    if (!stream) {
        m_mixer->halt(channel);  // what played before stops all the same
        log_error("audio clip '{}' cannot be played: {}", clip.name(), error);
        return;
    }
    m_mixer->play(channel, std::move(stream));
}

void AudioDevice::halt(int channel) {
    if (!m_mixer || channel < 0) return;
    m_waiting.erase(channel);
    m_mixer->halt(channel);
}

void AudioDevice::halt_streams_of(const EncodedSound& bytes) {
    if (m_mixer) m_mixer->halt_playing(bytes.get());
}

void AudioDevice::halt_samples_of(const DecodedSound& samples) {
    if (m_mixer) m_mixer->halt_playing(samples.get());
}

void AudioDevice::release_finished() {
    if (m_mixer) m_mixer->release_stopped();
}

void AudioDevice::set_paused(bool paused) {
    if (!m_mixer || paused == m_paused) return;
    // Set before the waiting starts are replayed below; otherwise play() would only queue them
    // again.
    m_paused = paused;
    if (paused) {
        m_mixer->pause_all();
        return;
    }
    m_mixer->resume_all();
    std::map<int, Waiting> waiting;
    // Swapped out first because play() erases from m_waiting, which would invalidate the loop's
    // iterator.
    waiting.swap(m_waiting);
    for (auto& [channel, start] : waiting)
        if (auto clip = start.clip.lock()) play(channel, clip, start.loop);
}

}  // namespace lacq
