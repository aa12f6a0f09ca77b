#include "engine/core/workers.h"

#include <exception>

#include "engine/core/log.h"
#include "engine/core/target.h"

namespace lacq {

Workers::Workers(Options options) : m_options(std::move(options)) {
    // A target without threads (the browser) has every pool on the same-thread way, quietly.
    int wanted = target::kWorkerThreads ? std::max(0, m_options.threads) : 0;
    if (wanted == 0) return;
    if (!m_options.spawn) m_options.spawn = [](std::function<void()> body) { return std::thread(std::move(body)); };
    // Room first: a thread once started goes straight into the vector, which cannot throw now.
    m_threads.reserve(static_cast<size_t>(wanted));
    std::string failure;
    for (int i = 0; i < wanted; ++i) {
        try {
            m_threads.push_back(m_options.spawn([this] {
                run_thread();
                if (m_options.at_thread_end) m_options.at_thread_end();
            }));
        } catch (const std::exception& e) {
            failure = e.what();
            break;
        }
    }
    if (failure.empty()) return;
    if (m_threads.empty())
        log_warning("{}: no worker thread ({}); the work is done on the thread that asks for it", m_options.name, failure);
    else
        log_warning("{}: {} of {} worker threads started ({})", m_options.name, m_threads.size(), wanted, failure);
}

Workers::~Workers() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    for (std::thread& t : m_threads) t.join();
    // Without threads, what is still queued runs here: it was handed in to be done.
    run_here();
}

void Workers::post(std::function<void()> task) {
    {
        std::lock_guard lock(m_mutex);
        m_tasks.push_back(std::move(task));
    }
    m_wake.notify_one();
}

bool Workers::run_one(std::unique_lock<std::mutex>& lock) {
    if (m_tasks.empty()) return false;
    std::function<void()> task = std::move(m_tasks.front());
    m_tasks.pop_front();
    ++m_running;
    lock.unlock();
    try {
        task();
    } catch (const std::exception& e) {
        // One task failing is that task's loss; the queue goes on.
        log_error("{}: a task failed: {}", m_options.name, e.what());
    }
    lock.lock();
    --m_running;
    if (m_tasks.empty() && m_running == 0) m_idle.notify_all();
    return true;
}

void Workers::run_thread() {
    std::unique_lock lock(m_mutex);
    while (true) {
        m_wake.wait(lock, [&] { return m_stopping || !m_tasks.empty(); });
        // What was handed in before the end still runs.
        if (!run_one(lock) && m_stopping) return;
    }
}

size_t Workers::run_here(std::optional<std::chrono::steady_clock::time_point> deadline) {
    std::unique_lock lock(m_mutex);
    size_t ran = 0;
    while ((ran == 0 || !deadline || std::chrono::steady_clock::now() < *deadline) && run_one(lock)) ++ran;
    return ran;
}

bool Workers::wait_idle(std::chrono::milliseconds limit) {
    if (!threaded()) run_here();
    std::unique_lock lock(m_mutex);
    return m_idle.wait_for(lock, limit, [&] { return m_tasks.empty() && m_running == 0; });
}

size_t Workers::pending() const {
    std::lock_guard lock(m_mutex);
    return m_tasks.size() + static_cast<size_t>(m_running);
}

}  // namespace lacq
