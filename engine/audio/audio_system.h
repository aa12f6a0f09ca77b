#pragma once
// The engine's audio module in the frame: it opens the mixer for the world's lifetime (or
// runs silent, with one log line, when there is no audio device) and pauses every channel
// while the application is in the background. Players keep their own time, on this system's
// clock; see audio_player.h. Owned by whoever wires the world; it must outlive its
// registration, and serves one world.

#include <memory>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_device.h"
#include "engine/core/frame_system.h"
#include "engine/core/target.h"

namespace lacq {

class AudioSystem : public FrameSystem {
public:
    AudioSystem();
    // Resumes the mixer if this system paused it, so a later system finds it playing.
    ~AudioSystem() override;
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    bool silent() const { return m_device->silent(); }
    AudioDevice& device() const { return *m_device; }

    void begin_frame(World& world) override {
        follow_pause(world);
        m_device->release_finished();
        // Without worker threads the scene's clips decode one a frame, here.
        if (!target::kWorkerThreads) AudioClip::load_next_here();
    }

    // The world's real time less the time spent in the background: it stands still while the
    // application is paused, so a clip keeps its position there and goes on from it on return
    // (and a clip never reaches its end, to be played again, in the background). A change of
    // the pause is taken up here too, not only at the start of the next frame.
    double clock(World& world);

private:
    // Pauses or resumes the mixer and the clock as the application went or came back.
    void follow_pause(World& world);

    std::shared_ptr<AudioDevice> m_device;
    bool m_paused = false;
    double m_paused_at = 0;   // real time the pause began
    double m_paused_for = 0;  // real time spent paused before the current pause
};

}  // namespace lacq
