/*
 * Maps progress to eased progress, clamping the input first so that callers may pass values
 * outside 0..1.
 */
#include "engine/anim/ease.h"

#include <algorithm>

namespace lacq {

float ease(Ease curve, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    switch (curve) {
        case Ease::Linear: return t;
        case Ease::InQuad: return t * t;
        case Ease::OutQuad: return t * (2 - t);
        // The halves meet at t 0.5, where both formulas give 0.5.
        case Ease::InOutQuad: return t < 0.5f ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
        case Ease::OutBack: {
            // The usual overshoot of about 10 % before settling.
            constexpr float c1 = 1.70158f, c3 = c1 + 1;
            float u = t - 1;
            // At t 0, u is -1 and the terms cancel to 0; at t 1 they vanish and leave 1.
            return 1 + c3 * u * u * u + c1 * u * u;
        }
        case Ease::Step: return t < 1 ? 0.0f : 1.0f;
    }
    return t;
}

}  // namespace lacq
