#include "effects.h"

#include "voices.h"

#include <cmath>

namespace lacq::synth {

namespace {

constexpr int R = k_effect_rate;

Buffer silence(double seconds) {
    return Buffer(static_cast<size_t>(std::ceil(seconds * R)), 0.0f);
}

int64_t at(double seconds) {
    return static_cast<int64_t>(std::llround(seconds * R));
}

// The last touch for every effect: no DC, a known peak, and ramps so it cannot click. A gentle
// high-pass removes DC; subtracting the mean would leave an offset in the silent tail.
Buffer finish(Buffer buf, float peak, double fade_out_s) {
    Biquad dc_block = Biquad::high_pass(R, 25.0);
    for (float& s : buf) {
        s = static_cast<float>(dc_block.process(s));
    }
    normalise(buf, peak);
    fade_edges(buf, R, 0.002, fade_out_s);
    return buf;
}

}  // namespace

Buffer button_click() {
    Buffer out = silence(0.09);
    double phase = 0.0;
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / R;
        // A quick downward sweep is what makes it read as a "pop" rather than a beep.
        const double f = 650.0 + 900.0 * std::exp(-t / 0.012);
        phase += f / R;
        out[i] = static_cast<float>(std::sin(k_two_pi * phase) * std::exp(-t / 0.018));
    }
    Rng rng(0xB0770);
    mix_into(out, noise_hit(R, rng, Biquad::band_pass(R, 4200.0, 1.2), 0.0005, 0.003, 0.015), 0, 0.25f, false);
    return finish(std::move(out), 0.6f, 0.02);
}

Buffer lock_denied() {
    Buffer out = silence(0.3);
    // Square-ish FM knocks a minor third apart, falling: the usual "no" gesture.
    const FmPatch knock{{0.003, 0.07, 0.0, 0.03}, 1.0, 2.2, 0.04, 0.0, 0.0};
    mix_into(out, fm_note(R, 233.1, 0.07, knock), at(0.0), 1.0f, false);
    mix_into(out, fm_note(R, 196.0, 0.1, knock), at(0.13), 1.0f, false);
    Rng rng(0x10C4);
    mix_into(out, noise_hit(R, rng, Biquad::band_pass(R, 3200.0, 4.0), 0.0008, 0.012, 0.06), at(0.0), 0.5f, false);
    mix_into(out, noise_hit(R, rng, Biquad::band_pass(R, 2700.0, 4.0), 0.0008, 0.01, 0.05), at(0.13), 0.35f, false);
    // Low-pass the whole so the knocks stay dull and friendly.
    Biquad lp = Biquad::low_pass(R, 2400.0);
    for (float& s : out) {
        s = static_cast<float>(lp.process(s));
    }
    return finish(std::move(out), 0.6f, 0.03);
}

Buffer object_chosen() {
    Buffer out = silence(0.55);
    const FmPatch sparkle{{0.002, 0.12, 0.2, 0.3}, 3.0, 1.4, 0.05, 0.0, 0.0};
    mix_into(out, fm_note(R, midi_to_hz(79), 0.06, sparkle), at(0.0), 0.7f, false);   // G5
    mix_into(out, fm_note(R, midi_to_hz(86), 0.12, sparkle), at(0.065), 0.8f, false); // D6
    mix_into(out, bell(R, midi_to_hz(91), 0.4, 0.3), at(0.065), 0.25f, false);        // G6 shimmer
    return finish(std::move(out), 0.6f, 0.05);
}

Buffer camera_shutter() {
    Buffer out = silence(0.2);
    Rng rng(0xCA3E7A);
    // Front curtain: a sharp click and a small body thunk.
    mix_into(out, noise_hit(R, rng, Biquad::band_pass(R, 3600.0, 1.5), 0.0003, 0.004, 0.03), at(0.0), 1.0f, false);
    mix_into(out, fm_note(R, 210.0, 0.005, {{0.001, 0.015, 0.0, 0.01}, 1.0, 0.5, 0.01, 0.0, 0.0}), at(0.0), 0.5f,
             false);
    // The curtain travel: a short swish of mid-band noise.
    mix_into(out, noise_hit(R, rng, Biquad::band_pass(R, 1800.0, 0.7), 0.012, 0.03, 0.12), at(0.01), 0.35f, false);
    // Mirror return, a little softer and lower.
    mix_into(out, noise_hit(R, rng, Biquad::band_pass(R, 2800.0, 1.5), 0.0003, 0.005, 0.04), at(0.115), 0.8f, false);
    mix_into(out, fm_note(R, 170.0, 0.005, {{0.001, 0.02, 0.0, 0.012}, 1.0, 0.5, 0.01, 0.0, 0.0}), at(0.115), 0.4f,
             false);
    return finish(std::move(out), 0.7f, 0.03);
}

Buffer achievement() {
    Buffer out = silence(1.6);
    const FmPatch pluck{{0.003, 0.2, 0.3, 0.25}, 2.0, 1.3, 0.12, 0.0, 0.0};
    // C5 E5 G5 C6 E6 in quick sixteenths, then a C-major chord that rings out.
    const int arp[] = {72, 76, 79, 84, 88};
    double t = 0.0;
    for (int note : arp) {
        mix_into(out, fm_note(R, midi_to_hz(note), 0.07, pluck), at(t), 0.55f, false);
        t += 0.075;
    }
    for (int note : {72, 76, 79, 84}) {
        mix_into(out, bell(R, midi_to_hz(note), 1.2, 0.6), at(t), 0.3f, false);
    }
    // A sparkle on top, a beat after the chord lands.
    mix_into(out, bell(R, midi_to_hz(96), 0.6, 0.2), at(t + 0.12), 0.12f, false);  // C7
    return finish(std::move(out), 0.75f, 0.15);
}

Buffer footstep(int variant) {
    Rng rng(0xF007'0000u + static_cast<uint64_t>(variant));
    const double length = 0.2 + 0.02 * variant;
    Buffer out = silence(length);
    // Each variant differs in weight, brightness and scuff so a run of steps never repeats.
    const double cutoff = 520.0 + 130.0 * ((variant * 3) % 4);
    const double thump_hz = 85.0 + 9.0 * ((variant * 5) % 4);
    mix_into(out, noise_hit(R, rng, Biquad::low_pass(R, cutoff, 0.9), 0.004, 0.04 + 0.006 * variant, length), 0, 1.0f,
             false);
    Buffer thump = silence(0.08);
    for (size_t i = 0; i < thump.size(); ++i) {
        const double t = static_cast<double>(i) / R;
        thump[i] = static_cast<float>(std::sin(k_two_pi * thump_hz * t * (1.0 - 2.0 * t)) * std::exp(-t / 0.025));
    }
    mix_into(out, thump, 0, 0.5f, false);
    mix_into(out, noise_hit(R, rng, Biquad::band_pass(R, 1800.0 + 200.0 * variant, 1.0), 0.01, 0.02, 0.06),
             at(0.025 + 0.006 * variant), 0.15f, false);
    return finish(std::move(out), 0.5f + 0.04f * static_cast<float>(variant % 2), 0.03);
}

Buffer walk_step(int variant) {
    Rng rng(0xA1C0'0000u + static_cast<uint64_t>(variant));
    Buffer out = silence(0.2);
    const double heel = 1900.0 + 160.0 * ((variant * 3) % 4);
    const double gap = 0.07 + 0.008 * variant;
    // The heel strikes hard and rings a little; the toe follows, softer and lower.
    mix_into(out, noise_hit(R, rng, Biquad::band_pass(R, heel, 2.5), 0.0004, 0.01, 0.06), 0, 1.0f, false);
    mix_into(out, tick(R, rng, heel * 1.3, 0.05), 0, 0.35f, false);
    mix_into(out, noise_hit(R, rng, Biquad::low_pass(R, 900.0), 0.002, 0.02, 0.06), 0, 0.4f, false);
    mix_into(out, noise_hit(R, rng, Biquad::band_pass(R, heel * 0.7, 1.8), 0.001, 0.012, 0.06), at(gap), 0.45f, false);
    return finish(std::move(out), 0.5f, 0.03);
}

Buffer ring_chime(int variant) {
    if (variant == 0) {
        // A5 then E6: an open fifth, bright and short, for the ring that was picked.
        Buffer out = silence(1.1);
        mix_into(out, bell(R, midi_to_hz(81), 1.0, 0.8), 0, 0.6f, false);
        mix_into(out, bell(R, midi_to_hz(88), 0.95, 0.7), at(0.08), 0.5f, false);
        return finish(std::move(out), 0.55f, 0.2);
    }
    // One soft G5, darker, for the rings settling back.
    Buffer out = silence(0.9);
    mix_into(out, bell(R, midi_to_hz(79), 0.9, 0.35), 0, 1.0f, false);
    return finish(std::move(out), 0.45f, 0.2);
}

}  // namespace lacq::synth
