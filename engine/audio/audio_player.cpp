/*
 * Keeps a player's timing on the clock from now(), separate from the mixer channel that sounds it.
 * play() records the start time, length and loop flag, and is_playing() and time() work from those
 * alone. The channel is taken on first need and kept across stops until the player is destroyed.
 */
#include "engine/audio/audio_player.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_system.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"

namespace lacq {

AudioPlayer::~AudioPlayer() { release_channel(); }

double AudioPlayer::now() const {
    if (AudioSystem* audio = world().system<AudioSystem>()) return audio->clock(world());
    return world().time().real_time();
}

void AudioPlayer::play() {
    if (!is_active_and_enabled()) return;
    stop();
    // Asking empty() may wait for the clip to finish loading.
    if (!m_clip || m_clip->empty()) return;
    // A channel index means something only on the device that gave it, so a clip from another
    // device needs a new channel.
    if (m_channel < 0 || m_device != m_clip->device()) {
        release_channel();
        m_device = m_clip->device();
        m_channel = m_device->allocate_channel();
    }
    m_playing = true;
    m_playing_looped = m_loop;
    m_started_at = now();
    m_playing_duration = m_clip->duration();
    // Without a channel the player still counts as playing and keeps time.
    if (m_channel < 0) return;
    apply_volume();
    m_device->play(m_channel, m_clip, m_playing_looped);
}

void AudioPlayer::stop() {
    m_playing = false;
    if (m_device && m_channel >= 0) m_device->halt(m_channel);
}

bool AudioPlayer::is_playing() const {
    if (!m_playing) return false;
    return m_playing_looped || now() < m_started_at + m_playing_duration;
}

double AudioPlayer::time() const {
    if (!is_playing()) return 0;
    double t = now() - m_started_at;
    // A 2 second loop started at 10 reads 1 at clock time 15.
    return m_playing_looped ? std::fmod(t, m_playing_duration) : t;
}

void AudioPlayer::set_mute(bool mute) {
    m_mute = mute;
    apply_volume();
}

void AudioPlayer::set_volume(float volume) {
    m_volume = std::clamp(volume, 0.0f, 1.0f);
    apply_volume();
}

void AudioPlayer::apply_volume() const {
    if (m_channel < 0) return;
    if (!m_device) return;
    m_device->set_volume(m_channel, m_mute ? 0 : static_cast<int>(std::lround(m_volume * Mixer::kMaxVolume)));
}

void AudioPlayer::release_channel() {
    m_playing = false;
    if (m_device && m_channel >= 0) m_device->release_channel(m_channel);
    m_channel = -1;
    m_device.reset();
}

}  // namespace lacq
