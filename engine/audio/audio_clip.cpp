#include "engine/audio/audio_clip.h"

#include <SDL_mixer.h>

#include <filesystem>
#include <system_error>

#include "engine/core/log.h"

namespace lacq {

std::shared_ptr<AudioClip> AudioClip::load(const std::string& path) {
    auto clip = std::make_shared<AudioClip>(Key{}, std::filesystem::path(path).stem().string());
    clip->m_path = path;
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
    clip->m_device = std::move(device);
    // Decoding a song takes a while; the scene goes on being built meanwhile. The worker
    // touches only the file and its own chunk; the clip is not used until it is done.
    std::string* error = &clip->m_decode_error;
    auto decode = [path, error]() -> Mix_Chunk* {
        Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());
        if (!chunk) *error = Mix_GetError();
        return chunk;
    };
    try {
        clip->m_decoding = std::async(std::launch::async, decode);
    } catch (const std::system_error&) {
        clip->m_decoding = std::async(std::launch::deferred, decode);  // no thread: here, when asked
    }
    return clip;
}

void AudioClip::finish() const {
    if (!m_decoding.valid()) return;
    m_chunk = m_decoding.get();
    if (!m_chunk) {
        log_error("audio clip '{}' not loaded: {}", m_path, m_decode_error);
        return;
    }
    m_duration = static_cast<double>(m_chunk->alen) / m_device->bytes_per_second();
}

AudioClip::AudioClip(Key, std::string name) : m_name(std::move(name)) {}

AudioClip::~AudioClip() {
    finish();
    // Mix_FreeChunk halts any channel still playing these samples.
    if (m_chunk) Mix_FreeChunk(m_chunk);
}

}  // namespace lacq
