#pragma once
// Resumes timed routines and runs delayed calls when they fall due. Each entry belongs to a
// scene object; when the object goes, its entries go with it and never run again. A behaviour
// given with an entry lives on its owner object.
//
// Costs follow what is due: suspended routines and delayed calls wait in queues ordered by
// when they wake, and each object's entries are indexed, so a frame costs the entries that fall
// due in it and an object's end costs the entries it had.

#include <functional>
#include <string>
#include <unordered_map>
#include <utility>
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
    static constexpr size_t kUnlinked = static_cast<size_t>(-1);

    // A routine, from its start until it ends and is swept. Kept in start order (by id).
    struct Entry {
        RoutineId id;
        Routine::Handle handle;
        ObjectId owner;
        const Behaviour* behaviour;
        int64_t suspended_frame;
        bool cancelled = false;
        bool queued = false;  // filed in one of the wait queues below
        size_t owner_slot = kUnlinked;  // where its owner's Owned::routines holds it
    };
    struct Delayed {
        ObjectId owner;
        const Behaviour* behaviour;
        std::string name;
        double due;
        std::function<void()> call;
        bool in_heap = true;
        size_t owner_slot = kUnlinked;  // where its owner's Owned::delayed holds it
    };
    // What each object has running, so that its end costs what it had, not what all have.
    struct Owned {
        std::vector<RoutineId> routines;
        std::vector<uint64_t> delayed;
    };
    using Timed = std::pair<double, uint64_t>;  // when, and the routine id or call number

    Entry* find(RoutineId id);
    void resume(Entry& entry);
    void file(Entry& entry);
    void cancel(Entry& entry);
    bool is_running(RoutineId id) const;
    void sweep();
    void take_due(std::vector<Timed>& heap, double now, int64_t frame, std::vector<RoutineId>& due);
    void compact_queues();
    Owned* owned_by(const Behaviour* behaviour);
    void drop_delayed(std::unordered_map<uint64_t, Delayed>::iterator it);
    void unlink_routine(Entry& entry);
    void unlink_delayed(Delayed& call, uint64_t seq);
    void drop_owned_if_empty(ObjectId owner);

    const Time* m_time;
    std::vector<Entry> m_entries;
    size_t m_dead = 0;  // entries ended and destroyed, waiting to be swept
    std::vector<RoutineId> m_running;  // routines being resumed now, innermost last

    // Suspended routines by what they wait for: min-heaps on the wake time, and lists. An id
    // whose routine has ended since it was filed stays until it is taken or compacted.
    std::vector<Timed> m_game_time, m_real_time;
    std::vector<RoutineId> m_next_frame, m_end_of_frame;
    size_t m_stale = 0;

    // Delayed calls by number, and a min-heap on (due time, number) that may still hold the
    // numbers of calls cancelled since.
    std::unordered_map<uint64_t, Delayed> m_delayed;
    std::vector<Timed> m_delayed_heap;
    size_t m_delayed_stale = 0;

    std::unordered_map<ObjectId, Owned> m_owned;
    std::vector<RoutineId> m_due;
    std::vector<uint64_t> m_due_calls;
    RoutineId m_next_id = 0;
    uint64_t m_next_seq = 0;
};

}  // namespace lacq
