#pragma once
// Debug pictures of a sound, since nobody can listen on the build machine: a PNG with the
// waveform on top and a spectrogram (0 Hz at the bottom, up to half the sample rate, 512-point frames) below.

#include "dsp.h"

#include <filesystem>

namespace lacq::synth {

// Throws std::runtime_error if the file cannot be written.
void write_sound_png(const std::filesystem::path& path, const Buffer& samples);

}  // namespace lacq::synth
