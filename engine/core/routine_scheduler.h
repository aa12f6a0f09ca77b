#pragma once
// Resumes timed routines and runs delayed calls when they fall due. Each entry belongs to a
// scene object; when the object goes, its entries go with it and never run again. A behaviour
// given with an entry lives on its owner object.
//
// Costs follow what is due: suspended routines and delayed calls wait in queues ordered by
// when they wake, and each object's entries are indexed, so a frame costs the entries that fall
// due in it and an object's end costs the entries it had.

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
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
    using Slot = uint32_t;
    static constexpr size_t kUnlinked = static_cast<size_t>(-1);

    // A routine from its start until it ends, after which its slot is reused. Its id is its
    // start number above the slot's bits, so ids grow in start order and name their slot.
    struct Entry {
        RoutineId id = 0;  // 0: a free slot
        Routine::Handle handle;
        ObjectId owner = 0;
        const Behaviour* behaviour = nullptr;
        int64_t suspended_frame = 0;
        bool cancelled = false;
        bool queued = false;            // filed in one of the wait queues below
        size_t owner_slot = kUnlinked;  // where its owner's Owned::routines holds it
    };
    // A delayed call from its request until it runs or is cancelled; slots are reused too.
    struct Delayed {
        uint64_t seq = 0;  // the call's number, in request order; 0: a free slot
        ObjectId owner = 0;
        const Behaviour* behaviour = nullptr;
        std::string name;
        double due = 0;
        std::function<void()> call;
        bool queued = false;  // in m_call_times
        size_t owner_slot = kUnlinked;  // where its owner's Owned::delayed holds it
    };
    // A list of slots kept inside its owner while it is short (most objects run a routine or
    // two and a delayed call or two), on the heap past that, so that a scene of many objects
    // is not also a scene of many more small blocks to allocate and free.
    class SlotList {
    public:
        SlotList() = default;
        SlotList(SlotList&& other) noexcept { *this = std::move(other); }
        SlotList& operator=(SlotList&& other) noexcept {
            m_few = other.m_few;
            m_many = std::move(other.m_many);
            m_size = std::exchange(other.m_size, 0);
            m_capacity = std::exchange(other.m_capacity, kFew);
            return *this;
        }
        size_t size() const { return m_size; }
        bool empty() const { return m_size == 0; }
        Slot* begin() { return m_many ? m_many.get() : m_few.data(); }
        Slot* end() { return begin() + m_size; }
        const Slot* begin() const { return m_many ? m_many.get() : m_few.data(); }
        const Slot* end() const { return begin() + m_size; }
        Slot& operator[](size_t i) { return begin()[i]; }
        Slot& back() { return begin()[m_size - 1]; }
        void pop_back() { --m_size; }
        void push_back(Slot slot) {
            if (m_size == m_capacity) {
                auto grown = std::make_unique<Slot[]>(m_capacity * 2);
                std::copy(begin(), end(), grown.get());
                m_many = std::move(grown);
                m_capacity *= 2;
            }
            begin()[m_size++] = slot;
        }

    private:
        static constexpr uint32_t kFew = 3;
        std::array<Slot, kFew> m_few{};
        std::unique_ptr<Slot[]> m_many;
        uint32_t m_size = 0;
        uint32_t m_capacity = kFew;
    };
    // What each object has running, so that its end costs what it had, not what all have.
    struct Owned {
        SlotList routines;
        SlotList delayed;
    };
    // A queued routine or call: its id or number (which tells a stale one from the slot's
    // present occupant, and breaks ties in order) and its slot; with a time in the heaps.
    struct Ref {
        uint64_t id;
        Slot slot;
    };
    struct Timed {
        double when;
        uint64_t id;
        Slot slot;
    };

    Entry* live(Ref ref);
    void resume(Slot slot);
    void file(Slot slot);
    void cancel(Slot slot);
    bool is_running(RoutineId id) const;
    void take_due(std::vector<Timed>& heap, double now, int64_t frame, std::vector<Ref>& due);
    void compact_queues();
    Owned* owned_by(const Behaviour* behaviour);
    void drop_call(Slot slot);
    void unlink(SlotList& list, size_t at, bool routines);
    void drop_owned_if_empty(ObjectId owner);

    const Time* m_time;
    std::vector<Entry> m_entries;
    std::vector<Slot> m_free_entries;
    std::vector<RoutineId> m_running;  // routines being resumed now, innermost last

    // Suspended routines by what they wait for: min-heaps on the wake time, and lists. One
    // that has ended since it was filed stays until it is taken or compacted.
    std::vector<Timed> m_game_time, m_real_time;
    std::vector<Ref> m_next_frame, m_end_of_frame;
    size_t m_stale = 0;

    // Delayed calls, and their queue: by due time, and for one time in the order asked for
    // (calls asked for in one frame with one delay share a time, so a frame's worth of them
    // is filed and taken in constant time each). It may still hold calls cancelled since.
    std::vector<Delayed> m_calls;
    std::vector<Slot> m_free_calls;
    std::map<double, std::vector<Ref>> m_call_times;
    size_t m_calls_queued = 0;
    size_t m_call_stale = 0;

    std::unordered_map<ObjectId, Owned> m_owned;
    std::vector<Ref> m_due;
    std::vector<Ref> m_due_calls;
    uint64_t m_started = 0;
    uint64_t m_next_seq = 0;
};

}  // namespace lacq
