#include "music.h"

#include "voices.h"

#include <fmt/format.h>

#include <algorithm>
#include <utility>

namespace lacq::synth {

namespace {

constexpr int k_rest = -1;

// Melody written the readable way: per bar, (pitch, length in eighths) pairs.
std::vector<MelodyNote> melody_from_eighths(const std::vector<std::vector<std::pair<int, int>>>& bars) {
    std::vector<MelodyNote> notes;
    for (size_t bar = 0; bar < bars.size(); ++bar) {
        int step = static_cast<int>(bar) * 16;
        for (const auto& [pitch, eighths] : bars[bar]) {
            if (pitch != k_rest) {
                notes.push_back({step, eighths * 2, pitch});
            }
            step += eighths * 2;
        }
    }
    return notes;
}

// MIDI note numbers, octave 4 holds middle C (60).
constexpr int C4 = 60, D4 = 62, E4 = 64, F4 = 65, G4 = 67, A4 = 69, B4 = 71;
constexpr int C5 = 72, D5 = 74, E5 = 76, F5 = 77, G5 = 79, A5 = 81, B5 = 83;
constexpr int C6 = 84, D6 = 86;
constexpr int B3 = 59;
constexpr int F2 = 41, G2 = 43, A2 = 45, C2 = 36;

const ChordBar k_c{"C", C2, {C4, E4, G4}};
const ChordBar k_g{"G", G2, {B3, D4, G4}};
const ChordBar k_am{"Am", A2, {C4, E4, A4}};
const ChordBar k_f{"F", F2, {C4, F4, A4}};

int64_t at_step(const Song& song, int step) {
    return static_cast<int64_t>(step) * song.samples_per_step;
}

double step_seconds(const Song& song) {
    return static_cast<double>(song.samples_per_step) / song.rate;
}

// Circular echo: the delayed copies past the end land on the start, keeping the loop seamless.
Buffer with_echo(const Buffer& dry, int64_t delay, float feedback, int repeats) {
    Buffer wet = dry;
    float gain = 1.0f;
    for (int r = 1; r <= repeats; ++r) {
        gain *= feedback;
        mix_into(wet, dry, delay * r, gain, true);
    }
    return wet;
}

bool is_chord_tone(const ChordBar& chord, int pitch) {
    return std::any_of(chord.voicing.begin(), chord.voicing.end(),
                       [pitch](int n) { return (n - pitch) % 12 == 0; });
}

}  // namespace

Song background_song() {
    Song song;
    song.title = "Lacqueria background";
    song.rate = k_music_rate;
    song.bpm = 105;
    song.samples_per_step = k_music_rate * 60 / song.bpm / 4;  // 6300, exact
    song.bars = {k_c, k_g, k_am, k_f, k_c, k_g, k_am, k_f};
    // Chord tones on the strong beats, passing notes between. The first half asks, the second
    // answers higher and steps down through C-D into the opening E so the loop runs on.
    song.melody = melody_from_eighths({
        {{E5, 2}, {G5, 1}, {E5, 1}, {C5, 2}, {D5, 2}},
        {{D5, 1}, {B4, 1}, {D5, 1}, {G5, 4}, {k_rest, 1}},
        {{C5, 1}, {E5, 1}, {A5, 3}, {G5, 1}, {E5, 2}},
        {{F5, 2}, {A5, 1}, {G5, 1}, {F5, 2}, {E5, 1}, {D5, 1}},
        {{E5, 2}, {G5, 1}, {E5, 1}, {C6, 2}, {G5, 2}},
        {{B5, 2}, {G5, 1}, {A5, 1}, {D5, 4}},
        {{C6, 1}, {B5, 1}, {A5, 1}, {E5, 1}, {A5, 2}, {C6, 2}},
        {{A5, 2}, {F5, 2}, {C5, 2}, {D5, 2}},
    });
    return song;
}

Buffer render_background(const Song& song) {
    const int rate = song.rate;
    const double step_s = step_seconds(song);
    Buffer mix(song.length_samples(), 0.0f);
    Buffer lead(song.length_samples(), 0.0f);
    Rng rng(0x5EED'0001);

    // Soft lead: FM with a gentle index that fades, a little vibrato on held notes.
    const FmPatch lead_patch{{0.025, 0.35, 0.55, 0.18}, 1.0, 1.1, 0.35, 5.0, 0.003};
    for (const MelodyNote& n : song.melody) {
        const double hold = n.length * step_s * 0.92;
        mix_into(lead, fm_note(rate, midi_to_hz(n.pitch), hold, lead_patch), at_step(song, n.step), 0.34f, true);
    }
    // A dotted-eighth echo gives the lead some air.
    mix_into(mix, with_echo(lead, at_step(song, 3), 0.28f, 3), 0, 1.0f, true);

    // Keys: a quiet picked arpeggio in eighths over a pad that swells into each bar.
    const FmPatch keys_patch{{0.004, 0.25, 0.25, 0.12}, 2.0, 0.9, 0.15, 0.0, 0.0};
    static constexpr std::array<size_t, 8> arp{0, 1, 2, 1, 0, 1, 2, 1};
    for (size_t bar = 0; bar < song.bars.size(); ++bar) {
        const ChordBar& chord = song.bars[bar];
        const int bar_step = static_cast<int>(bar) * 16;
        for (int v : chord.voicing) {
            mix_into(mix, pad(rate, midi_to_hz(v), 16 * step_s * 0.9, 0.3, 0.6), at_step(song, bar_step), 0.05f, true);
        }
        for (size_t e = 0; e < arp.size(); ++e) {
            const int pitch = chord.voicing[arp[e]] + (e % 4 == 2 ? 12 : 0);
            const float velocity = e % 2 == 0 ? 0.085f : 0.06f;
            mix_into(mix, fm_note(rate, midi_to_hz(pitch), 1.5 * step_s, keys_patch),
                     at_step(song, bar_step + static_cast<int>(e) * 2), velocity, true);
        }
        // Bass: root, root on the 'and' of two, fifth on three, root on four.
        const int root = chord.bass_root;
        const std::array<MelodyNote, 4> line{{{0, 5, root}, {6, 2, root}, {8, 4, root + 7}, {12, 3, root}}};
        for (const MelodyNote& b : line) {
            mix_into(mix, bass(rate, midi_to_hz(b.pitch), b.length * step_s * 0.85), at_step(song, bar_step + b.step),
                     0.30f, true);
        }
        // Light drums: kick on one and three (with a skip in every second bar), soft snare on the
        // back beat, hats on the eighths.
        for (int s : {0, 8}) {
            mix_into(mix, kick(rate, 1.0), at_step(song, bar_step + s), 0.42f, true);
        }
        if (bar % 2 == 1) {
            mix_into(mix, kick(rate, 0.7), at_step(song, bar_step + 10), 0.25f, true);
        }
        for (int s : {4, 12}) {
            mix_into(mix, snare(rate, rng, 0.5), at_step(song, bar_step + s), 0.16f, true);
        }
        for (int s = 0; s < 16; s += 2) {
            const float g = s % 4 == 2 ? 0.05f : 0.03f;
            mix_into(mix, hat(rate, rng, s % 4 == 2 ? 0.09 : 0.05), at_step(song, bar_step + s), g, true);
        }
        if (bar + 1 == song.bars.size()) {
            // A ghost-note pickup back into the top of the loop.
            mix_into(mix, snare(rate, rng, 0.2), at_step(song, bar_step + 15), 0.07f, true);
        }
    }
    remove_dc(mix);
    normalise(mix, 0.85f);
    return mix;
}

Song stopwatch_song() {
    Song song;
    song.title = "Lacqueria stopwatch";
    song.rate = k_music_rate;
    song.bpm = 126;
    song.samples_per_step = k_music_rate * 60 / song.bpm / 4;  // 5250, exact
    song.bars = {k_c, k_am, k_f, k_g};
    // Bouncing thirds that climb to a high note in each bar; the last bar tumbles down through
    // the G7 so it falls back onto the opening G.
    song.melody = melody_from_eighths({
        {{G5, 1}, {E5, 1}, {G5, 1}, {E5, 1}, {C6, 1}, {k_rest, 1}, {G5, 1}, {k_rest, 1}},
        {{A5, 1}, {E5, 1}, {A5, 1}, {E5, 1}, {C6, 1}, {k_rest, 1}, {A5, 1}, {k_rest, 1}},
        {{F5, 1}, {A5, 1}, {C6, 1}, {A5, 1}, {F5, 1}, {k_rest, 1}, {A5, 1}, {k_rest, 1}},
        {{G5, 1}, {B5, 1}, {D6, 1}, {B5, 1}, {D6, 1}, {B5, 1}, {G5, 1}, {F5, 1}},
    });
    return song;
}

Buffer render_stopwatch(const Song& song) {
    const int rate = song.rate;
    const double step_s = step_seconds(song);
    Buffer mix(song.length_samples(), 0.0f);
    Rng rng(0x5EED'0002);

    for (const MelodyNote& n : song.melody) {
        mix_into(mix, mallet(rate, midi_to_hz(n.pitch), 0.35), at_step(song, n.step), 0.34f, true);
    }
    for (size_t bar = 0; bar < song.bars.size(); ++bar) {
        const ChordBar& chord = song.bars[bar];
        const int bar_step = static_cast<int>(bar) * 16;
        // Oom-pah: bass on one and three, a short chord on two and four.
        for (int s : {0, 8}) {
            mix_into(mix, bass(rate, midi_to_hz(chord.bass_root), 2.2 * step_s), at_step(song, bar_step + s), 0.34f,
                     true);
        }
        for (int s : {4, 12}) {
            for (int v : chord.voicing) {
                mix_into(mix, mallet(rate, midi_to_hz(v), 0.22), at_step(song, bar_step + s), 0.10f, true);
            }
        }
        // The clock: tick on the beat, a lower tock between.
        for (int s = 0; s < 16; s += 2) {
            const bool on_beat = s % 4 == 0;
            mix_into(mix, tick(rate, rng, on_beat ? 2600.0 : 1750.0, 0.05), at_step(song, bar_step + s),
                     on_beat ? 0.2f : 0.14f, true);
        }
    }
    remove_dc(mix);
    normalise(mix, 0.85f);
    return mix;
}

std::string note_listing(const Song& song) {
    std::string out = fmt::format("{}: {} BPM, {} bars of 4/4, {:.3f} s, {} samples\n", song.title, song.bpm,
                                  song.bars.size(), static_cast<double>(song.length_samples()) / song.rate,
                                  song.length_samples());
    for (size_t bar = 0; bar < song.bars.size(); ++bar) {
        const ChordBar& chord = song.bars[bar];
        out += fmt::format("bar {} {:<3} bass {}{} |", bar + 1, chord.name, note_name(chord.bass_root),
                           note_octave(chord.bass_root));
        for (const MelodyNote& n : song.melody) {
            if (n.step / 16 != static_cast<int>(bar)) {
                continue;
            }
            // "!" marks a non-chord tone on beat one or three, "~" a colour tone on two or four.
            const char* mark = "";
            if (n.step % 4 == 0 && !is_chord_tone(chord, n.pitch)) {
                mark = n.step % 8 == 0 ? "(!)" : "(~)";
            }
            out += fmt::format(" {}{}@{}:{}/16{}", note_name(n.pitch), note_octave(n.pitch), n.step % 16, n.length, mark);
        }
        out += "\n";
    }
    return out;
}

}  // namespace lacq::synth
