/*
 * Sample-level arithmetic for rendering sounds: random numbers, an envelope, a second-order
 * filter, note conversions and in-place edits of float buffers. The random source and the filter
 * carry state from call to call, so the order of calls shapes the output, while the envelope is a
 * pure function of time. A filter comes from one of three factories with its history at zero and
 * is then fed one sample at a time. The effects finish by high-passing, normalising and fading, in
 * that order, so the fades act on the final level.
 */
#include "dsp.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace lacq::synth {

uint64_t Rng::next_u64() {
    m_state += 0x9E3779B97F4A7C15ull;
    uint64_t z = m_state;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

double Rng::next_unit() {
    // The top 53 bits fill a double's mantissa exactly.
    return static_cast<double>(next_u64() >> 11) * (1.0 / 9007199254740992.0);
}

// Release starts from the level reached at `hold`, not from sustain, so a short note does not
// jump. With attack 0.005 and hold 0.002 the release falls from 0.4.
double Adsr::at(double t, double hold) const {
    if (t < 0.0) {
        return 0.0;
    }
    auto held_level = [this](double u) {
        if (u < attack) {
            return attack > 0.0 ? u / attack : 1.0;
        }
        const double d = u - attack;
        if (decay <= 0.0) {
            return sustain;
        }
        // Reaches about 5 % of the way from sustain by the end of `decay`.
        return sustain + (1.0 - sustain) * std::exp(-3.0 * d / decay);
    };
    if (t < hold) {
        return held_level(t);
    }
    const double from = held_level(hold);
    const double r = t - hold;
    if (release <= 0.0 || r >= release) {
        return 0.0;
    }
    return from * (1.0 - r / release);
}

Biquad Biquad::low_pass(double rate, double cutoff, double q) {
    const double w = k_two_pi * cutoff / rate;
    const double alpha = std::sin(w) / (2.0 * q);
    const double c = std::cos(w);
    Biquad f;
    const double a0 = 1.0 + alpha;
    // Dividing by a0 here lets process() omit it. The gain at 0 Hz is exactly 1, since the b terms
    // and 1 + a1 + a2 both sum to 2(1 - c)/a0.
    f.m_b0 = (1.0 - c) / 2.0 / a0;
    f.m_b1 = (1.0 - c) / a0;
    f.m_b2 = (1.0 - c) / 2.0 / a0;
    f.m_a1 = -2.0 * c / a0;
    f.m_a2 = (1.0 - alpha) / a0;
    return f;
}

Biquad Biquad::high_pass(double rate, double cutoff, double q) {
    const double w = k_two_pi * cutoff / rate;
    const double alpha = std::sin(w) / (2.0 * q);
    const double c = std::cos(w);
    Biquad f;
    const double a0 = 1.0 + alpha;
    // The three b terms cancel, so a constant input decays to zero; finish() in effects.cpp relies
    // on this to remove DC.
    f.m_b0 = (1.0 + c) / 2.0 / a0;
    f.m_b1 = -(1.0 + c) / a0;
    f.m_b2 = (1.0 + c) / 2.0 / a0;
    f.m_a1 = -2.0 * c / a0;
    f.m_a2 = (1.0 - alpha) / a0;
    return f;
}

Biquad Biquad::band_pass(double rate, double centre, double q) {
    // Constant 0 dB peak gain, so q changes the width and not the loudness.
    const double w = k_two_pi * centre / rate;
    const double alpha = std::sin(w) / (2.0 * q);
    const double c = std::cos(w);
    Biquad f;
    const double a0 = 1.0 + alpha;
    f.m_b0 = alpha / a0;
    f.m_b1 = 0.0;
    f.m_b2 = -alpha / a0;
    f.m_a1 = -2.0 * c / a0;
    f.m_a2 = (1.0 - alpha) / a0;
    return f;
}

double Biquad::process(double x) {
    const double y = m_b0 * x + m_b1 * m_x1 + m_b2 * m_x2 - m_a1 * m_y1 - m_a2 * m_y2;
    // Shift the older slot first, or both would hold the newest sample.
    m_x2 = m_x1;
    m_x1 = x;
    m_y2 = m_y1;
    m_y1 = y;
    return y;
}

double midi_to_hz(int note) {
    return 440.0 * std::pow(2.0, (note - 69) / 12.0);
}

const char* note_name(int note) {
    static constexpr std::array<const char*, 12> names{"C", "C#", "D", "D#", "E", "F",
                                                       "F#", "G", "G#", "A", "A#", "B"};
    // The second modulo keeps the index in 0..11 for negative notes: -1 gives -1, then 11, which
    // is "B".
    return names[static_cast<size_t>(((note % 12) + 12) % 12)];
}

int note_octave(int note) {
    return note / 12 - 1;
}

void mix_into(Buffer& dst, const Buffer& src, int64_t at, float gain, bool wrap) {
    const auto n = static_cast<int64_t>(dst.size());
    if (n == 0) {
        return;
    }
    for (size_t i = 0; i < src.size(); ++i) {
        int64_t j = at + static_cast<int64_t>(i);
        if (wrap) {
            // A negative `at` wraps too: with n = 10, position -1 lands on 9. A source longer than
            // `dst` goes round repeatedly and piles up.
            j = ((j % n) + n) % n;
        } else if (j < 0 || j >= n) {
            continue;
        }
        dst[static_cast<size_t>(j)] += gain * src[i];
    }
}

void normalise(Buffer& buf, float peak) {
    float loudest = 0.0f;
    for (float s : buf) {
        loudest = std::max(loudest, std::fabs(s));
    }
    if (loudest <= 0.0f) {
        return;
    }
    const float scale = peak / loudest;
    for (float& s : buf) {
        s *= scale;
    }
}

void fade_edges(Buffer& buf, int rate, double fade_in_s, double fade_out_s) {
    const auto n = buf.size();
    // Clamped to the buffer, so on a short one the two fades may overlap and multiply. A zero
    // length skips its loop and hence the division.
    const auto in = std::min(n, static_cast<size_t>(fade_in_s * rate));
    const auto out = std::min(n, static_cast<size_t>(fade_out_s * rate));
    for (size_t i = 0; i < in; ++i) {
        buf[i] *= static_cast<float>(i) / static_cast<float>(in);
    }
    for (size_t i = 0; i < out; ++i) {
        // The very last sample lands exactly on zero.
        buf[n - 1 - i] *= static_cast<float>(i) / static_cast<float>(out);
    }
}

void remove_dc(Buffer& buf) {
    if (buf.empty()) {
        return;
    }
    // Summed in double, because a float total would lose small samples as it grows.
    double sum = 0.0;
    for (float s : buf) {
        sum += s;
    }
    const auto mean = static_cast<float>(sum / static_cast<double>(buf.size()));
    for (float& s : buf) {
        s -= mean;
    }
}

}  // namespace lacq::synth
