#include "engine/audio/audio_device.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <string>

#if __has_include(<alsa/asoundlib.h>)
#include <alsa/asoundlib.h>
#define LACQ_HAVE_ALSA 1
#endif

#include "engine/audio/audio_clip.h"
#include "engine/core/log.h"

namespace lacq {
namespace {

std::weak_ptr<AudioDevice> s_current;

constexpr int kFrequency = 44100;
constexpr int kChunkSize = 1024;
constexpr int kFirstChannels = 16;
// The silent chunk a streaming channel loops: about 46 ms, short enough to cost nothing.
constexpr int kSilenceFrames = 2048;

// The channel's effect: the song's samples in place of the silence. On the mixer's thread,
// under its lock.
void feed_stream(int, void* samples, int length, void* stream) {
    static_cast<OggStream*>(stream)->read(static_cast<uint8_t*>(samples), length);
}

#ifdef LACQ_HAVE_ALSA
// ALSA writes a line to the terminal for every configuration it tries and fails; the one
// warning the game writes when no device opens says all a player needs.
void quiet_alsa(const char*, int, const char*, int, const char*, ...) {}
#endif

// Keeps ALSA's own error lines off the terminal while SDL probes for a device.
struct QuietAlsa {
#ifdef LACQ_HAVE_ALSA
    QuietAlsa() { snd_lib_error_set_handler(quiet_alsa); }
    ~QuietAlsa() { snd_lib_error_set_handler(nullptr); }
#endif
    QuietAlsa(const QuietAlsa&) = delete;
    QuietAlsa& operator=(const QuietAlsa&) = delete;
};

bool open_mixer(std::string* error) {
    QuietAlsa quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        *error = SDL_GetError();
        return false;
    }
    if (Mix_OpenAudio(kFrequency, AUDIO_S16SYS, 2, kChunkSize) != 0) {
        *error = Mix_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    // OGG decoding is loaded on demand; asking early keeps the first music load quick.
    Mix_Init(MIX_INIT_OGG);
    return true;
}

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
    if (open_mixer(&error)) {
        m_open = true;
        const char* driver = SDL_GetCurrentAudioDriver();
        m_silent = driver && std::string(driver) == "dummy";
    } else {
        // No device: mix into the dummy driver so clips decode and players keep time.
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
        std::string dummy_error;
        m_open = open_mixer(&dummy_error);
        SDL_ResetHint(SDL_HINT_AUDIODRIVER);
        m_silent = true;
        if (m_open)
            log_warning("no audio device ({}): the game runs silent", error);
        else
            log_error("no audio device ({}; dummy driver: {}): the game runs silent without clips",
                      error, dummy_error);
    }
    if (!m_open) return;
    Uint16 format = 0;
    Mix_QuerySpec(&m_frequency, &format, &m_channels);
    m_bytes_per_second = m_frequency * m_channels * static_cast<int>(SDL_AUDIO_BITSIZE(format) / 8);
    m_format = {format, m_frequency, m_channels};
    m_silence_samples.assign(static_cast<size_t>(kSilenceFrames * m_channels * static_cast<int>(SDL_AUDIO_BITSIZE(format) / 8)),
                             m_format.silence());
    m_silence.reset(Mix_QuickLoad_RAW(m_silence_samples.data(), static_cast<Uint32>(m_silence_samples.size())));
    m_channel_used.assign(static_cast<size_t>(Mix_AllocateChannels(kFirstChannels)), false);
    if (!m_silent)
        log_info("audio: {} Hz, {} channels on '{}'", m_frequency, m_channels, SDL_GetCurrentAudioDriver());
}

void AudioDevice::ChunkDeleter::operator()(Mix_Chunk* chunk) const { Mix_FreeChunk(chunk); }

AudioDevice::~AudioDevice() {
    if (!m_open) return;
    // Stopping takes the streams' effects off, so they can go; then the chunk they played.
    Mix_HaltChannel(-1);
    m_streams.clear();
    m_silence.reset();
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

int AudioDevice::allocate_channel() {
    if (!m_open) return -1;
    for (size_t i = 0; i < m_channel_used.size(); ++i)
        if (!m_channel_used[i]) {
            m_channel_used[i] = true;
            return static_cast<int>(i);
        }
    int index = static_cast<int>(m_channel_used.size());
    int count = Mix_AllocateChannels(index * 2);
    m_channel_used.resize(static_cast<size_t>(count), false);
    if (index >= count) return -1;
    m_channel_used[static_cast<size_t>(index)] = true;
    return index;
}

void AudioDevice::release_channel(int channel) {
    if (!m_open || channel < 0 || static_cast<size_t>(channel) >= m_channel_used.size()) return;
    halt(channel);
    Mix_Volume(channel, MIX_MAX_VOLUME);
    m_channel_used[static_cast<size_t>(channel)] = false;
}

void AudioDevice::play(int channel, const std::shared_ptr<AudioClip>& clip, bool loop) {
    if (!m_open || channel < 0 || !clip || clip->empty()) return;
    if (m_paused) {
        stop_channel(channel);
        m_waiting[channel] = {clip, loop};
        return;
    }
    m_waiting.erase(channel);
    if (clip->streamed()) {
        play_stream(channel, *clip, loop);
        return;
    }
    Mix_PlayChannel(channel, clip->chunk(), loop ? -1 : 0);
    // A song that played here before has lost its effect with the restart.
    m_streams.erase(channel);
}

void AudioDevice::play_stream(int channel, const AudioClip& clip, bool loop) {
    std::string error;
    std::unique_ptr<OggStream> stream = OggStream::open(clip.encoded(), m_format, loop, &error);
    stop_channel(channel);  // what played before, and its effect, go first
    if (!stream || !m_silence) {
        log_error("audio clip '{}' cannot be played: {}", clip.name(), stream ? Mix_GetError() : error);
        return;
    }
    OggStream* feeding = stream.get();
    m_streams[channel] = std::move(stream);
    // The effect goes on before the channel starts, so the song is heard from its first sample.
    if (Mix_RegisterEffect(channel, feed_stream, nullptr, feeding) == 0 || Mix_PlayChannel(channel, m_silence.get(), -1) < 0) {
        log_error("audio clip '{}' cannot be played: {}", clip.name(), Mix_GetError());
        Mix_UnregisterAllEffects(channel);
        m_streams.erase(channel);
    }
}

void AudioDevice::halt(int channel) {
    if (!m_open || channel < 0) return;
    m_waiting.erase(channel);
    stop_channel(channel);
}

void AudioDevice::stop_channel(int channel) {
    // Halting takes the channel's effect off under the mixer's lock; then its song can go.
    Mix_HaltChannel(channel);
    m_streams.erase(channel);
}

void AudioDevice::halt_streams_of(const EncodedSound& bytes) {
    std::vector<int> channels;
    for (const auto& [channel, stream] : m_streams)
        if (stream->bytes() == bytes) channels.push_back(channel);
    for (int channel : channels) halt(channel);
}

void AudioDevice::end_finished_streams() {
    std::vector<int> channels;
    for (const auto& [channel, stream] : m_streams)
        if (stream->finished()) channels.push_back(channel);
    for (int channel : channels) halt(channel);
}

void AudioDevice::set_paused(bool paused) {
    if (!m_open || paused == m_paused) return;
    m_paused = paused;
    if (paused) {
        Mix_Pause(-1);
        return;
    }
    Mix_Resume(-1);
    std::map<int, Waiting> waiting;
    waiting.swap(m_waiting);
    for (auto& [channel, start] : waiting)
        if (auto clip = start.clip.lock()) play(channel, clip, start.loop);
}

}  // namespace lacq
