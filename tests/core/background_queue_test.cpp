// Work handed to the background queue: one task at a time, in order, and none lost at the end.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>
#include <vector>

#include "engine/core/background_queue.h"

namespace lacq {
namespace {

TEST(BackgroundQueue, RunsTasksOneAtATimeInTheOrderGiven) {
    BackgroundQueue queue;
    std::vector<int> order;  // only the queue's thread writes it
    std::atomic<int> running{0}, most{0};
    std::vector<std::future<int>> results;
    for (int i = 0; i < 20; ++i)
        results.push_back(queue.submit([&, i] {
            most = std::max(most.load(), ++running);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            order.push_back(i);
            --running;
            return i * i;
        }));
    for (int i = 0; i < 20; ++i) EXPECT_EQ(results[static_cast<size_t>(i)].get(), i * i);
    EXPECT_EQ(most.load(), 1);
    std::vector<int> expected(20);
    for (int i = 0; i < 20; ++i) expected[static_cast<size_t>(i)] = i;
    EXPECT_EQ(order, expected);
}

TEST(BackgroundQueue, TheEndRunsWhatIsStillQueued) {
    std::promise<void> gate;
    std::shared_future<void> open = gate.get_future().share();
    std::atomic<int> ran{0};
    std::future<void> last;
    {
        BackgroundQueue queue;
        queue.submit([open] { open.wait(); });  // holds the thread while the others queue
        for (int i = 0; i < 5; ++i) last = queue.submit([&] { ++ran; });
        EXPECT_GE(queue.pending(), 5u);
        gate.set_value();
    }
    EXPECT_EQ(ran.load(), 5);
    EXPECT_EQ(last.wait_for(std::chrono::seconds(0)), std::future_status::ready);
}

// The browser's way: no thread, tasks run one a call of run_one_here() (once a frame), and a
// result asked for before its turn is made at once; nothing runs twice.
TEST(BackgroundQueue, WithoutAThreadTasksRunOneACallOrWhenTheirResultIsAskedFor) {
    BackgroundQueue queue({}, false);
    std::vector<int> ran;
    std::future<int> first = queue.submit([&] { ran.push_back(1); return 10; });
    std::future<int> second = queue.submit([&] { ran.push_back(2); return 20; });
    std::future<int> third = queue.submit([&] { ran.push_back(3); return 30; });
    EXPECT_TRUE(ran.empty());  // handed in, nothing done yet
    EXPECT_TRUE(queue.run_one_here());
    EXPECT_EQ(ran, std::vector<int>{1});
    EXPECT_EQ(third.get(), 30);  // asked for before its turn
    EXPECT_EQ(ran, (std::vector<int>{1, 3}));
    EXPECT_TRUE(queue.run_one_here());  // the second; the third is passed over
    EXPECT_FALSE(queue.run_one_here());
    EXPECT_EQ(first.get(), 10);
    EXPECT_EQ(second.get(), 20);
    EXPECT_EQ(ran, (std::vector<int>{1, 3, 2}));
}

}  // namespace
}  // namespace lacq
