#pragma once
// One background thread that runs tasks one after another, in the order they were handed in.
// For work that may take a while but must not crowd the main thread: with many tasks at once,
// one thread per task would leave the main thread a small share of the processors while it
// builds and draws a frame; here they queue behind each other on one.
//
// The destructor runs what is still queued, then joins the thread.
//
// Without a thread (the browser has none, or the platform refused one) the queue is its own
// same-thread fallback: run_one_here() runs the next task on the calling thread (a frame system
// calls it once a frame, so the tasks spread over frames), and a task whose result is asked for
// before its turn runs then, on the asking thread. Nothing ever waits for another thread.

#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <type_traits>

#include "engine/core/target.h"

namespace lacq {

class BackgroundQueue {
public:
    // `at_thread_end` runs on the queue's thread as its last act (a library's per-thread
    // state to let go of).
    // `threaded` false: no thread, every task on the same-thread fallback.
    explicit BackgroundQueue(std::function<void()> at_thread_end = {}, bool threaded = target::kWorkerThreads);
    ~BackgroundQueue();
    BackgroundQueue(const BackgroundQueue&) = delete;
    BackgroundQueue& operator=(const BackgroundQueue&) = delete;

    template <class Task>
    std::future<std::invoke_result_t<Task>> submit(Task task) {
        using Result = std::invoke_result_t<Task>;
        if (!m_thread.joinable()) {
            auto once = std::make_shared<Once<Result>>(std::move(task));
            std::future<Result> result = once->task.get_future();
            push_here([once] { return once->run(); });
            return std::async(std::launch::deferred, [once, result = std::move(result)]() mutable {
                once->run();
                return result.get();
            });
        }
        auto packaged = std::make_shared<std::packaged_task<Result()>>(std::move(task));
        std::future<Result> result = packaged->get_future();
        push([packaged] { (*packaged)(); });
        return result;
    }

    // Any thread.
    size_t pending() const;

    // Without a thread: runs the next task not yet run here; false when there was none. With
    // a thread: nothing, false.
    bool run_one_here();

private:
    template <class Result>
    struct Once {
        template <class Task>
        explicit Once(Task t) : task(std::move(t)) {}
        // False when it had run already.
        bool run() {
            if (ran) return false;
            ran = true;
            task();
            return true;
        }
        std::packaged_task<Result()> task;
        bool ran = false;
    };
    void push_here(std::function<bool()> task);
    void push(std::function<void()> task);
    void run();

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_tasks;
    std::deque<std::function<bool()>> m_here;  // the same-thread fallback's
    bool m_stopping = false;
    bool m_running = false;  // a task is being run
    std::function<void()> m_at_thread_end;
    std::thread m_thread;
};

}  // namespace lacq
