#pragma once
// The two music loops. A song is data (tempo, one chord per bar, a melody in sixteenth-note
// steps) and a renderer that plays it on the instruments of voices.h. Every note is mixed into
// a buffer exactly as long as the bars, and whatever rings past the last bar folds back onto the
// first, so the loop joins without a seam when the player restarts it.

#include "dsp.h"

#include <array>
#include <string>
#include <vector>

namespace lacq::synth {

struct ChordBar {
    const char* name;
    int bass_root;               // MIDI note of the bass
    std::array<int, 3> voicing;  // MIDI notes of the chord, close voicing around middle C
};

struct MelodyNote {
    int step;    // onset, in sixteenths from the start of the loop
    int length;  // in sixteenths
    int pitch;   // MIDI note
};

struct Song {
    const char* title;
    int rate;
    int bpm;
    int samples_per_step;  // one sixteenth; chosen so it is a whole number of samples
    std::vector<ChordBar> bars;
    std::vector<MelodyNote> melody;

    int steps() const { return static_cast<int>(bars.size()) * 16; }
    size_t length_samples() const { return static_cast<size_t>(steps()) * static_cast<size_t>(samples_per_step); }
};

inline constexpr int k_music_rate = 44100;

// Gentle pastel pop, 105 BPM, I-V-vi-IV twice in C major (8 bars, about 18.3 s).
Song background_song();
Buffer render_background(const Song& song);

// A playful ticking motif, 126 BPM, I-vi-IV-V in C major (4 bars, about 7.6 s).
Song stopwatch_song();
Buffer render_stopwatch(const Song& song);

// Bar by bar: chord, melody notes with their names, and a mark on any melody note that starts
// on a beat without belonging to the chord. For reading the music when it cannot be heard.
std::string note_listing(const Song& song);

}  // namespace lacq::synth
