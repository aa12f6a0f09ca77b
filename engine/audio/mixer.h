#pragma once
// The game's mixer: SDL's audio device, opened by us with a callback of our own, and channels
// mixed into it. Signed 16-bit stereo at 44100 Hz in buffers of 1024 frames; a device that
// wants something else gets it through SDL's own conversion, so the channels always mix in
// that one format.
//
// A channel plays either decoded samples in the mixer's format (an effect, once or looping)
// or an OggStream (a song, decoded as it is heard). Each has a volume of 0 to kMaxVolume; the
// channels are summed with clamping at the format's limits. A channel playing samples holds
// a reference to them, so they outlive every buffer mixed from them.
//
// Every change takes the device's lock, so the callback, on SDL's audio thread, sees each
// channel before or after a change and never half-way. The callback never frees anything:
// what a channel let go of by itself (a clip or song heard to its end) is freed by
// release_stopped() or the channel's next start, on the caller's thread.
//
// The callback holds the device's lock while it mixes, and a song is decoded there, as it is
// heard; the main thread's call of every frame, release_stopped(), takes the lock only when a
// channel has ended since the last one, so it never waits behind that decoding. Effects are
// decoded on the clips' loader thread (decode_wav), which takes no lock of the mixer's.
//
// One thread (the main one) changes channels; the tap runs on the audio thread.

#include <SDL_audio.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/ogg_stream.h"

namespace lacq {

// Samples decoded whole, in the mixer's format.
using DecodedSound = std::shared_ptr<const std::vector<uint8_t>>;

class Mixer {
    struct Key {
        explicit Key() = default;
    };

public:
    static constexpr int kMaxVolume = 128;
    static constexpr int kFrequency = 44100;
    static constexpr int kChannels = 2;
    static constexpr int kBufferFrames = 1024;

    // Opens SDL's audio device on the current driver and starts mixing (silence, with no
    // channel playing); null, and `error` says why, when no device opens.
    static std::unique_ptr<Mixer> open(std::string* error);

    explicit Mixer(Key);
    ~Mixer();
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    const MixerFormat& format() const { return m_format; }
    // The name of the driver the device is open on ("alsa", "dummy", "disk").
    const std::string& driver() const { return m_driver; }

    // Grows to at least `count` channels (never fewer than there are); returns how many there
    // are now. A new channel is stopped, at full volume.
    int allocate_channels(int count);
    int channel_count() const { return static_cast<int>(m_channels.size()); }

    // Starts the channel from the first sample, cutting off what it played, and un-pauses it.
    // Empty samples or a null stream leave it stopped.
    void play(int channel, DecodedSound samples, bool loop);
    void play(int channel, std::unique_ptr<OggStream> stream);
    void halt(int channel);
    // Stops every channel playing these samples or streaming these bytes.
    void halt_playing(const std::vector<uint8_t>* bytes);
    // Frees what the channels that stopped by themselves still held.
    void release_stopped();

    // Pauses every playing channel where it is; resume_all() goes on from there.
    void pause_all();
    void resume_all();

    bool playing(int channel) const;
    // Playing, but held where it is.
    bool paused(int channel) const;
    int volume(int channel) const;
    // 0 (silent, the position still advancing) to kMaxVolume (the samples as they are).
    void set_volume(int channel, int volume);

    // Called on the audio thread with every buffer the mixer made, just before the device
    // takes it; null takes it off. For tests, which listen to what would be heard.
    using Tap = std::function<void(const uint8_t* samples, int length)>;
    void set_tap(Tap tap);

private:
    struct Channel {
        DecodedSound samples;
        std::unique_ptr<OggStream> stream;
        size_t at = 0;  // bytes into the samples
        bool loop = false;
        bool playing = false;
        bool paused = false;
        int volume = kMaxVolume;
    };
    // Holds the device's lock, so the callback is not mixing, for a change to the channels.
    class Locked;

    static void SDLCALL callback(void* self, Uint8* out, int length);
    void mix(uint8_t* out, int length);
    void mix_samples(Channel& channel, uint8_t* out, int length);
    void mix_stream(Channel& channel, uint8_t* out, int length);
    bool valid(int channel) const { return channel >= 0 && channel < channel_count(); }
    // Stops the channel and hands over what it held, to be freed once the lock is let go.
    Channel stop(Channel& channel);

    SDL_AudioDeviceID m_device = 0;
    bool m_subsystem = false;
    MixerFormat m_format;
    std::string m_driver;
    std::vector<Channel> m_channels;
    // Channels that ended by themselves, counted by the callback; the count release_stopped()
    // last acted on.
    std::atomic<uint32_t> m_ended{0};
    uint32_t m_released = 0;
    std::vector<uint8_t> m_scratch;  // a stream's samples before they are mixed in
    Tap m_tap;
};

// Reads a WAV file and converts it to the mixer's format; null, and `error` says why, when it
// cannot be read or holds no sound. Any thread: SDL's converters are set up by Mixer::open
// before the first clip decodes (see mixer.cpp).
DecodedSound decode_wav(const std::string& path, const MixerFormat& to, std::string* error);

}  // namespace lacq
