#pragma once
// Encodes a mono float buffer as a 16-bit PCM RIFF/WAVE file in memory. The header is written
// field by field in little-endian order, so the bytes do not depend on the host.

#include "dsp.h"

#include <cstdint>
#include <vector>

namespace lacq::synth {

std::vector<uint8_t> encode_wav(const Buffer& samples, int rate);

// Rounds and clamps one sample to 16 bits; shared with the Ogg path's checks.
int16_t to_pcm16(float s);

}  // namespace lacq::synth
