#pragma once
// The process's audio: the game's mixer (mixer.h) on SDL's audio device. It is opened when
// first acquired and closed when the last holder lets go; the audio system, every loaded clip
// and every player with a channel hold it, so a clip's samples are freed before the mixer
// closes.
//
// A streamed clip (a song) plays on its channel like any other: the channel decodes the song
// through an OggStream of its own as the mixer asks for samples. So the channel pauses,
// resumes where it was, takes its volume and stops exactly as one playing decoded samples.
//
// Opening tries the platform's audio device first. Without one the mixer is opened on SDL's
// dummy driver instead: nothing is heard, but clips still decode and players keep time, so
// the game runs the same, silently. That case writes exactly one log line.
//
// Main thread only.

#include <map>
#include <memory>
#include <vector>

#include "engine/audio/mixer.h"
#include "engine/audio/ogg_stream.h"

namespace lacq {

class AudioClip;

class AudioDevice {
    struct Key {
        explicit Key() = default;
    };

public:
    // The open mixer, opening it first if nobody holds it.
    static std::shared_ptr<AudioDevice> acquire();
    // The mixer if someone holds it, else null; never opens it.
    static std::shared_ptr<AudioDevice> current();

    explicit AudioDevice(Key);
    ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    // The mixer is open and decodes and mixes (on a real device or the dummy driver).
    bool is_open() const { return m_mixer != nullptr; }
    // Nothing is heard: the dummy driver stands in for a missing device.
    bool silent() const { return m_silent; }
    int frequency() const { return m_frequency; }
    int channel_count() const { return m_channels; }
    // Bytes of one second of decoded sound in the mixer's format.
    int bytes_per_second() const { return m_bytes_per_second; }
    const MixerFormat& format() const { return m_format; }
    // The mixer, null when it is not open: its channels can be asked what they do.
    Mixer* mixer() const { return m_mixer.get(); }

    // A mixer channel of one's own, until released; -1 if the mixer is not open.
    int allocate_channel();
    void release_channel(int channel);
    // 0 (silent) to Mixer::kMaxVolume; a released channel goes back to the full volume.
    void set_volume(int channel, int volume);

    // Plays the clip on a channel of one's own from its beginning, once or looping. While the
    // mixer is paused the start waits for the resume: starting a channel would un-pause it.
    void play(int channel, const std::shared_ptr<AudioClip>& clip, bool loop);
    // Stops the channel, or drops its start that waits for the resume.
    void halt(int channel);
    // Stops every channel streaming these bytes, or playing these samples (their clip is
    // going).
    void halt_streams_of(const EncodedSound& bytes);
    void halt_samples_of(const DecodedSound& samples);
    // A channel stops by itself when its clip or song has been heard to its end; this frees
    // what it still held (a song's decoder), once a frame.
    void release_finished();

    // Pauses or resumes every channel (the app going to the background and back).
    void set_paused(bool paused);
    bool paused() const { return m_paused; }

private:
    void play_stream(int channel, const AudioClip& clip, bool loop);

    struct Waiting {
        std::weak_ptr<AudioClip> clip;  // a clip freed meanwhile starts nothing
        bool loop = false;
    };

    bool m_silent = true;
    int m_frequency = 0;
    int m_channels = 0;
    int m_bytes_per_second = 0;
    std::vector<bool> m_channel_used;
    bool m_paused = false;
    std::map<int, Waiting> m_waiting;  // by channel: starts held back while paused
    MixerFormat m_format;
    std::unique_ptr<Mixer> m_mixer;
};

}  // namespace lacq
