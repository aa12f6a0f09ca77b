#pragma once
// One background thread that runs tasks one after another, in the order they were handed in.
// For work that may take a while but must not crowd the main thread: with many tasks at once,
// one thread per task would leave the main thread a small share of the processors while it
// builds and draws a frame; here they queue behind each other on one.
//
// A thin layer over Workers that hands out each task's result as a future. The destructor runs
// what is still queued, then joins the thread.
//
// Without a thread (none wanted, a target without threads such as the browser, or the platform
// refused one) the tasks wait in the queue: run_here() runs them on the calling thread (a frame
// system calls it once a frame with a small deadline, so they spread over frames), and a task
// whose result is asked for before its turn runs then, on the asking thread, and is passed over
// when its turn comes. Nothing runs twice, and nothing waits for another thread.

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <type_traits>

#include "engine/core/workers.h"

namespace lacq {

class BackgroundQueue {
public:
    // `at_thread_end` runs on the queue's thread as its last act (a library's per-thread
    // state to let go of).
    // `threads` 0 gives the same-thread way (tests, a platform without threads).
    explicit BackgroundQueue(std::function<void()> at_thread_end = {}, int threads = 1);
    BackgroundQueue(const BackgroundQueue&) = delete;
    BackgroundQueue& operator=(const BackgroundQueue&) = delete;

    template <class Task>
    std::future<std::invoke_result_t<Task>> submit(Task task) {
        using Result = std::invoke_result_t<Task>;
        if (!m_workers.threaded()) {
            auto once = std::make_shared<Once<Result>>(std::move(task));
            std::future<Result> result = once->task.get_future();
            m_workers.post([once] { once->run(); });
            return std::async(std::launch::deferred, [once, result = std::move(result)]() mutable {
                once->run();
                return result.get();
            });
        }
        auto packaged = std::make_shared<std::packaged_task<Result()>>(std::move(task));
        std::future<Result> result = packaged->get_future();
        m_workers.post([packaged] { (*packaged)(); });
        return result;
    }

    bool threaded() const { return m_workers.threaded(); }
    // Any thread.
    size_t pending() const { return m_workers.pending(); }

    // Without a thread: runs queued tasks here until none is left or `deadline` has passed (one
    // at least); returns how many ran. With a thread: nothing, 0 (the thread has them).
    size_t run_here(std::optional<std::chrono::steady_clock::time_point> deadline = std::nullopt);

private:
    // A same-thread task, run by whichever comes first: its turn in the queue or its result
    // being asked for.
    template <class Result>
    struct Once {
        template <class Task>
        explicit Once(Task t) : task(std::move(t)) {}
        void run() {
            if (!ran.exchange(true)) task();
        }
        std::packaged_task<Result()> task;
        std::atomic<bool> ran{false};
    };

    Workers m_workers;
};

}  // namespace lacq
