#pragma once
// The one way work leaves the main thread: a few threads taking tasks from one queue, in the
// order they were handed in. Threads are an optimisation, never a requirement: with none (none
// asked for, a target without them such as the browser (engine/core/target.h), or the system
// refused to start one) the same tasks wait in the queue until their owner runs them on its own
// thread with run_here(), a slice at a time, so a frame loop can spread them over its frames.
//
// A thread that does not start is no failure: the pool goes on with those that did (none at
// all: the same-thread way), says so in one log line, and never leaves a started thread
// joinable behind an exception. The end runs what is still queued (on the threads, or on the
// destroying thread without them), then joins; a task that must not run so late checks a stop
// flag of its owner's.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace lacq {

class Workers {
public:
    struct Options {
        // Named in the log line when threads cannot be started ("the gallery").
        std::string name = "workers";
        // Threads to start; 0 for none.
        int threads = 1;
        // Runs on each thread as its last act (a library's per-thread state to let go of).
        std::function<void()> at_thread_end;
        // Starts one thread (tests hand in one that fails).
        std::function<std::thread(std::function<void()>)> spawn;
    };
    explicit Workers(Options options);
    ~Workers();
    Workers(const Workers&) = delete;
    Workers& operator=(const Workers&) = delete;

    // Any thread. Queues the task; a thread takes it, or, without threads, run_here() does.
    void post(std::function<void()> task);

    // Runs queued tasks on the calling thread until none is left or `deadline` has passed (one
    // at least); returns how many ran. For the same-thread way; with threads it helps them.
    size_t run_here(std::optional<std::chrono::steady_clock::time_point> deadline = std::nullopt);

    // Until nothing is queued or running, for at most `limit`; false when time ran out.
    // Without threads the queue is run here first.
    bool wait_idle(std::chrono::milliseconds limit);

    // The threads that started; 0 is the same-thread way.
    int threads() const { return static_cast<int>(m_threads.size()); }
    bool threaded() const { return !m_threads.empty(); }
    // Queued and running (any thread).
    size_t pending() const;

    // How long the main thread may wait for a worker's result before it does the work itself.
    // Long enough for any one task on a machine far busier than a game should meet, so it only
    // ends a wait for a worker that is stuck.
    static constexpr std::chrono::milliseconds kMainThreadWait{10000};

private:
    // Takes the next task and runs it with the lock released; false when none was queued.
    bool run_one(std::unique_lock<std::mutex>& lock);
    void run_thread();

    Options m_options;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;  // a task queued, or stopping
    std::condition_variable m_idle;  // the queue emptied and no task is running
    std::deque<std::function<void()>> m_tasks;
    int m_running = 0;
    bool m_stopping = false;
    // Last, so that what the threads use exists for their whole life.
    std::vector<std::thread> m_threads;
};

}  // namespace lacq
