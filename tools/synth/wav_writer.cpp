/*
 * Builds a complete WAV image in one byte vector by appending through small little-endian helpers,
 * so the order of the calls is the file layout.
 */
#include "wav_writer.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace lacq::synth {

namespace {

// Byte by byte: a range insert here trips a false stringop-overflow warning in g++ 12 at -O3.
void put_tag(std::vector<uint8_t>& out, std::string_view tag) {
    for (char c : tag) out.push_back(static_cast<uint8_t>(c));
}

void put_u16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v & 0xFF));
    out.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
}

// Low half first: 0x01020304 is stored as 04 03 02 01.
void put_u32(std::vector<uint8_t>& out, uint32_t v) {
    put_u16(out, v & 0xFFFF);
    put_u16(out, v >> 16);
}

}  // namespace

int16_t to_pcm16(float s) {
    // Clamping comes before scaling so the cast stays in range; full scale is symmetric, with -1.0
    // giving -32767.
    const double scaled = std::round(static_cast<double>(std::clamp(s, -1.0f, 1.0f)) * 32767.0);
    return static_cast<int16_t>(scaled);
}

std::vector<uint8_t> encode_wav(const Buffer& samples, int rate) {
    constexpr uint32_t channels = 1;
    constexpr uint32_t bits = 16;
    const auto data_bytes = static_cast<uint32_t>(samples.size() * 2);
    const auto sample_rate = static_cast<uint32_t>(rate);

    std::vector<uint8_t> out;
    out.reserve(44 + data_bytes);
    put_tag(out, "RIFF");
    // Counts the bytes after this field: the 44-byte header less the 8 already written, plus the
    // samples.
    put_u32(out, 36 + data_bytes);
    put_tag(out, "WAVE");
    put_tag(out, "fmt ");
    put_u32(out, 16);  // PCM format chunk size
    put_u16(out, 1);   // PCM
    put_u16(out, channels);
    put_u32(out, sample_rate);
    put_u32(out, sample_rate * channels * bits / 8);  // byte rate
    put_u16(out, channels * bits / 8);                // block align
    put_u16(out, bits);
    put_tag(out, "data");
    put_u32(out, data_bytes);
    for (float s : samples) {
        // Negative samples keep their two's complement bits, so -1 is written as FF FF.
        put_u16(out, static_cast<uint16_t>(to_pcm16(s)));
    }
    return out;
}

}  // namespace lacq::synth
