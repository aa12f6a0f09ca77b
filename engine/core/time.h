#pragma once
// Frame time. Game time advances by the frame's delta times the time scale; real time ignores
// the scale. A virtual clock steps a fixed 1/60 s every frame, so headless runs are fast and
// give the same answers every time; a real clock follows the wall clock and clamps long
// frames, so a stall (a breakpoint, a window drag) does not jump the game ahead.
//
// A test may lengthen the virtual clock's step to cross a long wait in few frames (see
// tests/support/coarse_steps.h). The step is held to kMaxDelta, the longest frame a real clock
// gives, so the game meets no frame it could not meet in play: every routine, delayed call and
// timer due within a long frame runs in that frame, and whatever counts time by the frame's
// delta sees the whole of it.

#include <chrono>
#include <cstdint>

namespace lacq {

class Time {
public:
    enum class Clock { Virtual, Real };
    static constexpr double kVirtualStep = 1.0 / 60.0;
    static constexpr double kMaxDelta = 1.0 / 3.0;

    explicit Time(Clock clock = Clock::Virtual);

    // Advances to the next frame. The first frame has time 0.
    void begin_frame();

    Clock clock() const { return m_clock; }
    // Seconds a frame of the virtual clock covers: kVirtualStep unless set, held to
    // [kVirtualStep, kMaxDelta] (a number that is not one gives kVirtualStep). The real clock
    // ignores it.
    double virtual_step() const { return m_virtual_step; }
    void set_virtual_step(double seconds);
    // Seconds of game time the current frame covers (scaled).
    float delta_time() const { return static_cast<float>(m_delta * m_time_scale); }
    float unscaled_delta_time() const { return static_cast<float>(m_delta); }
    double time() const { return m_time; }
    double real_time() const { return m_real_time; }
    float time_scale() const { return m_time_scale; }
    void set_time_scale(float scale) { m_time_scale = scale < 0 ? 0 : scale; }
    int64_t frame_count() const { return m_frame_count; }

    // Frames per second the loop aims for; 0 or less means as fast as presentation allows.
    int target_frame_rate() const { return m_target_frame_rate; }
    void set_target_frame_rate(int fps) { m_target_frame_rate = fps; }

private:
    Clock m_clock;
    double m_virtual_step = kVirtualStep;
    double m_delta = 0;
    double m_time = 0;
    double m_real_time = 0;
    float m_time_scale = 1;
    int64_t m_frame_count = -1;
    int m_target_frame_rate = -1;
    std::chrono::steady_clock::time_point m_last_tick{};
};

}  // namespace lacq
