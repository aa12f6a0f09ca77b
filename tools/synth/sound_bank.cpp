/*
 * Renders the whole set of sounds and encodes each one, effects as WAV at the shared effect rate
 * and songs as Ogg Vorbis at their own rate. render_all collects the results in memory, and
 * write_all saves them once they are all ready, so an error while rendering leaves no sound file
 * half done.
 */
#include "sound_bank.h"

#include "effects.h"
#include "music.h"
#include "ogg_writer.h"
#include "wav_writer.h"

#include <fmt/format.h>

#include <fstream>
#include <stdexcept>

namespace lacq::synth {

namespace {

// Vorbis quality 0.2 keeps each loop around 100-200 KB while the soft timbres stay clean.
constexpr float k_music_quality = 0.2f;

SoundFile wav(std::string name, Buffer samples) {
    // Encoding has to come before the return, which moves the samples into the result.
    std::vector<uint8_t> bytes = encode_wav(samples, k_effect_rate);
    return {std::move(name), std::move(bytes), std::move(samples), k_effect_rate};
}

// song must be the one the samples were rendered from, since the file takes its rate and title
// from it.
SoundFile ogg(std::string name, const Song& song, Buffer samples) {
    std::vector<uint8_t> bytes = encode_ogg(samples, song.rate, k_music_quality, song.title);
    return {std::move(name), std::move(bytes), std::move(samples), song.rate};
}

}  // namespace

std::vector<SoundFile> render_all() {
    std::vector<SoundFile> files;
    files.push_back(wav("button.wav", button_click()));
    files.push_back(wav("lock.wav", lock_denied()));
    files.push_back(wav("object.wav", object_chosen()));
    files.push_back(wav("camera.wav", camera_shutter()));
    files.push_back(wav("achievement.wav", achievement()));
    // The loop index is both the variant and the digit in the name, so raising the count adds
    // files such as footstep4.wav.
    for (int i = 0; i < k_footstep_variants; ++i) {
        files.push_back(wav(fmt::format("footstep{}.wav", i), footstep(i)));
    }
    for (int i = 0; i < k_footstep_variants; ++i) {
        files.push_back(wav(fmt::format("walk{}.wav", i), walk_step(i)));
    }
    for (int i = 0; i < k_ring_chimes; ++i) {
        files.push_back(wav(fmt::format("ring_chime{}.wav", i), ring_chime(i)));
    }
    const Song background = background_song();
    files.push_back(ogg("music_background.ogg", background, render_background(background)));
    const Song stopwatch = stopwatch_song();
    files.push_back(ogg("music_stopwatch.ogg", stopwatch, render_stopwatch(stopwatch)));
    return files;
}

void write_all(const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    for (const SoundFile& file : render_all()) {
        const auto path = folder / file.name;
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(file.bytes.data()), static_cast<std::streamsize>(file.bytes.size()));
        // A failure ends the loop here, and the files written before it stay in the folder.
        if (!out) {
            throw std::runtime_error(fmt::format("cannot write {}", path.string()));
        }
    }
}

}  // namespace lacq::synth
