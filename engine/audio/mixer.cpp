#include "engine/audio/mixer.h"

#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>

#include <fmt/format.h>

#include "engine/core/file_read.h"

#if __has_include(<alsa/asoundlib.h>)
#include <alsa/asoundlib.h>
#define LACQ_HAVE_ALSA 1
#endif

namespace lacq {
namespace {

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
#else
    QuietAlsa() = default;
#endif
    QuietAlsa(const QuietAlsa&) = delete;
    QuietAlsa& operator=(const QuietAlsa&) = delete;
};

// SDL chooses its sample converters (SSE2 or plain) the first time a conversion is set up,
// from the CPU's features, which it also reads in lazily; neither step is guarded. A thread
// arriving while another is half-way can find no converter chosen and fail with "No
// conversion from source format to float available" (twelve threads converting at once in a
// fresh process: every other run). So the process's first conversion is a small one made
// here, once: Mixer::open makes it on the main thread before any clip can load, and a
// conversion that comes first all the same waits for it. After it SDL only reads that choice
// and each conversion works on its own buffers. The clips load on one thread now, but a
// conversion on any other (a tool's, a test's) still meets SDL's unguarded first use.
std::once_flag s_converters_ready;

void prepare_converters() {
    std::call_once(s_converters_ready, [] {
        // Every step a clip may need: 8 to 16 bits, through float, mono to stereo, resampling.
        SDL_AudioCVT cvt;
        if (SDL_BuildAudioCVT(&cvt, AUDIO_U8, 1, 22050, AUDIO_S16SYS, 2, 44100) <= 0) return;
        std::vector<uint8_t> work(static_cast<size_t>(64 * cvt.len_mult), 0x80);
        cvt.buf = work.data();
        cvt.len = 64;
        SDL_ConvertAudio(&cvt);
    });
}

}  // namespace

class Mixer::Locked {
public:
    explicit Locked(SDL_AudioDeviceID device) : m_device(device) { SDL_LockAudioDevice(m_device); }
    ~Locked() { SDL_UnlockAudioDevice(m_device); }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;

private:
    SDL_AudioDeviceID m_device;
};

std::unique_ptr<Mixer> Mixer::open(std::string* error) {
    prepare_converters();
    QuietAlsa quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        *error = SDL_GetError();
        return nullptr;
    }
    auto mixer = std::make_unique<Mixer>(Key{});
    mixer->m_subsystem = true;
    SDL_AudioSpec want{};
    want.freq = kFrequency;
    want.format = AUDIO_S16SYS;
    want.channels = kChannels;
    want.samples = kBufferFrames;
    want.callback = &Mixer::callback;
    want.userdata = mixer.get();
    SDL_AudioSpec have{};
    // No changes allowed: a device that plays another format gets ours converted by SDL.
    mixer->m_device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (mixer->m_device == 0) {
        *error = SDL_GetError();
        return nullptr;
    }
    mixer->m_format = {have.format, have.freq, have.channels};
    const char* driver = SDL_GetCurrentAudioDriver();
    mixer->m_driver = driver ? driver : "";
    mixer->m_scratch.resize(std::max<size_t>(have.size, 4096));
    SDL_PauseAudioDevice(mixer->m_device, 0);
    return mixer;
}

Mixer::Mixer(Key) {}

Mixer::~Mixer() {
    // Closing waits for the audio thread, so no buffer is being mixed once the channels go.
    if (m_device != 0) SDL_CloseAudioDevice(m_device);
    if (m_subsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

int Mixer::allocate_channels(int count) {
    if (count > channel_count()) {
        Locked lock(m_device);
        m_channels.resize(static_cast<size_t>(count));
    }
    return channel_count();
}

Mixer::Channel Mixer::stop(Channel& channel) {
    Channel held;
    held.samples = std::move(channel.samples);
    held.stream = std::move(channel.stream);
    channel.samples.reset();
    channel.stream.reset();
    channel.at = 0;
    channel.playing = false;
    channel.paused = false;
    return held;
}

void Mixer::play(int channel, DecodedSound samples, bool loop) {
    if (!valid(channel)) return;
    Channel old;
    const size_t frame = static_cast<size_t>(m_format.channels) * SDL_AUDIO_BITSIZE(m_format.format) / 8;
    Locked lock(m_device);
    Channel& c = m_channels[static_cast<size_t>(channel)];
    old = stop(c);
    if (!samples || samples->size() < frame) return;
    c.samples = std::move(samples);
    c.loop = loop;
    c.playing = true;
}

void Mixer::play(int channel, std::unique_ptr<OggStream> stream) {
    if (!valid(channel)) return;
    Channel old;
    Locked lock(m_device);
    Channel& c = m_channels[static_cast<size_t>(channel)];
    old = stop(c);
    if (!stream) return;
    c.stream = std::move(stream);
    c.playing = true;
}

void Mixer::halt(int channel) {
    if (!valid(channel)) return;
    Channel old;
    Locked lock(m_device);
    old = stop(m_channels[static_cast<size_t>(channel)]);
}

void Mixer::halt_playing(const std::vector<uint8_t>* bytes) {
    if (!bytes) return;
    std::vector<Channel> old;
    Locked lock(m_device);
    for (Channel& c : m_channels)
        if (c.samples.get() == bytes || (c.stream && c.stream->bytes().get() == bytes)) old.push_back(stop(c));
}

void Mixer::release_stopped() {
    // Nothing ended by itself since the last time: no need to wait for the callback.
    const uint32_t ended = m_ended.load(std::memory_order_acquire);
    if (ended == m_released) return;
    m_released = ended;
    std::vector<Channel> old;
    Locked lock(m_device);
    for (Channel& c : m_channels)
        if (!c.playing && (c.samples || c.stream)) old.push_back(stop(c));
}

void Mixer::pause_all() {
    Locked lock(m_device);
    for (Channel& c : m_channels)
        if (c.playing) c.paused = true;
}

void Mixer::resume_all() {
    Locked lock(m_device);
    for (Channel& c : m_channels) c.paused = false;
}

bool Mixer::playing(int channel) const {
    if (!valid(channel)) return false;
    Locked lock(m_device);
    return m_channels[static_cast<size_t>(channel)].playing;
}

bool Mixer::paused(int channel) const {
    if (!valid(channel)) return false;
    Locked lock(m_device);
    const Channel& c = m_channels[static_cast<size_t>(channel)];
    return c.playing && c.paused;
}

int Mixer::volume(int channel) const {
    // The callback only reads the volume, and only this thread writes it.
    return valid(channel) ? m_channels[static_cast<size_t>(channel)].volume : 0;
}

void Mixer::set_volume(int channel, int volume) {
    if (!valid(channel)) return;
    Locked lock(m_device);
    m_channels[static_cast<size_t>(channel)].volume = std::clamp(volume, 0, kMaxVolume);
}

void Mixer::set_tap(Tap tap) {
    Tap old;
    Locked lock(m_device);
    old = std::move(m_tap);
    m_tap = std::move(tap);
}

void SDLCALL Mixer::callback(void* self, Uint8* out, int length) { static_cast<Mixer*>(self)->mix(out, length); }

void Mixer::mix(uint8_t* out, int length) {
    std::memset(out, m_format.silence(), static_cast<size_t>(length));
    for (Channel& c : m_channels) {
        if (!c.playing || c.paused) continue;
        if (c.stream) mix_stream(c, out, length);
        else mix_samples(c, out, length);
    }
    if (m_tap) m_tap(out, length);
}

void Mixer::mix_samples(Channel& c, uint8_t* out, int length) {
    const std::vector<uint8_t>& samples = *c.samples;
    int done = 0;
    while (done < length && c.playing) {
        const size_t n = std::min(static_cast<size_t>(length - done), samples.size() - c.at);
        SDL_MixAudioFormat(out + done, samples.data() + c.at, m_format.format, static_cast<Uint32>(n), c.volume);
        done += static_cast<int>(n);
        c.at += n;
        if (c.at < samples.size()) continue;
        c.at = 0;
        if (c.loop) continue;
        c.playing = false;  // the samples stay held until the main thread frees them
        m_ended.fetch_add(1, std::memory_order_release);
    }
}

void Mixer::mix_stream(Channel& c, uint8_t* out, int length) {
    int done = 0;
    while (done < length) {
        const int n = std::min(length - done, static_cast<int>(m_scratch.size()));
        // Read at every volume, so a silent channel still moves on through the song.
        c.stream->read(m_scratch.data(), n);
        SDL_MixAudioFormat(out + done, m_scratch.data(), m_format.format, static_cast<Uint32>(n), c.volume);
        done += n;
    }
    // Heard to its end: the channel stops as one playing samples does.
    if (c.stream->finished()) {
        c.playing = false;
        m_ended.fetch_add(1, std::memory_order_release);
    }
}

namespace {
// A chunk id as a log line can show it.
std::string printable_chunk_id(const std::string& id) {
    std::string out;
    for (char c : id) out += (c >= 0x20 && c < 0x7f) ? c : '?';
    return out;
}

// Effects are seconds long; these bounds leave room for minutes of sound.
constexpr int kMinWavRate = 4000;
constexpr int kMaxWavRate = 384000;
constexpr uint64_t kMaxDecodedWavBytes = uint64_t{256} << 20;
constexpr size_t kMaxWavFileBytes = size_t{64} << 20;

// Why the RIFF chunks of a WAV file do not fit in the file, or empty. SDL allocates what a
// chunk claims before it reads it, so a small file whose data chunk claims 4 GiB is refused
// here, by its own length.
std::string wav_chunks_refusal(const std::string& bytes) {
    auto u32 = [&](size_t at) {
        return static_cast<uint32_t>(static_cast<unsigned char>(bytes[at])) |
               static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 8 |
               static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 16 |
               static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 3])) << 24;
    };
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0)
        return "it is not a RIFF WAVE file";
    for (size_t at = 12; at + 8 <= bytes.size();) {
        uint64_t length = u32(at + 4);
        uint64_t left = bytes.size() - (at + 8);
        if (length > left)
            return fmt::format("its '{}' chunk claims {} bytes, but only {} follow in the file",
                               printable_chunk_id(bytes.substr(at, 4)), length, left);
        at += 8 + static_cast<size_t>(length) + static_cast<size_t>(length & 1);  // chunks are padded to even lengths
    }
    return {};
}
}  // namespace

DecodedSound decode_wav(const std::string& path, const MixerFormat& to, std::string* error) {
    prepare_converters();
    SDL_AudioSpec wav_format{};
    Uint8* raw = nullptr;
    Uint32 raw_length = 0;
    std::string fault;
    std::optional<std::string> bytes = read_data_file(path, &fault, kMaxWavFileBytes);
    if (!bytes) {
        *error = fault;
        return nullptr;
    }
    if (std::string why = wav_chunks_refusal(*bytes); !why.empty()) {
        *error = why;
        return nullptr;
    }
    SDL_RWops* file = SDL_RWFromConstMem(bytes->data(), static_cast<int>(bytes->size()));
    if (!file || !SDL_LoadWAV_RW(file, 1, &wav_format, &raw, &raw_length)) {
        *error = SDL_GetError();
        return nullptr;
    }
    std::unique_ptr<Uint8, decltype(&SDL_FreeWAV)> wav(raw, &SDL_FreeWAV);
    if (raw_length == 0) {
        *error = "no sound in it";
        return nullptr;
    }
    // A header may claim a rate no sound has (1 Hz), which would make a few bytes of samples
    // convert into gigabytes; the converted size is known before anything is allocated.
    if (wav_format.freq < kMinWavRate || wav_format.freq > kMaxWavRate) {
        *error = fmt::format("its sample rate of {} Hz is out of range ({} to {})", wav_format.freq, kMinWavRate, kMaxWavRate);
        return nullptr;
    }
    // Converted whole in one go: SDL_AudioStream would keep the resampler's last few hundred
    // frames back even when flushed, and the clip would come out short.
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, wav_format.format, wav_format.channels, wav_format.freq, to.format, static_cast<Uint8>(to.channels),
                          to.frequency) < 0) {
        *error = std::string("it cannot be converted to the mixer's format: ") + SDL_GetError();
        return nullptr;
    }
    const size_t frame = static_cast<size_t>(to.channels) * SDL_AUDIO_BITSIZE(to.format) / 8;
    const uint64_t work_bytes = uint64_t{raw_length} * static_cast<uint64_t>(std::max(cvt.len_mult, 1));
    if (work_bytes > kMaxDecodedWavBytes) {
        *error = fmt::format("it would take {} bytes decoded, more than the {} an effect may", work_bytes, kMaxDecodedWavBytes);
        return nullptr;
    }
    std::vector<uint8_t> work(static_cast<size_t>(raw_length) * static_cast<size_t>(std::max(cvt.len_mult, 1)));
    std::memcpy(work.data(), wav.get(), raw_length);
    wav.reset();
    cvt.buf = work.data();
    cvt.len = static_cast<int>(raw_length);
    if (cvt.needed && SDL_ConvertAudio(&cvt) != 0) {
        *error = std::string("it cannot be converted to the mixer's format: ") + SDL_GetError();
        return nullptr;
    }
    const size_t converted = cvt.needed ? static_cast<size_t>(cvt.len_cvt) : raw_length;
    work.resize(frame ? converted / frame * frame : 0);  // whole frames only
    work.shrink_to_fit();
    if (work.empty()) {
        *error = "no sound in it";
        return nullptr;
    }
    return std::make_shared<const std::vector<uint8_t>>(std::move(work));
}

}  // namespace lacq
