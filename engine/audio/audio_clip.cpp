#include "engine/audio/audio_clip.h"

#include <SDL_mixer.h>

#include <filesystem>
#include <system_error>

#include "engine/core/log.h"

namespace lacq {

std::shared_ptr<AudioClip> AudioClip::load(const std::string& path) {
    auto clip = std::make_shared<AudioClip>(Key{}, std::filesystem::path(path).stem().string());
    std::shared_ptr<AudioDevice> device = AudioDevice::acquire();
    if (!device->is_open()) {
        log_error("audio clip '{}' not loaded: no mixer to decode it", path);
        return clip;
    }
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        log_error("audio clip '{}' not loaded: no such file", path);
        return clip;
    }
    Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());
    if (!chunk) {
        log_error("audio clip '{}' not loaded: {}", path, Mix_GetError());
        return clip;
    }
    clip->m_device = std::move(device);
    clip->m_chunk = chunk;
    clip->m_duration = static_cast<double>(chunk->alen) / clip->m_device->bytes_per_second();
    return clip;
}

AudioClip::AudioClip(Key, std::string name) : m_name(std::move(name)) {}

AudioClip::~AudioClip() {
    // Mix_FreeChunk halts any channel still playing these samples.
    if (m_chunk) Mix_FreeChunk(m_chunk);
}

}  // namespace lacq
