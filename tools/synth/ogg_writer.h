#pragma once
// Encodes a mono float buffer as an Ogg Vorbis file in memory through libvorbisenc. The stream
// serial number is fixed and nothing time-based goes into the file, so the same samples always
// give the same bytes. Throws std::runtime_error if the encoder refuses the settings.

#include "dsp.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace lacq::synth {

// `quality` is Vorbis VBR quality, -0.1 (smallest) to 1.0.
std::vector<uint8_t> encode_ogg(const Buffer& samples, int rate, float quality, std::string_view title);

}  // namespace lacq::synth
