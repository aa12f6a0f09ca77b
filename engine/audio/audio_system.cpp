/*
 * Provides a clock that leaves out time spent paused, switching the mixer's pause in the same
 * step.
 */
#include "engine/audio/audio_system.h"

#include "engine/core/world.h"

namespace lacq {

AudioSystem::AudioSystem() : m_device(AudioDevice::acquire()) {}

AudioSystem::~AudioSystem() {
    if (m_paused) m_device->set_paused(false);
}

void AudioSystem::follow_pause(World& world) {
    bool paused = world.application().is_paused();
    if (paused == m_paused) return;
    m_paused = paused;
    double now = world.time().real_time();
    if (paused) m_paused_at = now;
    else m_paused_for += now - m_paused_at;
    m_device->set_paused(paused);
}

double AudioSystem::clock(World& world) {
    follow_pause(world);
    return (m_paused ? m_paused_at : world.time().real_time()) - m_paused_for;
}

}  // namespace lacq
