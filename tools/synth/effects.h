#pragma once
// The game's sound effects, each a short mono buffer at k_effect_rate that starts and ends on
// silence. Variants (footsteps, chimes) are picked by index; each index has its own fixed seed.

#include "dsp.h"

namespace lacq::synth {

inline constexpr int k_effect_rate = 22050;
inline constexpr int k_footstep_variants = 4;
inline constexpr int k_ring_chimes = 2;

Buffer button_click();     // a soft bubbly pop
Buffer lock_denied();      // two dull descending knocks with a latch rattle
Buffer object_chosen();    // a bright upward two-note sparkle
Buffer camera_shutter();   // click, curtain swish, mirror return
Buffer achievement();      // rising major arpeggio into a ringing chord
Buffer footstep(int variant);  // a soft step on carpet
Buffer walk_step(int variant); // a heel-and-toe step on a hard salon floor
Buffer ring_chime(int variant); // 0: a ring picked (two sparkling bells), 1: rings settling (one soft bell)

}  // namespace lacq::synth
