// Timed routines, delayed calls, events and the main-thread queue, on the virtual clock.
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/scene/reflect.h"
#include "tests/support/coarse_steps.h"

namespace lacq {
namespace {

// Runs timed routines, delayed calls, events and jobs posted from another thread against a World
// whose clock moves by a fixed virtual step. Host's routines wait and then write an entry, often
// with the frame number, to a log that tests compare whole. Its plain methods are registered by
// name in reflect(), which is how invoke() and cancel_invoke() refer to them. Tests step the world
// until something falls due and check the frame, the order, or that nothing ran because its owner
// had gone.
class Host : public Behaviour {
public:
    // Shared so a test can read it after the host's memory is gone.
    std::shared_ptr<std::vector<std::string>> log_ptr = std::make_shared<std::vector<std::string>>();
    // Bound to the vector that log_ptr creates, so it must stay declared after log_ptr: members
    // are initialised in declaration order. The reference dies with the host, so tests that
    // outlive the host copy the pointer instead.
    std::vector<std::string>& log = *log_ptr;
    int64_t frame() { return world().time().frame_count(); }

    Routine waits_game_time(float seconds) {
        log.push_back("begin@" + std::to_string(frame()));
        co_await WaitForSeconds{seconds};
        log.push_back("game@" + std::to_string(frame()));
    }
    Routine waits_real_time(float seconds) {
        co_await WaitForSecondsRealtime{seconds};
        log.push_back("real@" + std::to_string(frame()));
    }
    Routine waits_frames() {
        co_await NextFrame{};
        log.push_back("next@" + std::to_string(frame()));
        co_await WaitForEndOfFrame{};
        log.push_back("eof@" + std::to_string(frame()));
    }
    Routine destroys_itself() {
        co_await NextFrame{};
        world().destroy_immediate(object());
        log.push_back("after-destroy");  // still runs: the routine is on the stack
        // The object is already destroyed here, so this wait is not resumed and the line after it
        // does not run.
        co_await NextFrame{};
        log.push_back("never");
    }
    void ping() { log.push_back("ping@" + std::to_string(frame())); }
    // The tag is taken by value so that the suspended routine holds its own copy; a reference to
    // the caller's temporary would dangle after the first wait.
    Routine tagged(std::string tag, float seconds) {
        co_await WaitForSeconds{seconds};
        log.push_back(tag);
    }
    Routine destroys_after(float seconds, SceneObject* victim) {
        co_await WaitForSeconds{seconds};
        world().destroy_immediate(*victim);
    }
    // Operations that log their name; "first" also cancels "third" and asks for "late".
    void first() {
        log.push_back("first");
        cancel_invoke("third");
        // Even with no delay the call does not join the pass that is running; it waits for the
        // next step.
        invoke("late", 0);
    }
    void second() { log.push_back("second"); }
    void third() { log.push_back("third"); }
    void late() { log.push_back("late"); }
    static void reflect(scene::Reflector<Host>& r) {
        r.op("ping", &Host::ping);
        r.op("first", &Host::first);
        r.op("second", &Host::second);
        r.op("third", &Host::third);
        r.op("late", &Host::late);
    }
};

struct RoutineTest : ::testing::Test {
    // Members are initialised before the constructor's body, so the host exists by the time its
    // type is registered, and the registration is done before a test's body uses a name.
    RoutineTest() { TypeRegistry::global().add<Host>("RoutineTestHost"); }
    World world;
    // Needs world, which therefore has to be declared above it.
    Host& host = world.create("Host").add<Host>();
};

TEST_F(RoutineTest, StartedRoutineRunsAtOnceToItsFirstWait) {
    // The frame count is -1 until the first step makes it 0, so the entry below reads begin@0.
    world.step();  // frame 0
    host.start_routine(host.waits_game_time(1.0f));
    EXPECT_EQ(host.log, (std::vector<std::string>{"begin@0"}));
}

TEST_F(RoutineTest, GameTimeWaitsFollowTheTimeScaleAndRealTimeWaitsDoNot) {
    world.step();
    world.time().set_time_scale(0.5f);
    host.start_routine(host.waits_game_time(1.0f));
    host.start_routine(host.waits_real_time(1.0f));
    world.run_frames(130);
    // 60 frames of 1/60 s make one real second; at half speed game time needs 120.
    EXPECT_EQ(host.log, (std::vector<std::string>{"begin@0", "real@60", "game@120"}));
}

TEST_F(RoutineTest, ALongerVirtualStepRunsWhatFallsDueWithinEachFrameAndIsHeldToTheLongestRealFrame) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        double asked, step;
    } steps[] = {{0.25, 0.25}, {10, Time::kMaxDelta}, {0, Time::kVirtualStep}, {-1, Time::kVirtualStep}, {nan, Time::kVirtualStep}};
    for (const auto& c : steps) {
        world.time().set_virtual_step(c.asked);
        EXPECT_EQ(world.time().virtual_step(), c.step) << c.asked;
    }

    world.step();
    world.time().set_virtual_step(0.25);
    host.start_routine(host.waits_game_time(1.0f));
    host.start_routine(host.waits_real_time(0.6f));
    host.invoke("ping", 0.3f);
    world.run_frames(4);
    // Frame 0 is at time 0, so frames 1 to 4 stand at 0.25, 0.5, 0.75 and 1.0 s. What is due at
    // 0.3, 0.6 and 1.0 s therefore runs in frames 2, 3 and 4.
    EXPECT_EQ(host.log, (std::vector<std::string>{"begin@0", "ping@2", "real@3", "game@4"}));
    EXPECT_DOUBLE_EQ(world.time().time(), 1.0);
    EXPECT_FLOAT_EQ(world.time().delta_time(), 0.25f);
    world.time().set_virtual_step(Time::kVirtualStep);
    world.step();
    EXPECT_DOUBLE_EQ(world.time().time(), 1.0 + Time::kVirtualStep);
}

// The tests' coarse steps (tests/support/coarse_steps.h) against the usual frames.
TEST_F(RoutineTest, ACoarseWaitEndsOnTheFrameSmallStepsEndOnAndRunsWhatFellDueOnTheWay) {
    for (double seconds : {0.2, 1.0, 10.05, 59.0, 130.0}) {
        SCOPED_TRACE(seconds);
        std::vector<std::string> names[2];
        double end[2];
        int64_t frames[2];
        for (int coarse = 0; coarse < 2; ++coarse) {
            World w;
            w.step();
            Host& h = w.create("Host").add<Host>();
            // Two things fall due on the way, at half the time and 0.1 s before the end, so a
            // coarse run that jumped straight to the end without running them would show in the
            // names.
            h.start_routine(h.waits_game_time(static_cast<float>(seconds * 0.5)));
            h.invoke("ping", static_cast<float>(seconds - 0.1));
            if (coarse) {
                test::run_coarse(w, seconds);
                EXPECT_EQ(w.time().virtual_step(), Time::kVirtualStep) << "the usual step is back";
            } else {
                while (w.time().time() < seconds - 1e-9) w.step();
            }
            // The frame number is cut off because coarse and small steps reach the same moment on
            // different frames.
            for (const std::string& entry : h.log) names[coarse].push_back(entry.substr(0, entry.find('@')));
            end[coarse] = w.time().time();
            frames[coarse] = w.time().frame_count();
        }
        EXPECT_EQ(names[0], (std::vector<std::string>{"begin", "game", "ping"}));
        EXPECT_EQ(names[1], names[0]);
        EXPECT_NEAR(end[1], end[0], 1e-9);
        // Ensures that the coarse run really saves work: 130 s take 7800 frames of 1/60 s, against
        // at most 7800 / 20 + 20 = 410.
        EXPECT_LE(frames[1], frames[0] / 20 + 20);
    }
}

TEST_F(RoutineTest, ZeroWaitLastsUntilTheNextFrameAndEndOfFrameComesTheSameFrame) {
    world.step();
    host.start_routine(host.waits_game_time(0.0f));
    host.start_routine(host.waits_frames());
    world.run_frames(2);
    // A zero wait does not continue within start_routine() but in the following frame. The
    // end-of-frame wait begun in frame 1 is also over in frame 1, after the ordinary resumptions.
    EXPECT_EQ(host.log, (std::vector<std::string>{"begin@0", "game@1", "next@1", "eof@1"}));
}

TEST_F(RoutineTest, RoutineEndsWithItsObjectAndNeverResumes) {
    // Copies the shared pointer, since the host and its log reference are gone when the result is
    // read.
    auto log = host.log_ptr;
    host.start_routine(host.waits_game_time(0.5f));
    world.step();
    world.destroy(host.object());
    world.run_frames(60);
    // The routine was started before the first step, hence frame -1. Its object goes at the end of
    // the next frame, long before the half second is up.
    EXPECT_EQ(*log, (std::vector<std::string>{"begin@-1"}));
    EXPECT_EQ(world.scheduler().routine_count(), 0u);
}

TEST_F(RoutineTest, RoutineThatDestroysItsOwnObjectFinishesThatStepOnly) {
    auto log = host.log_ptr;
    // Runs to its first wait at once; the step below resumes it, and it destroys its own object in
    // the middle of that resumption.
    host.start_routine(host.destroys_itself());
    world.step();
    // The host's memory lives until the end of the frame in which it was destroyed.
    EXPECT_EQ(*log, (std::vector<std::string>{"after-destroy"}));
    EXPECT_EQ(world.scheduler().routine_count(), 0u);
    world.run_frames(3);
}

TEST_F(RoutineTest, RoutinesEndWithASceneLoad) {
    world.register_scene(0, "a", [](World& w) { w.create("Host").add<Host>(); });
    world.register_scene(1, "b", [](World&) {});
    world.load_scene_now(0);
    auto* h = world.find("Host")->get<Host>();
    h->start_routine(h->waits_game_time(1.0f));
    world.load_scene(1);
    // The load happens at the end of this step, while the routine still has most of its second to
    // wait, so it is the load that ends it.
    world.step();
    EXPECT_EQ(world.scheduler().routine_count(), 0u);
}

TEST_F(RoutineTest, DelayedCallsRunByNameAndCanBeCancelled) {
    world.step();
    host.invoke("ping", 0.5f);
    EXPECT_TRUE(host.is_invoking("ping"));
    // Half a second is 30 frames of 1/60 s; the extra frame would show a call that repeated.
    world.run_frames(31);
    EXPECT_EQ(host.log, (std::vector<std::string>{"ping@30"}));

    host.invoke("ping", 0.1f);
    host.cancel_invoke("ping");
    world.run_frames(20);
    EXPECT_EQ(host.log.size(), 1u);

    Log::set_stderr_enabled(false);
    size_t before = Log::line_count();
    host.invoke("nosuch", 0.1f);
    Log::set_stderr_enabled(true);
    // No step has been run since invoke(), so the error is reported when the call is asked for,
    // not when it would be due.
    auto lines = Log::lines_since(before);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("ERROR: invoke: 'nosuch'"), std::string::npos);
}

TEST_F(RoutineTest, DueRoutinesResumeInStartOrderWhateverTheirWakeTimes) {
    world.step();
    world.time().set_time_scale(100);  // one frame is 1.67 s of game time
    host.start_routine(host.tagged("slow", 1.0f));
    host.start_routine(host.tagged("fast", 0.5f));
    host.start_routine(host.tagged("later", 2.5f));
    world.step();
    // Both waits are over after 1.67 s, and the routines resume in the order they were started
    // although fast was due earlier. The third needs 2.5 s and is reached by the second step, at
    // 3.33 s.
    EXPECT_EQ(host.log, (std::vector<std::string>{"slow", "fast"}));
    world.step();
    EXPECT_EQ(host.log.back(), "later");
}

TEST_F(RoutineTest, DelayedCallsRunEarliestFirstAndThoseAddedOrCancelledDuringThePassWait) {
    world.step();
    world.time().set_time_scale(10);  // one frame is 0.167 s of game time
    host.invoke("second", 0.02f);
    host.invoke("first", 0.01f);
    host.invoke("third", 0.02f);
    world.step();
    // All three are due in this step. Unlike routines, calls go by due time, so first precedes
    // second though it was asked for later; it then cancels third, which was due in the same pass.
    EXPECT_EQ(host.log, (std::vector<std::string>{"first", "second"}));
    EXPECT_FALSE(host.is_invoking("third"));
    EXPECT_TRUE(host.is_invoking("late")) << "asked for during the pass: waits for the next step";
    world.step();
    EXPECT_EQ(host.log.back(), "late");
    EXPECT_FALSE(host.is_invoking("late"));
}

TEST_F(RoutineTest, CancellingOneBehavioursCallsLeavesItsNeighboursOnTheSameObject) {
    Host& neighbour = host.object().add<Host>();
    world.step();
    host.invoke("ping", 0.1f);
    // Same object and same name as the host's call, so the cancel below has to tell the two apart
    // by behaviour.
    neighbour.invoke("ping", 0.1f);
    host.cancel_invoke("");
    EXPECT_FALSE(host.is_invoking("ping"));
    EXPECT_TRUE(neighbour.is_invoking("ping"));
    world.run_frames(10);
    EXPECT_TRUE(host.log.empty());
    EXPECT_EQ(neighbour.log.size(), 1u);
}

TEST_F(RoutineTest, AnObjectsEndEndsEveryRoutineAndCallItHadHoweverManyAndNoOneElses) {
    Host& neighbour = world.create("Neighbour").add<Host>();
    world.step();
    // Repeats the check with few and many entries per object, so that it does not depend on how
    // many an object happens to have.
    for (int count : {1, 3, 4, 20}) {
        Host& doomed = world.create("Doomed").add<Host>();
        auto log = doomed.log_ptr;
        world.step();
        for (int i = 0; i < count; ++i) {
            doomed.start_routine(doomed.tagged("never", 0.5f));
            doomed.invoke("ping", 0.5f);
        }
        neighbour.start_routine(neighbour.tagged("ran", 0.5f));
        world.destroy_immediate(doomed.object());
        // The one routine left is the neighbour's, started while the doomed object's were still
        // waiting.
        EXPECT_EQ(world.scheduler().routine_count(), 1u) << count;
        // One second, twice the delay, so anything left over from the destroyed object would have
        // run.
        world.run_frames(60);
        EXPECT_TRUE(log->empty()) << count;
        EXPECT_EQ(neighbour.log.back(), "ran") << count;
    }
}

TEST_F(RoutineTest, ObjectDestroyedInTheFrameItsRoutineAndCallFallDueRunsNeither) {
    // The killer was started first, so its routine runs first in the frame all three are due.
    Host& victim = world.create("Victim").add<Host>();
    auto log = victim.log_ptr;
    world.step();
    host.start_routine(host.destroys_after(0.1f, &victim.object()));
    victim.start_routine(victim.tagged("resumed", 0.1f));
    victim.invoke("ping", 0.1f);
    // All three fall due together at 0.1 s. The killer resumes first, and the victim's routine and
    // call, though already due, must then be passed over.
    world.run_frames(10);
    EXPECT_TRUE(log->empty());
    EXPECT_EQ(world.find("Victim"), nullptr);
    EXPECT_EQ(world.scheduler().routine_count(), 0u);
}

TEST_F(RoutineTest, ManyStoppedRoutinesAndCancelledCallsLeaveTheQueuesWorking) {
    world.step();
    for (int round = 0; round < 3; ++round) {
        std::vector<RoutineId> ids;
        for (int i = 0; i < 500; ++i) {
            ids.push_back(host.start_routine(host.tagged("never", 100.0f)));
            host.invoke("ping", 100.0f);
        }
        // Stopping and cancelling must take effect at once in the counts below, not when the
        // hundred seconds are up.
        for (RoutineId id : ids) host.stop_routine(id);
        host.cancel_invoke("ping");
        EXPECT_EQ(world.scheduler().routine_count(), 0u);
        EXPECT_FALSE(host.is_invoking("ping"));
        world.step();
    }
    host.start_routine(host.tagged("ran", 0.0f));
    host.invoke("ping", 0.0f);
    world.step();
    EXPECT_EQ(host.log.size(), 2u);
    // With both due in the same step, the routine resumes before the delayed call runs.
    EXPECT_EQ(host.log.front(), "ran");
    world.run_frames(6100);  // past the hundred seconds the stopped ones waited for
    EXPECT_EQ(host.log.size(), 2u);
}

TEST(EventTest, HandlersRunInOrderAndMayUnsubscribeWhileRaised) {
    Event<float> event;
    std::vector<std::string> calls;
    // Declared before the first handler, which captures it by reference. It gets its real value
    // from the second subscribe() and is read when the event is raised.
    Event<float>::Token second = 0;
    event.subscribe([&](float v) {
        calls.push_back("first " + std::to_string(static_cast<int>(v)));
        event.unsubscribe(second);
    });
    second = event.subscribe([&](float) { calls.push_back("second"); });
    event.subscribe([&](float) { calls.push_back("third"); });
    event.raise(7);
    // A handler removed while the event is being raised is skipped in that same raise, and those
    // after it still run.
    EXPECT_EQ(calls, (std::vector<std::string>{"first 7", "third"}));
    EXPECT_FALSE(event.unsubscribe(second));
}

TEST(MainThreadQueueTest, WorkerCompletionsRunOnTheNextFrameAndLateOnesAreDropped) {
    World world;
    SceneObject& owner = world.create("Owner");
    ObjectId id = owner.id();
    std::vector<int> ran;
    std::thread worker([&] {
        for (int i = 0; i < 3; ++i) world.post_for(id, "job", [&ran, i] { ran.push_back(i); });
    });
    // Joining first means that all three jobs are queued before the step, and that nothing is
    // still posting when ran is read.
    worker.join();
    EXPECT_TRUE(ran.empty());
    world.step();
    EXPECT_EQ(ran, (std::vector<int>{0, 1, 2}));

    world.post_for(id, "late job", [&ran] { ran.push_back(99); });
    // The owner goes before the frame that would run the job, so the job is dropped and 99 is not
    // added.
    world.destroy_immediate(owner);
    Log::set_stderr_enabled(false);
    world.step();
    Log::set_stderr_enabled(true);
    EXPECT_EQ(ran.size(), 3u);
}

}  // namespace
}  // namespace lacq
