/*
 * Moves the frame clock on by one step per begin_frame() call, fixed or measured, and keeps scaled
 * and unscaled totals.
 */
#include "engine/core/time.h"

#include <algorithm>
#include <cmath>

namespace lacq {

Time::Time(Clock clock) : m_clock(clock) {}

void Time::set_virtual_step(double seconds) {
    // NaN is caught first because std::clamp would hand it straight through.
    m_virtual_step = std::isnan(seconds) ? kVirtualStep : std::clamp(seconds, kVirtualStep, kMaxDelta);
}

void Time::begin_frame() {
    ++m_frame_count;
    double step = m_virtual_step;
    if (m_clock == Clock::Real) {
        auto now = std::chrono::steady_clock::now();
        step = m_frame_count == 0 ? kVirtualStep
                                  : std::chrono::duration<double>(now - m_last_tick).count();
        m_last_tick = now;
        step = std::clamp(step, 0.0, kMaxDelta);
    }
    m_delta = step;
    // Frame 0 has a delta but leaves both totals at 0.
    if (m_frame_count == 0) return;
    m_time += step * m_time_scale;
    m_real_time += step;
}

}  // namespace lacq
