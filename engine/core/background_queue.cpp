/*
 * Hands the queue's settings to a worker pool, and lets the caller run tasks only when that pool
 * has no thread.
 */
#include "engine/core/background_queue.h"

namespace lacq {

BackgroundQueue::BackgroundQueue(std::function<void()> at_thread_end, int threads)
    : m_workers(Workers::Options{"the background queue", threads, std::move(at_thread_end), {}}) {}

size_t BackgroundQueue::run_here(std::optional<std::chrono::steady_clock::time_point> deadline) {
    return m_workers.threaded() ? 0 : m_workers.run_here(deadline);
}

}  // namespace lacq
