#pragma once
// Long waits in few frames: frames of Time::kMaxDelta (twenty of the usual 1/60 s) while a
// whole one fits, then the usual frames, so the wait ends on the frame that small steps end
// on. For a wait where nothing is drawn and nothing is checked frame by frame: what is due
// inside a long frame all runs in that frame (routines in their start order, then delayed
// calls), so a test that looks at the order of things due less than a long frame apart, or
// at a moment to better than a long frame, steps that part in the usual frames.

#include <gtest/gtest.h>

#include "engine/core/time.h"
#include "engine/core/world.h"

namespace lacq::test {

// Runs frames until `seconds` more of game time have passed (time scale 1), as few as can be.
inline void run_coarse(World& world, double seconds) {
    Time& time = world.time();
    if (time.time_scale() != 1) {
        ADD_FAILURE() << "coarse steps count game time at a time scale of 1, not " << time.time_scale();
        return;
    }
    const double fine = time.virtual_step();
    // The same hair of slack as the fixtures' own waits, so whole frames count exactly.
    const double until = time.time() + seconds - 1e-9;
    time.set_virtual_step(Time::kMaxDelta);
    while (time.time() + Time::kMaxDelta <= until + 2e-9) world.step();
    time.set_virtual_step(fine);
    while (time.time() < until) world.step();
}

}  // namespace lacq::test
