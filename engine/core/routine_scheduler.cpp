#include "engine/core/routine_scheduler.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <utility>

#include "engine/core/component.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"

namespace lacq {
namespace {
// Game time is a sum of frame steps; a wait of exactly k frames must not slip by one on
// rounding.
constexpr double kTimeEpsilon = 1e-6;

// A routine id: its start number above the slot's bits (16 million routines at once).
constexpr int kSlotBits = 24;
constexpr uint64_t kSlotMask = (uint64_t{1} << kSlotBits) - 1;

// Min-heaps on (time, id): the earliest first, ties in the order they were filed.
struct Later {
    template <typename T>
    bool operator()(const T& a, const T& b) const {
        return a.when != b.when ? a.when > b.when : a.id > b.id;
    }
};

template <typename T>
void heap_push(std::vector<T>& heap, T value) {
    heap.push_back(value);
    std::push_heap(heap.begin(), heap.end(), Later{});
}

template <typename T>
T heap_pop(std::vector<T>& heap) {
    std::pop_heap(heap.begin(), heap.end(), Later{});
    T top = heap.back();
    heap.pop_back();
    return top;
}

template <typename T>
uint32_t take_slot(std::vector<T>& slots, std::vector<uint32_t>& free) {
    if (!free.empty()) {
        uint32_t slot = free.back();
        free.pop_back();
        return slot;
    }
    slots.emplace_back();
    // The free list never outgrows the slots: sized with them, it never allocates while a
    // big tree ends and gives its slots back.
    free.reserve(slots.capacity());
    return static_cast<uint32_t>(slots.size() - 1);
}
}  // namespace

RoutineScheduler::~RoutineScheduler() {
    for (auto& e : m_entries)
        if (e.handle) e.handle.destroy();
}

RoutineScheduler::Entry* RoutineScheduler::live(Ref ref) {
    if (ref.slot >= m_entries.size()) return nullptr;
    Entry& e = m_entries[ref.slot];
    return e.id == ref.id && !e.cancelled && e.handle ? &e : nullptr;
}

bool RoutineScheduler::is_running(RoutineId id) const {
    return std::find(m_running.begin(), m_running.end(), id) != m_running.end();
}

RoutineId RoutineScheduler::start(Routine routine, ObjectId owner, const Behaviour* behaviour) {
    Routine::Handle handle = routine.release();
    if (!handle) return 0;
    handle.promise().time = m_time;
    Slot slot = take_slot(m_entries, m_free_entries);
    RoutineId id = (++m_started << kSlotBits) | (slot & kSlotMask);
    SlotList& mine = m_owned[owner].routines;
    Entry& e = m_entries[slot];
    e = Entry{id, handle, owner, behaviour, m_time->frame_count()};
    e.owner_slot = mine.size();
    mine.push_back(slot);
    resume(slot);
    return id;
}

void RoutineScheduler::resume(Slot slot) {
    RoutineId id = m_entries[slot].id;
    Routine::Handle handle = m_entries[slot].handle;
    m_running.push_back(id);
    handle.promise().wait = WaitKind::None;
    handle.resume();
    m_running.pop_back();
    // The routine may have started others, so the entries may have moved: look again. Its
    // slot is still its own, since a slot is only given up once its routine is off the stack.
    Entry& e = m_entries[slot];
    e.suspended_frame = m_time->frame_count();
    if (handle.done() || e.cancelled) cancel(slot);
    else file(slot);
}

void RoutineScheduler::file(Slot slot) {
    Entry& e = m_entries[slot];
    e.queued = true;
    const auto& promise = e.handle.promise();
    switch (promise.wait) {
    case WaitKind::GameTime: heap_push(m_game_time, Timed{promise.wake_at, e.id, slot}); break;
    case WaitKind::RealTime: heap_push(m_real_time, Timed{promise.wake_at, e.id, slot}); break;
    case WaitKind::EndOfFrame: m_end_of_frame.push_back({e.id, slot}); break;
    case WaitKind::NextFrame:
    case WaitKind::None: m_next_frame.push_back({e.id, slot}); break;
    }
}

void RoutineScheduler::cancel(Slot slot) {
    Entry& e = m_entries[slot];
    if (!e.cancelled) {
        e.cancelled = true;
        if (e.queued) ++m_stale;
    }
    // A routine that ends its own object is still on the stack (so may be one that started
    // the routine running now); it is destroyed once it suspends (resume() comes back here).
    if (is_running(e.id) || !e.handle) return;
    Routine::Handle handle = std::exchange(e.handle, {});
    handle.destroy();  // its locals go, and may start or stop routines: look again after
    Entry& ended = m_entries[slot];
    if (ended.owner_slot != kUnlinked) {
        auto owned = m_owned.find(ended.owner);
        if (owned != m_owned.end()) unlink(owned->second.routines, ended.owner_slot, true);
        drop_owned_if_empty(ended.owner);
    }
    ended = Entry{};
    m_free_entries.push_back(slot);
}

// An owner list loses an element by moving its last one into its place, which is told so.
void RoutineScheduler::unlink(SlotList& list, size_t at, bool routines) {
    if (at >= list.size()) return;
    Slot gone = list[at];
    (routines ? m_entries[gone].owner_slot : m_calls[gone].owner_slot) = kUnlinked;
    list[at] = list.back();
    list.pop_back();
    if (at < list.size()) (routines ? m_entries[list[at]].owner_slot : m_calls[list[at]].owner_slot) = at;
}

void RoutineScheduler::drop_owned_if_empty(ObjectId owner) {
    auto it = m_owned.find(owner);
    if (it != m_owned.end() && it->second.routines.empty() && it->second.delayed.empty()) m_owned.erase(it);
}

RoutineScheduler::Owned* RoutineScheduler::owned_by(const Behaviour* behaviour) {
    if (!behaviour) return nullptr;
    auto it = m_owned.find(behaviour->object().id());
    return it == m_owned.end() ? nullptr : &it->second;
}

void RoutineScheduler::stop(RoutineId id) {
    if (id == 0) return;
    Slot slot = static_cast<Slot>(id & kSlotMask);
    if (slot < m_entries.size() && m_entries[slot].id == id && !m_entries[slot].cancelled) cancel(slot);
}

void RoutineScheduler::stop_all(const Behaviour* behaviour) {
    std::vector<Slot> candidates;
    if (Owned* owned = owned_by(behaviour)) candidates.assign(owned->routines.begin(), owned->routines.end());
    else if (!behaviour)
        for (Slot slot = 0; slot < m_entries.size(); ++slot)
            if (m_entries[slot].id) candidates.push_back(slot);
    std::vector<RoutineId> ids;
    for (Slot slot : candidates) ids.push_back(m_entries[slot].id);
    for (size_t i = 0; i < candidates.size(); ++i) {
        Entry& e = m_entries[candidates[i]];
        if (e.id == ids[i] && e.behaviour == behaviour && !e.cancelled) cancel(candidates[i]);
    }
}

void RoutineScheduler::invoke(ObjectId owner, const Behaviour* behaviour, std::string name, float seconds,
                              std::function<void()> call) {
    Slot slot = take_slot(m_calls, m_free_calls);
    SlotList& mine = m_owned[owner].delayed;
    Delayed& d = m_calls[slot];
    d.seq = ++m_next_seq;
    d.owner = owner;
    d.behaviour = behaviour;
    d.name = std::move(name);
    d.due = m_time->time() + (std::isnan(seconds) ? 0.0 : static_cast<double>(seconds));
    d.call = std::move(call);
    d.queued = true;
    d.owner_slot = mine.size();
    mine.push_back(slot);
    m_call_times[d.due].push_back({d.seq, slot});
    ++m_calls_queued;
}

void RoutineScheduler::drop_call(Slot slot) {
    Delayed& d = m_calls[slot];
    if (d.queued) ++m_call_stale;
    if (d.owner_slot != kUnlinked) {
        auto owned = m_owned.find(d.owner);
        if (owned != m_owned.end()) unlink(owned->second.delayed, d.owner_slot, false);
        drop_owned_if_empty(d.owner);
    }
    d.seq = 0;
    d.behaviour = nullptr;
    d.name.clear();
    d.call = nullptr;
    d.queued = false;
    d.owner_slot = kUnlinked;
    m_free_calls.push_back(slot);
}

void RoutineScheduler::cancel_invoke(const Behaviour* behaviour, const std::string& name) {
    std::vector<Slot> candidates;
    if (Owned* owned = owned_by(behaviour)) candidates.assign(owned->delayed.begin(), owned->delayed.end());
    else if (!behaviour)
        for (Slot slot = 0; slot < m_calls.size(); ++slot)
            if (m_calls[slot].seq) candidates.push_back(slot);
    for (Slot slot : candidates) {
        const Delayed& d = m_calls[slot];
        if (d.seq && d.behaviour == behaviour && (name.empty() || d.name == name)) drop_call(slot);
    }
}

bool RoutineScheduler::is_invoking(const Behaviour* behaviour, const std::string& name) const {
    auto matches = [&](const Delayed& d) { return d.seq && d.behaviour == behaviour && d.name == name; };
    if (!behaviour) return std::any_of(m_calls.begin(), m_calls.end(), matches);
    auto owned = m_owned.find(behaviour->object().id());
    if (owned == m_owned.end()) return false;
    return std::any_of(owned->second.delayed.begin(), owned->second.delayed.end(),
                       [&](Slot slot) { return matches(m_calls[slot]); });
}

void RoutineScheduler::forget_owner(ObjectId owner) {
    auto it = m_owned.find(owner);
    if (it == m_owned.end()) return;
    Owned owned = std::move(it->second);
    m_owned.erase(it);
    // The ids as they stand now: a routine's end may start others in freed slots. Most owners
    // run a routine or two, and a scene's teardown does this for each of them, so the ids of a
    // few stay off the heap.
    constexpr size_t kFew = 8;
    std::array<RoutineId, kFew> few{};
    std::vector<RoutineId> many;
    if (owned.routines.size() > kFew) many.resize(owned.routines.size());
    RoutineId* ids = many.empty() ? few.data() : many.data();
    for (size_t i = 0; i < owned.routines.size(); ++i) {
        Entry& e = m_entries[owned.routines[i]];
        e.owner_slot = kUnlinked;
        ids[i] = e.id;
    }
    for (size_t i = 0; i < owned.routines.size(); ++i) {
        Entry& e = m_entries[owned.routines[i]];
        if (e.id == ids[i] && !e.cancelled) cancel(owned.routines[i]);
    }
    for (Slot slot : owned.delayed) {
        m_calls[slot].owner_slot = kUnlinked;
        drop_call(slot);
    }
}

void RoutineScheduler::take_due(std::vector<Timed>& heap, double now, int64_t frame, std::vector<Ref>& due) {
    // Every wait lasts at least until the next frame: one filed this frame waits in the heap.
    std::vector<Timed> not_yet;
    while (!heap.empty() && now + kTimeEpsilon >= heap.front().when) {
        Timed t = heap_pop(heap);
        Entry* e = live({t.id, t.slot});
        if (!e) {
            --m_stale;
        } else if (e->suspended_frame >= frame) {
            not_yet.push_back(t);
        } else {
            e->queued = false;
            due.push_back({t.id, t.slot});
        }
    }
    for (const Timed& t : not_yet) heap_push(heap, t);
}

void RoutineScheduler::compact_queues() {
    size_t queued = m_game_time.size() + m_real_time.size() + m_next_frame.size() + m_end_of_frame.size();
    if (m_stale < 64 || m_stale * 2 < queued) return;
    for (std::vector<Timed>* heap : {&m_game_time, &m_real_time}) {
        std::erase_if(*heap, [this](const Timed& t) { return !live({t.id, t.slot}); });
        std::make_heap(heap->begin(), heap->end(), Later{});
    }
    for (std::vector<Ref>* list : {&m_next_frame, &m_end_of_frame})
        std::erase_if(*list, [this](Ref r) { return !live(r); });
    m_stale = 0;
}

void RoutineScheduler::run_due() {
    // Routines in the order they were started; those started or suspended during this step
    // wait their turn. Which are due is settled first: nothing but a resume changes what a
    // routine waits for, and time stands still during the step.
    const int64_t frame = m_time->frame_count();
    std::vector<Ref> due;
    due.swap(m_due);
    std::vector<Ref> waiting;
    waiting.swap(m_next_frame);
    for (Ref r : waiting) {
        Entry* e = live(r);
        if (!e) {
            --m_stale;
        } else if (e->suspended_frame >= frame) {
            m_next_frame.push_back(r);
        } else {
            e->queued = false;
            due.push_back(r);
        }
    }
    take_due(m_game_time, m_time->time(), frame, due);
    take_due(m_real_time, m_time->real_time(), frame, due);
    std::sort(due.begin(), due.end(), [](Ref a, Ref b) { return a.id < b.id; });
    for (Ref r : due)
        if (live(r)) resume(r.slot);
    due.clear();
    m_due.swap(due);
    compact_queues();

    // Delayed calls due now, earliest first, ties in the order they were asked for. One may
    // cancel or add others while it runs, so each is looked up again before it is called;
    // those added now wait for the next step.
    std::vector<Ref> calls;
    calls.swap(m_due_calls);
    const double now = m_time->time() + kTimeEpsilon;
    while (!m_call_times.empty() && now >= m_call_times.begin()->first) {
        auto node = m_call_times.extract(m_call_times.begin());
        m_calls_queued -= node.mapped().size();
        for (Ref r : node.mapped()) {
            Delayed& d = m_calls[r.slot];
            if (d.seq != r.id) {
                --m_call_stale;
                continue;
            }
            d.queued = false;
            calls.push_back(r);
        }
    }
    for (Ref r : calls) {
        if (m_calls[r.slot].seq != r.id) continue;
        std::function<void()> call = std::move(m_calls[r.slot].call);
        drop_call(r.slot);
        if (call) call();
    }
    calls.clear();
    m_due_calls.swap(calls);
    if (m_call_stale >= 64 && m_call_stale * 2 >= m_calls_queued) {
        for (auto it = m_call_times.begin(); it != m_call_times.end();) {
            std::erase_if(it->second, [this](Ref r) { return m_calls[r.slot].seq != r.id; });
            it = it->second.empty() ? m_call_times.erase(it) : std::next(it);
        }
        m_calls_queued = 0;
        for (const auto& [when, refs] : m_call_times) m_calls_queued += refs.size();
        m_call_stale = 0;
    }
}

void RoutineScheduler::run_end_of_frame() {
    // Those that wait for the end of this frame again, once resumed, wait for the next one's.
    std::vector<Ref> due;
    due.swap(m_end_of_frame);
    std::erase_if(due, [this](Ref r) {
        Entry* e = live(r);
        if (!e) {
            --m_stale;
            return true;
        }
        e->queued = false;
        return false;
    });
    std::sort(due.begin(), due.end(), [](Ref a, Ref b) { return a.id < b.id; });
    for (Ref r : due)
        if (live(r)) resume(r.slot);
}

size_t RoutineScheduler::routine_count() const {
    return static_cast<size_t>(std::count_if(m_entries.begin(), m_entries.end(),
                                             [](const Entry& e) { return e.id && !e.cancelled; }));
}

}  // namespace lacq
