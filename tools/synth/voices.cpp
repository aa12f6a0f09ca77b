#include "voices.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace lacq::synth {

namespace {

Buffer make_buffer(int rate, double seconds) {
    return Buffer(static_cast<size_t>(std::max(1.0, std::ceil(seconds * rate))), 0.0f);
}

// Triangle from its phase in cycles; band-limited enough at the pitches the pad uses.
double triangle(double phase) {
    const double p = phase - std::floor(phase);
    return 4.0 * std::fabs(p - 0.5) - 1.0;
}

}  // namespace

Buffer fm_note(int rate, double hz, double hold, const FmPatch& patch) {
    Buffer out = make_buffer(rate, patch.env.length(hold));
    double carrier = 0.0;
    double modulator = 0.0;
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        // Vibrato fades in after the first 150 ms so short notes stay steady.
        const double vib_amount = patch.vibrato_depth * std::min(1.0, std::max(0.0, (t - 0.15) / 0.3));
        const double f = hz * (1.0 + vib_amount * std::sin(k_two_pi * patch.vibrato_hz * t));
        const double index = patch.index * std::exp(-t / std::max(1e-4, patch.index_decay));
        const double s = std::sin(k_two_pi * carrier + index * std::sin(k_two_pi * modulator));
        out[i] = static_cast<float>(s * patch.env.at(t, hold));
        carrier += f / rate;
        modulator += f * patch.ratio / rate;
        carrier -= std::floor(carrier);
        modulator -= std::floor(modulator);
    }
    return out;
}

Buffer bell(int rate, double hz, double length, double brightness) {
    struct Partial {
        double ratio, gain, decay;
    };
    // Close to harmonic so the chime sounds sweet rather than clangy; the slight stretch of the
    // upper partials gives the bell shimmer.
    static constexpr std::array<Partial, 5> partials{{
        {1.0, 1.0, 1.0},
        {2.0, 0.45, 0.55},
        {3.01, 0.25, 0.32},
        {4.23, 0.14, 0.2},
        {5.43, 0.08, 0.12},
    }};
    Buffer out = make_buffer(rate, length);
    const double nyquist = rate / 2.0;
    for (const Partial& p : partials) {
        const double f = hz * p.ratio;
        if (f >= nyquist * 0.9) {
            continue;
        }
        const double gain = p.ratio == 1.0 ? p.gain : p.gain * brightness;
        const double decay = p.decay * length * 0.5;
        for (size_t i = 0; i < out.size(); ++i) {
            const double t = static_cast<double>(i) / rate;
            out[i] += static_cast<float>(gain * std::exp(-t / decay) * std::sin(k_two_pi * f * t));
        }
    }
    // A 3 ms strike ramp, and a long fade so the tail is gone before the buffer ends; a bell
    // cut off while still ringing clicks.
    fade_edges(out, rate, 0.003, 0.0);
    const size_t tail = out.size() * 2 / 5;
    for (size_t i = 0; i < tail; ++i) {
        const double u = static_cast<double>(i) / static_cast<double>(tail);  // 0 at the very end
        out[out.size() - 1 - i] *= static_cast<float>(0.5 - 0.5 * std::cos(k_pi * u));
    }
    return out;
}

Buffer mallet(int rate, double hz, double length) {
    Buffer out = make_buffer(rate, length);
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        const double body = std::exp(-t / (length * 0.28)) * std::sin(k_two_pi * hz * t);
        const double ring = 0.35 * std::exp(-t / 0.025) * std::sin(k_two_pi * hz * 4.0 * t);
        const double knock = 0.2 * std::exp(-t / 0.006) * std::sin(k_two_pi * hz * 9.2 * t);
        out[i] = static_cast<float>(body + ring + (hz * 9.2 < rate * 0.45 ? knock : 0.0));
    }
    fade_edges(out, rate, 0.001, 0.01);
    return out;
}

Buffer pad(int rate, double hz, double hold, double attack, double release) {
    const Adsr env{attack, 0.5, 0.85, release};
    Buffer out = make_buffer(rate, env.length(hold));
    static constexpr std::array<double, 3> detune{-0.004, 0.0, 0.0047};
    std::array<double, 3> phase{0.0, 0.31, 0.67};
    Biquad soften = Biquad::low_pass(rate, std::min(hz * 4.0, rate * 0.45));
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        double s = 0.0;
        for (size_t v = 0; v < 3; ++v) {
            s += triangle(phase[v]);
            phase[v] += hz * (1.0 + detune[v]) / rate;
        }
        out[i] = static_cast<float>(soften.process(s / 3.0) * env.at(t, hold));
    }
    return out;
}

Buffer bass(int rate, double hz, double hold) {
    const Adsr env{0.006, 0.25, 0.55, 0.08};
    Buffer out = make_buffer(rate, env.length(hold));
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        const double s = std::sin(k_two_pi * hz * t) + 0.22 * std::sin(k_two_pi * 2.0 * hz * t) +
                         0.06 * std::sin(k_two_pi * 3.0 * hz * t);
        out[i] = static_cast<float>(s * env.at(t, hold));
    }
    return out;
}

Buffer kick(int rate, double weight) {
    const double length = 0.32;
    Buffer out = make_buffer(rate, length);
    double phase = 0.0;
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        // Pitch falls from 150 Hz to 48 Hz: a soft thump rather than a club kick.
        const double f = 48.0 + 102.0 * std::exp(-t / 0.03);
        const double amp = std::exp(-t / (0.09 * weight));
        out[i] = static_cast<float>(std::sin(k_two_pi * phase) * amp);
        phase += f / rate;
    }
    fade_edges(out, rate, 0.001, 0.02);
    return out;
}

Buffer snare(int rate, Rng& rng, double tone) {
    const double length = 0.22;
    Buffer out = make_buffer(rate, length);
    Biquad band = Biquad::band_pass(rate, 2200.0, 0.8);
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        const double noise = band.process(rng.next_noise()) * std::exp(-t / 0.045);
        const double body = tone * std::sin(k_two_pi * 190.0 * t) * std::exp(-t / 0.03);
        out[i] = static_cast<float>(noise * 1.6 + body);
    }
    fade_edges(out, rate, 0.001, 0.02);
    return out;
}

Buffer hat(int rate, Rng& rng, double length) {
    Buffer out = make_buffer(rate, length);
    Biquad hp = Biquad::high_pass(rate, std::min(7000.0, rate * 0.4), 0.9);
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        out[i] = static_cast<float>(hp.process(rng.next_noise()) * std::exp(-t / (length * 0.25)));
    }
    fade_edges(out, rate, 0.0005, 0.005);
    return out;
}

Buffer tick(int rate, Rng& rng, double centre, double length) {
    Buffer out = make_buffer(rate, length);
    Biquad res = Biquad::band_pass(rate, centre, 12.0);
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        // A 1.5 ms noise impulse rings the narrow filter like a struck wooden block.
        const double excite = t < 0.0015 ? rng.next_noise() : 0.0;
        out[i] = static_cast<float>(res.process(excite) * std::exp(-t / (length * 0.3)));
    }
    // How hard the filter rings depends on the noise and the centre; callers set the level.
    normalise(out, 1.0f);
    fade_edges(out, rate, 0.0, 0.004);
    return out;
}

Buffer noise_hit(int rate, Rng& rng, Biquad filter, double attack, double decay, double length) {
    Buffer out = make_buffer(rate, length);
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        const double env = t < attack ? t / attack : std::exp(-(t - attack) / decay);
        out[i] = static_cast<float>(filter.process(rng.next_noise()) * env);
    }
    // Noise still hissing at the end of the buffer would be cut off; fade the last fifth out.
    fade_edges(out, rate, 0.0, length / 5.0);
    return out;
}

}  // namespace lacq::synth
