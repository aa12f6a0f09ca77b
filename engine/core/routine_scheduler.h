#pragma once
// Resumes timed routines and runs delayed calls when they fall due. Each entry belongs to a
// scene object; when the object goes, its entries go with it and never run again.

#include <functional>
#include <string>
#include <vector>

#include "engine/core/routine.h"

namespace lacq {

class Time;
class Behaviour;
using ObjectId = uint64_t;

class RoutineScheduler {
public:
    explicit RoutineScheduler(const Time& time) : m_time(&time) {}
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    // Runs the routine at once up to its first wait.
    RoutineId start(Routine routine, ObjectId owner, const Behaviour* behaviour);
    void stop(RoutineId id);
    void stop_all(const Behaviour* behaviour);

    void invoke(ObjectId owner, const Behaviour* behaviour, std::string name, float seconds,
                std::function<void()> call);
    void cancel_invoke(const Behaviour* behaviour, const std::string& name);
    bool is_invoking(const Behaviour* behaviour, const std::string& name) const;

    // Ends every routine and delayed call of the object.
    void forget_owner(ObjectId owner);

    // The frame's routine step: routines waiting on time or the next frame, then delayed calls.
    void run_due();
    // After the frame has rendered: routines waiting for the end of the frame.
    void run_end_of_frame();

    size_t routine_count() const;

private:
    struct Entry {
        RoutineId id;
        Routine::Handle handle;
        ObjectId owner;
        const Behaviour* behaviour;
        int64_t suspended_frame;
        bool cancelled = false;
    };
    struct Delayed {
        uint64_t seq;
        ObjectId owner;
        const Behaviour* behaviour;
        std::string name;
        double due;
        std::function<void()> call;
        bool cancelled = false;
    };

    void resume(Entry& entry);
    void cancel(Entry& entry);
    void sweep();
    bool is_due(const Entry& entry, bool end_of_frame) const;

    const Time* m_time;
    std::vector<Entry> m_entries;
    std::vector<Delayed> m_delayed;
    RoutineId m_next_id = 0;
    uint64_t m_next_seq = 0;
    RoutineId m_running = 0;  // the routine being resumed now, if any
};

}  // namespace lacq
