#pragma once
// Every sound the game ships, rendered and encoded in memory under the file name the engine
// loads it by. render_all is a pure function of this program's code: no clock, no OS random
// source, so two calls (or two runs) give byte-identical files.

#include "dsp.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace lacq::synth {

struct SoundFile {
    std::string name;  // file name in assets/sounds, e.g. "button.wav"
    std::vector<uint8_t> bytes;
    Buffer samples;  // what was encoded, for the debug pictures
    int rate = 0;
};

std::vector<SoundFile> render_all();

// Renders everything and writes it into `folder`, creating the folder if needed. Throws
// std::runtime_error (or a filesystem error) if a file cannot be written.
void write_all(const std::filesystem::path& folder);

}  // namespace lacq::synth
