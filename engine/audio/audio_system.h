#pragma once
// The engine's audio module in the frame: it opens the mixer for the world's lifetime (or
// runs silent, with one log line, when there is no audio device) and pauses every channel
// while the application is in the background. Players keep their own time; see
// audio_player.h. Owned by whoever wires the world; it must outlive its registration.

#include <memory>

#include "engine/audio/audio_device.h"
#include "engine/core/frame_system.h"

namespace lacq {

class AudioSystem : public FrameSystem {
public:
    AudioSystem();

    bool silent() const { return m_device->silent(); }
    AudioDevice& device() const { return *m_device; }

    void begin_frame(World& world) override;

private:
    std::shared_ptr<AudioDevice> m_device;
    bool m_paused = false;
};

}  // namespace lacq
