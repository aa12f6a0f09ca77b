#include "engine/core/background_queue.h"

namespace lacq {

BackgroundQueue::BackgroundQueue(std::function<void()> at_thread_end, int threads)
    : m_workers(Workers::Options{"the background queue", threads, std::move(at_thread_end), {}}) {}

}  // namespace lacq
