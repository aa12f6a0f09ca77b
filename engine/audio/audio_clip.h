#pragma once
// A sound decoded into memory from a WAV or OGG file, ready for the mixer. Clips are shared:
// scenes hand the same clip to several players and fields. A clip keeps the mixer open while
// it lives (its samples are in the mixer's format).
//
// A file that is missing or cannot be decoded logs one line naming it and gives an empty
// clip: it has no samples, a duration of 0 and plays nothing.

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
    // Decodes the file now (opening the mixer if nobody holds it yet).
    static std::shared_ptr<AudioClip> load(const std::string& path);

    AudioClip(Key, std::string name);
    ~AudioClip();
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    // The file name without folder and extension ("button" for ".../button.wav").
    const std::string& name() const { return m_name; }
    // Seconds of sound, from the decoded samples.
    double duration() const { return m_duration; }
    bool empty() const { return m_chunk == nullptr; }

    Mix_Chunk* chunk() const { return m_chunk; }
    const std::shared_ptr<AudioDevice>& device() const { return m_device; }

private:
    std::string m_name;
    double m_duration = 0;
    std::shared_ptr<AudioDevice> m_device;  // outlives the chunk
    Mix_Chunk* m_chunk = nullptr;           // owned; freed in the destructor
};

using AudioClipRef = std::shared_ptr<AudioClip>;

}  // namespace lacq
