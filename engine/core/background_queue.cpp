#include "engine/core/background_queue.h"

#include <system_error>

namespace lacq {

BackgroundQueue::BackgroundQueue(std::function<void()> at_thread_end, bool threaded)
    : m_at_thread_end(std::move(at_thread_end)) {
    if (!threaded) return;
    try {
        m_thread = std::thread([this] {
            run();
            if (m_at_thread_end) m_at_thread_end();
        });
    } catch (const std::system_error&) {
        // No thread: the same-thread fallback.
    }
}

BackgroundQueue::~BackgroundQueue() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_one();
    if (m_thread.joinable()) m_thread.join();
}

size_t BackgroundQueue::pending() const {
    std::lock_guard lock(m_mutex);
    return m_tasks.size() + m_here.size() + (m_running ? 1 : 0);
}

void BackgroundQueue::push(std::function<void()> task) {
    {
        std::lock_guard lock(m_mutex);
        m_tasks.push_back(std::move(task));
    }
    m_wake.notify_one();
}

void BackgroundQueue::push_here(std::function<bool()> task) {
    std::lock_guard lock(m_mutex);
    m_here.push_back(std::move(task));
}

bool BackgroundQueue::run_one_here() {
    for (;;) {
        std::function<bool()> task;
        {
            std::lock_guard lock(m_mutex);
            if (m_here.empty()) return false;
            task = std::move(m_here.front());
            m_here.pop_front();
        }
        // A task already run because its result was asked for is passed over for the next one.
        if (task()) return true;
    }
}

void BackgroundQueue::run() {
    std::unique_lock lock(m_mutex);
    while (true) {
        m_wake.wait(lock, [&] { return m_stopping || !m_tasks.empty(); });
        // What was handed in before the end still runs: its results are awaited.
        if (m_tasks.empty()) return;
        std::function<void()> task = std::move(m_tasks.front());
        m_tasks.pop_front();
        m_running = true;
        lock.unlock();
        task();
        lock.lock();
        m_running = false;
    }
}

}  // namespace lacq
