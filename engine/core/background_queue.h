#pragma once
// One background thread that runs tasks one after another, in the order they were handed in.
// For work that may take a while but must not crowd the main thread: with many tasks at once,
// one thread per task would leave the main thread a small share of the processors while it
// builds and draws a frame; here they queue behind each other on one.
//
// The destructor runs what is still queued, then joins the thread. Without a thread (none
// wanted, or the platform refused one) a task runs when its result is first asked for, on the
// asking thread. A thin layer over Workers that hands out each task's result as a future.

#include <functional>
#include <future>
#include <memory>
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
        if (!m_workers.threaded()) return std::async(std::launch::deferred, std::move(task));
        auto packaged = std::make_shared<std::packaged_task<Result()>>(std::move(task));
        std::future<Result> result = packaged->get_future();
        m_workers.post([packaged] { (*packaged)(); });
        return result;
    }

    bool threaded() const { return m_workers.threaded(); }
    // Any thread.
    size_t pending() const { return m_workers.pending(); }

private:
    Workers m_workers;
};

}  // namespace lacq
