#pragma once
// Timed routines: C++20 coroutines that a behaviour starts and the world resumes.
//
//   Routine OpenMenu() {
//       loading->set_active(true);
//       co_await WaitForSeconds{6};          // game time
//       co_await WaitForSecondsRealtime{1};  // real time, ignores the time scale
//       co_await WaitForEndOfFrame{};        // after this frame has rendered
//       co_await NextFrame{};                // the next frame's routine step
//   }
//   start_routine(OpenMenu());
//
// A started routine runs at once up to its first wait. A wait always lasts at least until the
// next frame, except WaitForEndOfFrame, which resumes after the current frame has rendered.
// A routine ends with the scene object that owns it and is never resumed after that.

#include <coroutine>
#include <cstdint>
#include <utility>

namespace lacq {

class Time;

struct WaitForSeconds {
    float seconds;
};
struct WaitForSecondsRealtime {
    float seconds;
};
struct WaitForEndOfFrame {};
struct NextFrame {};

enum class WaitKind { None, GameTime, RealTime, EndOfFrame, NextFrame };

class [[nodiscard]] Routine {
public:
    struct promise_type {
        const Time* time = nullptr;  // set by the scheduler before the first resume
        WaitKind wait = WaitKind::None;
        double wake_at = 0;

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept;

        std::suspend_always await_transform(WaitForSeconds w);
        std::suspend_always await_transform(WaitForSecondsRealtime w);
        std::suspend_always await_transform(WaitForEndOfFrame);
        std::suspend_always await_transform(NextFrame);
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine(Routine&& other) noexcept : m_handle(std::exchange(other.m_handle, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            if (m_handle) m_handle.destroy();
            m_handle = std::exchange(other.m_handle, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (m_handle) m_handle.destroy();
    }

    // Hands the coroutine over to the scheduler, which destroys it from then on.
    Handle release() { return std::exchange(m_handle, {}); }

private:
    explicit Routine(Handle h) : m_handle(h) {}
    Handle m_handle;
};

using RoutineId = uint64_t;

}  // namespace lacq
