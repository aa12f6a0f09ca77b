/*
 * Turns each co_await into a note on the promise, a wait kind and for timed waits a wake time, and
 * then suspends. The scheduler reads that note once resume() returns and queues the routine
 * accordingly.
 */
#include "engine/core/routine.h"

#include <exception>
#include <stdexcept>

#include "engine/core/log.h"
#include "engine/core/time.h"

namespace lacq {

void Routine::promise_type::unhandled_exception() noexcept {
    // A routine that throws ends there; the game goes on.
    try {
        // Rethrowing recovers the exception's type. Returning normally then leads to
        // final_suspend, so the scheduler sees the routine as done.
        std::rethrow_exception(std::current_exception());
    } catch (const std::exception& e) {
        log_error("routine ended by an exception: {}", e.what());
    } catch (...) {
        log_error("routine ended by an unknown exception");
    }
}

coro::suspend_always Routine::promise_type::await_transform(WaitForSeconds w) {
    wait = WaitKind::GameTime;
    // The wake time is absolute, counted from the moment of the wait: 6 seconds awaited at 10
    // wakes at 16.
    wake_at = (time ? time->time() : 0.0) + static_cast<double>(w.seconds);
    return {};
}

coro::suspend_always Routine::promise_type::await_transform(WaitForSecondsRealtime w) {
    wait = WaitKind::RealTime;
    wake_at = (time ? time->real_time() : 0.0) + static_cast<double>(w.seconds);
    return {};
}

coro::suspend_always Routine::promise_type::await_transform(WaitForEndOfFrame) {
    wait = WaitKind::EndOfFrame;
    return {};
}

coro::suspend_always Routine::promise_type::await_transform(NextFrame) {
    wait = WaitKind::NextFrame;
    return {};
}

}  // namespace lacq
