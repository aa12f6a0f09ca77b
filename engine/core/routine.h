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

// The browser's libc++ (13) has the coroutine types only under std::experimental; this is the
// one place that knows it (engine/core/target.h).
#if __has_include(<coroutine>)
#include <coroutine>
namespace lacq::coro {
using std::coroutine_handle;
using std::suspend_always;
}  // namespace lacq::coro
#else
#include <experimental/coroutine>
namespace lacq::coro {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
}  // namespace lacq::coro
#endif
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
            return Routine(coro::coroutine_handle<promise_type>::from_promise(*this));
        }
        coro::suspend_always initial_suspend() noexcept { return {}; }
        coro::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept;

        coro::suspend_always await_transform(WaitForSeconds w);
        coro::suspend_always await_transform(WaitForSecondsRealtime w);
        coro::suspend_always await_transform(WaitForEndOfFrame);
        coro::suspend_always await_transform(NextFrame);
    };
    using Handle = coro::coroutine_handle<promise_type>;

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
