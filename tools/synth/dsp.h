#pragma once
// Small building blocks for the sound synthesiser: a seeded random source, an ADSR envelope,
// a biquad filter and helpers that work on mono float buffers in the range -1..1.
// Everything here is plain arithmetic on doubles with fixed seeds, so the same binary renders
// the same samples on every run.

#include <cstdint>
#include <vector>

namespace lacq::synth {

using Buffer = std::vector<float>;

inline constexpr double k_pi = 3.14159265358979323846;
inline constexpr double k_two_pi = 2.0 * k_pi;

// splitmix64: tiny, fast and fully determined by its seed. The OS random source is never used.
class Rng {
public:
    explicit Rng(uint64_t seed) : m_state(seed) {}

    uint64_t next_u64();
    // Uniform in [0, 1).
    double next_unit();
    // Uniform in [-1, 1): white noise.
    double next_noise() { return 2.0 * next_unit() - 1.0; }

private:
    uint64_t m_state;
};

// Linear attack, exponential-feel decay to the sustain level, linear release. Times in seconds;
// `hold` is how long the note is held before release starts.
struct Adsr {
    double attack = 0.005;
    double decay = 0.1;
    double sustain = 0.7;
    double release = 0.1;

    // Envelope value at time t after note-on for a note held `hold` seconds.
    double at(double t, double hold) const;
    // Total audible length of a note held `hold` seconds.
    double length(double hold) const { return hold + release; }
};

// RBJ cookbook biquad, direct form I. One filter instance per voice, since it keeps state.
class Biquad {
public:
    static Biquad low_pass(double rate, double cutoff, double q = 0.7071);
    static Biquad high_pass(double rate, double cutoff, double q = 0.7071);
    static Biquad band_pass(double rate, double centre, double q);

    double process(double x);

private:
    double m_b0 = 1, m_b1 = 0, m_b2 = 0, m_a1 = 0, m_a2 = 0;
    double m_x1 = 0, m_x2 = 0, m_y1 = 0, m_y2 = 0;
};

double midi_to_hz(int note);
// "C4", "F#5": for the note listing of the music.
const char* note_name(int note);
int note_octave(int note);

// Adds `src` into `dst` starting at sample `at`; with `wrap` the part past the end of `dst`
// folds back to its start, which makes a loop whose tail rings into its own beginning.
void mix_into(Buffer& dst, const Buffer& src, int64_t at, float gain, bool wrap);

// Scales so the loudest sample sits at `peak`; a silent buffer is left alone.
void normalise(Buffer& buf, float peak);

// Linear fades of the first and last few milliseconds, so an effect starts and stops at zero.
void fade_edges(Buffer& buf, int rate, double fade_in_s, double fade_out_s);

// Removes any DC offset by subtracting the mean: right for a loop, where every sample repeats.
void remove_dc(Buffer& buf);

}  // namespace lacq::synth
