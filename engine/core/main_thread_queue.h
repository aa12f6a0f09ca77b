#pragma once
// Completions that arrive on worker threads (service callbacks, downloads) are posted here and
// run on the main thread at the start of the next frame, in the order they were posted.

#include <functional>
#include <mutex>
#include <vector>

namespace lacq {

class MainThreadQueue {
public:
    void post(std::function<void()> task);
    // Runs everything posted so far; tasks posted while draining run at the next drain.
    void drain();
    size_t pending() const;

private:
    mutable std::mutex m_mutex;
    std::vector<std::function<void()>> m_tasks;
};

}  // namespace lacq
