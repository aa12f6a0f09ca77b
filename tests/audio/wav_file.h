#pragma once
// Tiny WAV files for audio tests. write_wav() makes 16-bit mono at the mixer's own rate, so a
// clip of n samples lasts exactly n / 44100 seconds once decoded; write_pcm_wav() any layout.

#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace lacq::test {

constexpr int kWavRate = 44100;

inline void put_u32(std::vector<char>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}
inline void put_u16(std::vector<char>& out, uint16_t v) {
    out.push_back(static_cast<char>(v & 0xff));
    out.push_back(static_cast<char>(v >> 8));
}

// Writes `data` (the samples, interleaved, as the file holds them) under a header saying
// `rate`, `channels` and `bits`; `encoding` 1 is plain PCM. Returns the path.
inline std::string write_pcm_wav(const std::string& path, const std::vector<char>& data, int rate, int channels,
                                 int bits, uint16_t encoding = 1) {
    const auto frame = static_cast<uint16_t>(channels * bits / 8);
    const auto size = static_cast<uint32_t>(data.size());
    std::vector<char> out;
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    put_u32(out, 36 + size);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put_u32(out, 16);
    put_u16(out, encoding);
    put_u16(out, static_cast<uint16_t>(channels));
    put_u32(out, static_cast<uint32_t>(rate));
    put_u32(out, static_cast<uint32_t>(rate) * frame);
    put_u16(out, frame);
    put_u16(out, static_cast<uint16_t>(bits));
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    put_u32(out, size);
    out.insert(out.end(), data.begin(), data.end());
    std::ofstream(path, std::ios::binary).write(out.data(), static_cast<std::streamsize>(out.size()));
    return path;
}

// Writes `seconds` of a quiet 440 Hz tone (rounded to whole samples) and returns the path.
inline std::string write_wav(const std::string& path, double seconds) {
    auto samples = static_cast<uint32_t>(std::lround(seconds * kWavRate));
    std::vector<char> data;
    for (uint32_t i = 0; i < samples; ++i)
        put_u16(data, static_cast<uint16_t>(static_cast<int16_t>(2000 * std::sin(i * 2 * 3.14159265 * 440 / kWavRate))));
    return write_pcm_wav(path, data, kWavRate, 1, 16);
}

}  // namespace lacq::test
