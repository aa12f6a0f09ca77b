#pragma once
// One background thread that runs tasks one after another, in the order they were handed in.
// For work that may take a while but must not crowd the main thread: with many tasks at once,
// one thread per task would leave the main thread a small share of the processors while it
// builds and draws a frame; here they queue behind each other on one.
//
// The destructor runs what is still queued, then joins the thread. Without a thread (the
// platform refused one) a task runs when its result is first asked for, on the asking thread.

#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <type_traits>

namespace lacq {

class BackgroundQueue {
public:
    // `at_thread_end` runs on the queue's thread as its last act (a library's per-thread
    // state to let go of).
    explicit BackgroundQueue(std::function<void()> at_thread_end = {});
    ~BackgroundQueue();
    BackgroundQueue(const BackgroundQueue&) = delete;
    BackgroundQueue& operator=(const BackgroundQueue&) = delete;

    template <class Task>
    std::future<std::invoke_result_t<Task>> submit(Task task) {
        using Result = std::invoke_result_t<Task>;
        if (!m_thread.joinable()) return std::async(std::launch::deferred, std::move(task));
        auto packaged = std::make_shared<std::packaged_task<Result()>>(std::move(task));
        std::future<Result> result = packaged->get_future();
        push([packaged] { (*packaged)(); });
        return result;
    }

    // Any thread.
    size_t pending() const;

private:
    void push(std::function<void()> task);
    void run();

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_tasks;
    bool m_stopping = false;
    bool m_running = false;  // a task is being run
    std::function<void()> m_at_thread_end;
    std::thread m_thread;
};

}  // namespace lacq
