#include "engine/audio/audio_system.h"

#include "engine/core/world.h"

namespace lacq {

AudioSystem::AudioSystem() : m_device(AudioDevice::acquire()) {}

void AudioSystem::begin_frame(World& world) {
    bool paused = world.application().is_paused();
    if (paused == m_paused) return;
    m_paused = paused;
    m_device->set_paused(paused);
}

}  // namespace lacq
