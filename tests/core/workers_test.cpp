// Work handed to the workers and the background queue over them: in order, none lost at the
// end, threads that fail to start, and the same-thread way.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <vector>

#include "engine/core/background_queue.h"
#include "engine/core/log.h"
#include "engine/core/workers.h"

namespace lacq {
namespace {

// Checks how BackgroundQueue and Workers run the tasks handed to them, with threads and without.
// The queue returns a future for each task and runs them one at a time in order; Workers spreads
// posted tasks over its threads. Without threads, tasks wait for run_here() or for the end of the
// object, and a queued one also runs when its result is asked for. Several tests hold a thread on
// a promise, the gate, so that they can look at the queue while it cannot move.
TEST(BackgroundQueue, RunsTasksOneAtATimeInTheOrderGiven) {
    BackgroundQueue queue;
    std::vector<int> order;  // only the queue's thread writes it
    std::atomic<int> running{0}, most{0};
    std::vector<std::future<int>> results;
    for (int i = 0; i < 20; ++i)
        results.push_back(queue.submit([&, i] {
            most = std::max(most.load(), ++running);
            // Stretches the task so that a second one running beside it would have time to raise
            // the count above 1.
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            order.push_back(i);
            --running;
            return i * i;
        }));
    for (int i = 0; i < 20; ++i) EXPECT_EQ(results[static_cast<size_t>(i)].get(), i * i);
    EXPECT_EQ(most.load(), 1);
    std::vector<int> expected(20);
    for (int i = 0; i < 20; ++i) expected[static_cast<size_t>(i)] = i;
    // Reading the plain vector here is sound because get() has waited for every task, and each
    // writes to it before its result is ready.
    EXPECT_EQ(order, expected);
}

TEST(BackgroundQueue, TheEndRunsWhatIsStillQueued) {
    std::promise<void> gate;
    std::shared_future<void> open = gate.get_future().share();
    std::atomic<int> ran{0};
    // Declared outside the block because a future can be read after the queue has ended.
    std::future<void> last;
    {
        BackgroundQueue queue;
        queue.submit([open] { open.wait(); });  // holds the thread while the others queue
        for (int i = 0; i < 5; ++i) last = queue.submit([&] { ++ran; });
        // At least five and not exactly five, since the task holding the thread may still be
        // counted.
        EXPECT_GE(queue.pending(), 5u);
        // Must come before the block ends: the queue finishes its tasks as it is destroyed and
        // would wait forever on a closed gate.
        gate.set_value();
    }
    EXPECT_EQ(ran.load(), 5);
    EXPECT_EQ(last.wait_for(std::chrono::seconds(0)), std::future_status::ready);
}

// A spawner whose thread number `fail_at` (from 0) and later ones fail to start.
std::function<std::thread(std::function<void()>)> failing_from(int fail_at, std::atomic<int>& started) {
    // Keeps a reference to started, so the counter has to outlive the returned function.
    return [fail_at, &started](std::function<void()> body) {
        // The same exception std::thread throws when the system refuses a thread. The counter
        // grows only on success, so with fail_at 2 two threads start and every later attempt
        // throws.
        if (started >= fail_at) throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
        ++started;
        return std::thread(std::move(body));
    };
}

TEST(Workers, AThreadThatFailsToStartLeavesThoseThatStartedAtWork) {
    Log::set_stderr_enabled(false);
    size_t first_line = Log::line_count();
    std::atomic<int> started{0}, ran{0};
    {
        Workers workers({"test pool", 4, {}, failing_from(2, started)});
        // The failure is logged inside the constructor, so stderr is muted just that long.
        Log::set_stderr_enabled(true);
        EXPECT_EQ(workers.threads(), 2);
        EXPECT_TRUE(workers.threaded());
        for (int i = 0; i < 50; ++i) workers.post([&] { ++ran; });
        EXPECT_TRUE(workers.wait_idle(std::chrono::seconds(30)));
        EXPECT_EQ(ran.load(), 50);
    }
    std::vector<std::string> lines = Log::lines_since(first_line);
    // Two of the four threads failed, yet a single line sums it up.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("test pool: 2 of 4 worker threads started"), std::string::npos) << lines[0];
}

TEST(Workers, WithoutThreadsTasksWaitForTheOwnerToRunThemASliceAtATime) {
    // Threads refused by the system and threads not asked for must behave alike; just the log line
    // differs.
    for (bool refused : {false, true}) {
        SCOPED_TRACE(refused ? "no thread would start" : "none asked for");
        std::atomic<int> started{0};
        Log::set_stderr_enabled(false);
        size_t first_line = Log::line_count();
        // Needs no lock: without threads the tasks run on this thread, some in run_here() and the
        // rest as the workers end.
        std::vector<int> order;
        {
            Workers workers({"test pool", refused ? 3 : 0, {}, failing_from(0, started)});
            Log::set_stderr_enabled(true);
            EXPECT_EQ(Log::line_count() - first_line, refused ? 1u : 0u) << "one line says why, only when refused";
            EXPECT_FALSE(workers.threaded());
            for (int i = 0; i < 6; ++i) workers.post([&, i] { order.push_back(i); });
            EXPECT_EQ(workers.pending(), 6u);
            EXPECT_TRUE(order.empty()) << "nothing runs until the owner says so";
            // A deadline already past still runs one: a slice always moves the queue on.
            EXPECT_EQ(workers.run_here(std::chrono::steady_clock::now()), 1u);
            EXPECT_EQ(workers.run_here(std::chrono::steady_clock::now() - std::chrono::seconds(1)), 1u);
            EXPECT_EQ(order, (std::vector<int>{0, 1}));
            EXPECT_EQ(workers.pending(), 4u);
        }
        EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4, 5})) << "the end runs what is left, in order";
    }
}

TEST(Workers, WaitingForThemIsBoundedAndAFailingTaskIsOnlyItsOwnLoss) {
    Workers workers({"test pool", 1, {}, {}});
    std::promise<void> gate;
    std::shared_future<void> open = gate.get_future().share();
    workers.post([open] { open.wait(); });
    auto before = std::chrono::steady_clock::now();
    // The pool's one thread is held at the gate, so the wait has to give up and return false, and
    // not before its 20 ms have passed.
    EXPECT_FALSE(workers.wait_idle(std::chrono::milliseconds(20)));
    EXPECT_GE(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(20));
    Log::set_stderr_enabled(false);
    workers.post([] { throw std::runtime_error("broken task"); });
    std::atomic<bool> after{false};
    // Posted after the failing task to the same single thread, so it can run only if that thread
    // survived the exception.
    workers.post([&] { after = true; });
    gate.set_value();
    // A task that threw counts as finished; otherwise this wait would run out.
    EXPECT_TRUE(workers.wait_idle(std::chrono::seconds(30)));
    Log::set_stderr_enabled(true);
    EXPECT_TRUE(after.load()) << "the thread goes on after a task that threw";
}

TEST(BackgroundQueue, WithoutAThreadATaskRunsWhenItsResultIsAskedFor) {
    BackgroundQueue queue({}, 0);
    EXPECT_FALSE(queue.threaded());
    std::thread::id ran_on;
    std::future<int> result = queue.submit([&] {
        ran_on = std::this_thread::get_id();
        return 7;
    });
    // Deferred means that no thread is working on the result: get() runs the task on the thread
    // that calls it.
    EXPECT_EQ(result.wait_for(std::chrono::seconds(0)), std::future_status::deferred);
    EXPECT_EQ(result.get(), 7);
    EXPECT_EQ(ran_on, std::this_thread::get_id());
}

// The browser's way: a frame runs the queue for its slice, a result asked for before its turn
// is made at once and passed over later, the end runs what is left; nothing runs twice.
TEST(BackgroundQueue, WithoutAThreadTasksRunInSlicesOrWhenTheirResultIsAskedFor) {
    std::vector<int> ran;
    // Declared before the block so that its result can be read after the queue has gone.
    std::future<int> second;
    {
        BackgroundQueue queue({}, 0);
        std::future<int> first = queue.submit([&] { ran.push_back(1); return 10; });
        second = queue.submit([&] { ran.push_back(2); return 20; });
        std::future<int> third = queue.submit([&] { ran.push_back(3); return 30; });
        std::future<int> fourth = queue.submit([&] { ran.push_back(4); return 40; });
        EXPECT_TRUE(ran.empty()) << "handed in, nothing done yet";
        EXPECT_EQ(queue.pending(), 4u);
        // A deadline already passed still runs one: a frame always moves the queue on.
        EXPECT_EQ(queue.run_here(std::chrono::steady_clock::now()), 1u);
        EXPECT_EQ(ran, std::vector<int>{1});
        EXPECT_EQ(third.get(), 30) << "asked for before its turn";
        EXPECT_EQ(ran, (std::vector<int>{1, 3}));
        EXPECT_EQ(first.get(), 10) << "already made: not made again";
        // The queue still holds 2, 3 and 4, and the next in line is 2. Task 3 keeps its place
        // though its result is already made, and using up that turn is what the next slice does.
        EXPECT_EQ(queue.run_here(std::chrono::steady_clock::now()), 1u);
        EXPECT_EQ(ran, (std::vector<int>{1, 3, 2}));
        EXPECT_EQ(queue.run_here(std::chrono::steady_clock::now()), 1u) << "the third's turn passes it over";
        EXPECT_EQ(ran, (std::vector<int>{1, 3, 2}));
        (void)fourth;  // never asked for: the end still makes it
    }
    EXPECT_EQ(ran, (std::vector<int>{1, 3, 2, 4}));
    EXPECT_EQ(second.get(), 20);
}

// With a thread the queue's tasks are the thread's: run_here() takes none of them.
TEST(BackgroundQueue, RunHereLeavesAThreadsTasksToIt) {
    BackgroundQueue queue;
    ASSERT_TRUE(queue.threaded());
    std::promise<void> gate;
    std::shared_future<void> open = gate.get_future().share();
    // Holds the thread so that the second task is certainly still queued when run_here() is
    // called; the 0 then shows that it was left alone.
    std::future<std::thread::id> blocker = queue.submit([open] { open.wait(); return std::this_thread::get_id(); });
    std::future<std::thread::id> queued = queue.submit([] { return std::this_thread::get_id(); });
    EXPECT_EQ(queue.run_here(), 0u);
    // Opened before the results are asked for, since get() would otherwise wait on a task that
    // cannot end.
    gate.set_value();
    EXPECT_NE(queued.get(), std::this_thread::get_id());
    EXPECT_NE(blocker.get(), std::this_thread::get_id());
}

}  // namespace
}  // namespace lacq
