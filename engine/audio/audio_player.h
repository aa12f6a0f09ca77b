#pragma once
// A sound source on a scene object: one current clip, played from its beginning by play().
//
// Whether it is playing and where it is in the clip are kept on the world's real-time clock,
// not read back from the sound card: a clip of duration d started at t is playing until t + d
// (for ever when looping), so headless runs give the same answers every time. The mixer
// channel of the player (one per player, taken at its first play) is what makes it heard.
//
//  - background: while the application is paused the clock stands still (the audio system's
//    clock, see audio_system.h) and the channel is paused: nothing is heard, a clip does not
//    reach its end there, and a play() there starts on the return. Back in the foreground
//    every clip goes on from where it was. Without an audio system the world's real time is
//    the clock.
//  - mute: keeps playing silently; the position advances and unmuting lets the rest be heard.
//  - enabled (the behaviour's flag, or the object's activity): a disabled player is silent,
//    does not start, and disabling it stops it.
//  - an empty or missing clip plays nothing: play() leaves the player stopped.
//  - loop and volume: loop is taken at each play(); volume (0 to 1) applies at once.

#include <memory>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/reflect_fwd.h"

namespace lacq {

class AudioPlayer : public Behaviour {
public:
    static void reflect(scene::Reflector<AudioPlayer>& r);

    AudioPlayer() = default;
    ~AudioPlayer() override;

    const AudioClipRef& clip() const { return m_clip; }
    void set_clip(AudioClipRef clip) { m_clip = std::move(clip); }

    // Restarts the current clip from its beginning, cutting off what was playing.
    void play();
    void stop();
    bool is_playing() const;
    // Seconds into the current clip while playing, else 0.
    double time() const;

    bool mute() const { return m_mute; }
    void set_mute(bool mute);
    float volume() const { return m_volume; }
    void set_volume(float volume);
    bool loop() const { return m_loop; }
    void set_loop(bool loop) { m_loop = loop; }

    // The mixer channel this player plays on; -1 before its first play.
    int channel() const { return m_channel; }

    void on_disable() override { stop(); }
    void on_destroy() override { release_channel(); }

private:
    double now() const;
    void apply_volume() const;
    void release_channel();

    AudioClipRef m_clip;
    bool m_mute = false;
    bool m_loop = false;
    float m_volume = 1;

    bool m_playing = false;
    bool m_playing_looped = false;
    double m_started_at = 0;
    double m_playing_duration = 0;

    std::shared_ptr<AudioDevice> m_device;  // held while the player has a channel
    int m_channel = -1;
};

}  // namespace lacq
