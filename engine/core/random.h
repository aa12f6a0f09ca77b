#pragma once
// Random numbers for game code. Seeded explicitly so headless runs repeat exactly.

#include <cstdint>
#include <cmath>
#include <random>

namespace lacq {

class Random {
public:
    explicit Random(uint64_t seed = 1) : m_engine(seed) {}
    void seed(uint64_t seed) { m_engine.seed(seed); }

    // An int in [min, max); returns min when the range is empty.
    int range(int min, int max);
    // A float in [min, max].
    float range(float min, float max);
    // A float in [0, 1].
    float value() { return range(0.0f, 1.0f); }

private:
    std::mt19937_64 m_engine;
};

}  // namespace lacq
