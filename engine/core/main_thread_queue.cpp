/*
 * Passes closures between threads through one vector, with m_mutex held for each access to it.
 */
#include "engine/core/main_thread_queue.h"

namespace lacq {

void MainThreadQueue::post(std::function<void()> task) {
    std::lock_guard lock(m_mutex);
    m_tasks.push_back(std::move(task));
}

void MainThreadQueue::drain() {
    std::vector<std::function<void()>> tasks;
    {
        std::lock_guard lock(m_mutex);
        tasks.swap(m_tasks);
    }
    // The lock is released by now, so a task may call post() without deadlocking.
    for (auto& task : tasks) task();
}

size_t MainThreadQueue::pending() const {
    std::lock_guard lock(m_mutex);
    return m_tasks.size();
}

}  // namespace lacq
