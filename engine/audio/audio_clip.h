#pragma once
// A sound decoded into memory from a WAV or OGG file, ready for the mixer. Clips are shared:
// scenes hand the same clip to several players and fields. A clip keeps the mixer open while
// it lives (its samples are in the mixer's format).
//
// A file that is missing or cannot be decoded logs one line naming it (a missing one at once,
// one that does not decode when its samples are first asked for) and gives an empty clip: it
// has no samples, a duration of 0 and plays nothing.

#include <future>
#include <memory>
#include <string>

#include "engine/audio/audio_device.h"

struct Mix_Chunk;

namespace lacq {

class AudioClip {
    struct Key {
        explicit Key() = default;
    };

public:
    // Starts decoding the file on a worker thread (opening the mixer if nobody holds it yet)
    // and returns at once; the first question about the samples waits for the decoding to
    // finish. Without a worker thread it decodes here.
    static std::shared_ptr<AudioClip> load(const std::string& path);

    AudioClip(Key, std::string name);
    ~AudioClip();
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    // The file name without folder and extension ("button" for ".../button.wav").
    const std::string& name() const { return m_name; }
    // Seconds of sound, from the decoded samples.
    double duration() const {
        finish();
        return m_duration;
    }
    bool empty() const {
        finish();
        return m_chunk == nullptr;
    }

    Mix_Chunk* chunk() const {
        finish();
        return m_chunk;
    }
    const std::shared_ptr<AudioDevice>& device() const { return m_device; }

private:
    // Waits for the decoding, takes its result and logs its failure (on the caller's thread,
    // the main one).
    void finish() const;

    std::string m_name;
    std::string m_path;
    mutable double m_duration = 0;
    std::shared_ptr<AudioDevice> m_device;  // outlives the chunk
    mutable Mix_Chunk* m_chunk = nullptr;   // owned; freed in the destructor
    mutable std::future<Mix_Chunk*> m_decoding;
    mutable std::string m_decode_error;  // set by the worker, read once it is done
};

using AudioClipRef = std::shared_ptr<AudioClip>;

}  // namespace lacq
