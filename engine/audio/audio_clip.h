#pragma once
// A sound ready for the mixer, from a WAV or an OGG file. Clips are shared: scenes hand the
// same clip to several players and fields. A clip keeps the mixer open while it lives.
//
// A WAV (an effect) is decoded whole into the mixer's format. An OGG (a song) is kept as its
// compressed bytes and decoded as it plays, by a stream of each channel playing it (see
// ogg_stream.h), so a song in memory costs its file, not its samples.
//
// A file that is missing or cannot be decoded logs one line naming it (a missing one at once,
// one that does not decode when its samples are first asked for) and gives an empty clip: it
// has no samples, a duration of 0 and plays nothing.

#include <future>
#include <memory>
#include <string>

#include "engine/audio/audio_device.h"
#include "engine/audio/mixer.h"
#include "engine/audio/ogg_stream.h"

namespace lacq {

class AudioClip {
    struct Key {
        explicit Key() = default;
    };

public:
    // Queues the file for the clips' loader thread (opening the mixer if nobody holds it yet)
    // and returns at once: a WAV is decoded there, an OGG read and checked, one clip after
    // another in the order asked. The first question about the samples waits for this clip's
    // turn to finish. Without a loader thread (the browser) the clips load a few milliseconds'
    // worth a frame (load_next_here, from AudioSystem), or here when asked about before their turn.
    static std::shared_ptr<AudioClip> load(const std::string& path);
    // Without a loader thread: loads waiting clips on this thread for a few milliseconds (one at
    // least); false when none waited. With one: nothing, false.
    static bool load_next_here();

    AudioClip(Key, std::string name);
    ~AudioClip();
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    // The file name without folder and extension ("button" for ".../button.wav").
    const std::string& name() const { return m_name; }
    // Seconds of sound, from the decoded samples or the song's own length.
    double duration() const {
        finish();
        return m_duration;
    }
    bool empty() const {
        finish();
        return !m_samples && !m_encoded;
    }
    // Decoded as it plays (an OGG song); its bytes are encoded(), it has no samples().
    bool streamed() const { return m_streamed; }

    // An effect's samples, decoded whole in the mixer's format.
    const DecodedSound& samples() const {
        finish();
        return m_samples;
    }
    const EncodedSound& encoded() const {
        finish();
        return m_encoded;
    }
    const std::shared_ptr<AudioDevice>& device() const { return m_device; }

    // What the worker hands over.
    struct Loaded;

private:
    // Waits for the worker, takes its result and logs its failure (on the caller's thread,
    // the main one).
    void finish() const;

    std::string m_name;
    std::string m_path;
    bool m_streamed = false;
    mutable double m_duration = 0;
    std::shared_ptr<AudioDevice> m_device;  // outlives the samples
    // A channel playing them holds them too; the clip going stops those channels.
    mutable DecodedSound m_samples;
    mutable EncodedSound m_encoded;
    mutable std::future<std::shared_ptr<Loaded>> m_loading;
};

using AudioClipRef = std::shared_ptr<AudioClip>;

}  // namespace lacq
