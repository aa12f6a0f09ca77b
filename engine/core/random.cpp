/*
 * Draws numbers from the one seeded engine, so the order of calls affects the results.
 */
#include "engine/core/random.h"

namespace lacq {

int Random::range(int min, int max) {
    if (max <= min) return min;
    // The distribution includes both its ends, hence max - 1.
    return std::uniform_int_distribution<int>(min, max - 1)(m_engine);
}

float Random::range(float min, float max) {
    if (max <= min) return min;
    // This distribution excludes its upper end, so the bound moves one float up.
    return std::uniform_real_distribution<float>(min, std::nextafter(max, max + 1.0f))(m_engine);
}

}  // namespace lacq
