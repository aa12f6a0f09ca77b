#pragma once
// The instruments: each call renders one note (or one hit) into a fresh buffer that starts at
// the note's onset and ends when the note has died away. Songs and effects place these buffers
// in time with mix_into.

#include "dsp.h"

namespace lacq::synth {

// Two-operator FM: a sine carrier whose phase is bent by a sine modulator at `ratio` times the
// pitch. The modulation depth starts at `index` and falls away with `index_decay` seconds, so a
// note opens bright and mellows, like an electric piano or a soft flute.
struct FmPatch {
    Adsr env;
    double ratio = 1.0;
    double index = 1.0;
    double index_decay = 0.3;
    double vibrato_hz = 0.0;
    double vibrato_depth = 0.0;  // in fractions of the pitch
};
Buffer fm_note(int rate, double hz, double hold, const FmPatch& patch);

// A soft bell: a few sine partials with their own decays. Higher partials fade faster, so the
// strike is bright and the tail a pure tone. `brightness` (0..1) scales the upper partials.
Buffer bell(int rate, double hz, double length, double brightness);

// A plucked, marimba-like note: fundamental plus a quickly fading 4th harmonic and a short
// attack transient.
Buffer mallet(int rate, double hz, double length);

// A warm pad note: three slightly detuned triangle waves under a slow envelope.
Buffer pad(int rate, double hz, double hold, double attack, double release);

// Round bass: sine with a touch of second harmonic and a gentle pluck envelope.
Buffer bass(int rate, double hz, double hold);

// Drums, all from the seeded noise source or pitch sweeps.
Buffer kick(int rate, double weight);
Buffer snare(int rate, Rng& rng, double tone);
Buffer hat(int rate, Rng& rng, double length);
// A woodblock-like click: a resonant band-passed impulse, for the stopwatch tick. Peak 1.
Buffer tick(int rate, Rng& rng, double centre, double length);

// Filtered noise shaped by an exponential decay: `attack` and `decay` in seconds.
Buffer noise_hit(int rate, Rng& rng, Biquad filter, double attack, double decay, double length);

}  // namespace lacq::synth
