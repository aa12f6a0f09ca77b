#include "engine/core/routine_scheduler.h"

#include <algorithm>
#include <utility>

#include "engine/core/component.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"

namespace lacq {
namespace {
// Game time is a sum of frame steps; a wait of exactly k frames must not slip by one on
// rounding.
constexpr double kTimeEpsilon = 1e-6;

// Min-heaps on (time, number): the earliest first, ties in the order they were filed.
constexpr auto kLater = [](const auto& a, const auto& b) { return a > b; };

template <typename T>
void heap_push(std::vector<T>& heap, T value) {
    heap.push_back(value);
    std::push_heap(heap.begin(), heap.end(), kLater);
}

template <typename T>
T heap_pop(std::vector<T>& heap) {
    std::pop_heap(heap.begin(), heap.end(), kLater);
    T top = heap.back();
    heap.pop_back();
    return top;
}
}  // namespace

RoutineScheduler::~RoutineScheduler() {
    for (auto& e : m_entries)
        if (e.handle) e.handle.destroy();
}

RoutineScheduler::Entry* RoutineScheduler::find(RoutineId id) {
    // Ids are increasing and entries are only appended, so a binary search finds one.
    auto it = std::lower_bound(m_entries.begin(), m_entries.end(), id,
                               [](const Entry& e, RoutineId key) { return e.id < key; });
    return it != m_entries.end() && it->id == id ? &*it : nullptr;
}

bool RoutineScheduler::is_running(RoutineId id) const {
    return std::find(m_running.begin(), m_running.end(), id) != m_running.end();
}

RoutineId RoutineScheduler::start(Routine routine, ObjectId owner, const Behaviour* behaviour) {
    Routine::Handle handle = routine.release();
    if (!handle) return 0;
    handle.promise().time = m_time;
    RoutineId id = ++m_next_id;
    m_entries.push_back({id, handle, owner, behaviour, m_time->frame_count()});
    std::vector<RoutineId>& mine = m_owned[owner].routines;
    m_entries.back().owner_slot = mine.size();
    mine.push_back(id);
    resume(m_entries.back());
    sweep();
    return id;
}

void RoutineScheduler::resume(Entry& entry) {
    RoutineId id = entry.id;
    Routine::Handle handle = entry.handle;
    m_running.push_back(id);
    handle.promise().wait = WaitKind::None;
    handle.resume();
    m_running.pop_back();
    // `entry` may have moved if the routine started others (the vector grew); find it again.
    if (Entry* e = find(id)) {
        e->suspended_frame = m_time->frame_count();
        if (handle.done() || e->cancelled) cancel(*e);
        else file(*e);
    }
}

void RoutineScheduler::file(Entry& entry) {
    entry.queued = true;
    const auto& promise = entry.handle.promise();
    switch (promise.wait) {
    case WaitKind::GameTime: heap_push(m_game_time, Timed{promise.wake_at, entry.id}); break;
    case WaitKind::RealTime: heap_push(m_real_time, Timed{promise.wake_at, entry.id}); break;
    case WaitKind::EndOfFrame: m_end_of_frame.push_back(entry.id); break;
    case WaitKind::NextFrame:
    case WaitKind::None: m_next_frame.push_back(entry.id); break;
    }
}

void RoutineScheduler::cancel(Entry& entry) {
    if (!entry.cancelled) {
        entry.cancelled = true;
        if (entry.queued) ++m_stale;
    }
    // A routine that ends its own object is still on the stack (so may be one that started
    // the routine running now); it is destroyed once it suspends (resume() comes back here).
    if (is_running(entry.id)) return;
    if (entry.handle) {
        entry.handle.destroy();
        entry.handle = {};
        ++m_dead;
    }
}

// Owner lists lose an element by moving their last one into its place, which is told so.
void RoutineScheduler::unlink_routine(Entry& entry) {
    size_t slot = std::exchange(entry.owner_slot, kUnlinked);
    auto owned = m_owned.find(entry.owner);
    if (slot == kUnlinked || owned == m_owned.end()) return;
    std::vector<RoutineId>& mine = owned->second.routines;
    if (slot >= mine.size() || mine[slot] != entry.id) return;
    mine[slot] = mine.back();
    mine.pop_back();
    if (slot < mine.size())
        if (Entry* moved = find(mine[slot])) moved->owner_slot = slot;
    drop_owned_if_empty(entry.owner);
}

void RoutineScheduler::unlink_delayed(Delayed& call, uint64_t seq) {
    size_t slot = std::exchange(call.owner_slot, kUnlinked);
    auto owned = m_owned.find(call.owner);
    if (slot == kUnlinked || owned == m_owned.end()) return;
    std::vector<uint64_t>& mine = owned->second.delayed;
    if (slot >= mine.size() || mine[slot] != seq) return;
    mine[slot] = mine.back();
    mine.pop_back();
    if (slot < mine.size())
        if (auto moved = m_delayed.find(mine[slot]); moved != m_delayed.end()) moved->second.owner_slot = slot;
    drop_owned_if_empty(call.owner);
}

void RoutineScheduler::drop_owned_if_empty(ObjectId owner) {
    auto it = m_owned.find(owner);
    if (it != m_owned.end() && it->second.routines.empty() && it->second.delayed.empty()) m_owned.erase(it);
}

void RoutineScheduler::sweep() {
    // Entries stay in place while any routine runs (loops hold indices), and ended ones are
    // cheap to step over, so they are swept once they make up half the list.
    if (!m_running.empty() || m_dead == 0 || m_dead * 2 < m_entries.size()) return;
    for (Entry& e : m_entries)
        if (e.cancelled && !e.handle) unlink_routine(e);
    std::erase_if(m_entries, [](const Entry& e) { return e.cancelled && !e.handle; });
    m_dead = 0;
}

RoutineScheduler::Owned* RoutineScheduler::owned_by(const Behaviour* behaviour) {
    if (!behaviour) return nullptr;
    auto it = m_owned.find(behaviour->object().id());
    return it == m_owned.end() ? nullptr : &it->second;
}

void RoutineScheduler::stop(RoutineId id) {
    if (Entry* e = find(id); e && !e->cancelled) cancel(*e);
    sweep();
}

void RoutineScheduler::stop_all(const Behaviour* behaviour) {
    if (behaviour) {
        if (Owned* owned = owned_by(behaviour)) {
            for (RoutineId id : std::vector<RoutineId>(owned->routines))
                if (Entry* e = find(id); e && e->behaviour == behaviour && !e->cancelled) cancel(*e);
        }
    } else {
        for (auto& e : m_entries)
            if (!e.behaviour && !e.cancelled) cancel(e);
    }
    sweep();
}

void RoutineScheduler::invoke(ObjectId owner, const Behaviour* behaviour, std::string name, float seconds,
                              std::function<void()> call) {
    uint64_t seq = ++m_next_seq;
    double due = m_time->time() + static_cast<double>(seconds);
    std::vector<uint64_t>& mine = m_owned[owner].delayed;
    Delayed d{owner, behaviour, std::move(name), due, std::move(call)};
    d.owner_slot = mine.size();
    mine.push_back(seq);
    m_delayed.emplace(seq, std::move(d));
    heap_push(m_delayed_heap, Timed{due, seq});
}

void RoutineScheduler::drop_delayed(std::unordered_map<uint64_t, Delayed>::iterator it) {
    if (it->second.in_heap) ++m_delayed_stale;
    unlink_delayed(it->second, it->first);
    m_delayed.erase(it);
}

void RoutineScheduler::cancel_invoke(const Behaviour* behaviour, const std::string& name) {
    std::vector<uint64_t> mine;
    if (Owned* owned = owned_by(behaviour)) mine = owned->delayed;
    else if (!behaviour)
        for (auto& [seq, d] : m_delayed)
            if (!d.behaviour) mine.push_back(seq);
    for (uint64_t seq : mine) {
        auto it = m_delayed.find(seq);
        if (it != m_delayed.end() && it->second.behaviour == behaviour && (name.empty() || it->second.name == name))
            drop_delayed(it);
    }
}

bool RoutineScheduler::is_invoking(const Behaviour* behaviour, const std::string& name) const {
    auto matches = [&](const Delayed& d) { return d.behaviour == behaviour && d.name == name; };
    if (!behaviour)
        return std::any_of(m_delayed.begin(), m_delayed.end(), [&](const auto& entry) { return matches(entry.second); });
    auto owned = m_owned.find(behaviour->object().id());
    if (owned == m_owned.end()) return false;
    return std::any_of(owned->second.delayed.begin(), owned->second.delayed.end(), [&](uint64_t seq) {
        auto it = m_delayed.find(seq);
        return it != m_delayed.end() && matches(it->second);
    });
}

void RoutineScheduler::forget_owner(ObjectId owner) {
    auto it = m_owned.find(owner);
    if (it == m_owned.end()) return;
    Owned owned = std::move(it->second);
    m_owned.erase(it);
    for (RoutineId id : owned.routines)
        if (Entry* e = find(id)) {
            e->owner_slot = kUnlinked;
            if (!e->cancelled) cancel(*e);
        }
    for (uint64_t seq : owned.delayed)
        if (auto d = m_delayed.find(seq); d != m_delayed.end()) {
            d->second.owner_slot = kUnlinked;
            drop_delayed(d);
        }
    sweep();
}

void RoutineScheduler::take_due(std::vector<Timed>& heap, double now, int64_t frame, std::vector<RoutineId>& due) {
    // Every wait lasts at least until the next frame: one filed this frame waits in the heap.
    std::vector<Timed> not_yet;
    while (!heap.empty() && now + kTimeEpsilon >= heap.front().first) {
        Timed t = heap_pop(heap);
        Entry* e = find(t.second);
        if (!e || e->cancelled || !e->handle) {
            --m_stale;
            continue;
        }
        if (e->suspended_frame >= frame) {
            not_yet.push_back(t);
            continue;
        }
        e->queued = false;
        due.push_back(e->id);
    }
    for (const Timed& t : not_yet) heap_push(heap, t);
}

void RoutineScheduler::compact_queues() {
    size_t queued = m_game_time.size() + m_real_time.size() + m_next_frame.size() + m_end_of_frame.size();
    if (m_stale < 64 || m_stale * 2 < queued) return;
    auto live = [this](RoutineId id) {
        Entry* e = find(id);
        return e && !e->cancelled && e->handle;
    };
    for (std::vector<Timed>* heap : {&m_game_time, &m_real_time}) {
        std::erase_if(*heap, [&](const Timed& t) { return !live(t.second); });
        std::make_heap(heap->begin(), heap->end(), kLater);
    }
    for (std::vector<RoutineId>* list : {&m_next_frame, &m_end_of_frame})
        std::erase_if(*list, [&](RoutineId id) { return !live(id); });
    m_stale = 0;
}

void RoutineScheduler::run_due() {
    // Routines in the order they were started; those started or suspended during this step
    // wait their turn. Which are due is settled first: nothing but a resume changes what a
    // routine waits for, and time stands still during the step.
    const int64_t frame = m_time->frame_count();
    std::vector<RoutineId> due;
    due.swap(m_due);
    std::vector<RoutineId> waiting;
    waiting.swap(m_next_frame);
    for (RoutineId id : waiting) {
        Entry* e = find(id);
        if (!e || e->cancelled || !e->handle) {
            --m_stale;
        } else if (e->suspended_frame >= frame) {
            m_next_frame.push_back(id);
        } else {
            e->queued = false;
            due.push_back(id);
        }
    }
    take_due(m_game_time, m_time->time(), frame, due);
    take_due(m_real_time, m_time->real_time(), frame, due);
    std::sort(due.begin(), due.end());
    for (RoutineId id : due)
        if (Entry* e = find(id); e && !e->cancelled && e->handle) resume(*e);
    due.clear();
    m_due.swap(due);
    sweep();
    compact_queues();

    // Delayed calls due now, earliest first, ties in the order they were asked for. One may
    // cancel or add others while it runs, so each is looked up again before it is called;
    // those added now wait for the next step.
    std::vector<uint64_t> calls;
    calls.swap(m_due_calls);
    const double now = m_time->time() + kTimeEpsilon;
    while (!m_delayed_heap.empty() && now >= m_delayed_heap.front().first) {
        uint64_t seq = heap_pop(m_delayed_heap).second;
        auto it = m_delayed.find(seq);
        if (it == m_delayed.end()) {
            --m_delayed_stale;
            continue;
        }
        it->second.in_heap = false;
        calls.push_back(seq);
    }
    for (uint64_t seq : calls) {
        auto it = m_delayed.find(seq);
        if (it == m_delayed.end()) continue;
        std::function<void()> call = std::move(it->second.call);
        drop_delayed(it);
        if (call) call();
    }
    calls.clear();
    m_due_calls.swap(calls);
    if (m_delayed_stale >= 64 && m_delayed_stale * 2 >= m_delayed_heap.size()) {
        m_delayed_heap.clear();
        for (auto& [seq, d] : m_delayed)
            if (d.in_heap) m_delayed_heap.push_back({d.due, seq});
        std::make_heap(m_delayed_heap.begin(), m_delayed_heap.end(), kLater);
        m_delayed_stale = 0;
    }
}

void RoutineScheduler::run_end_of_frame() {
    // Those that wait for the end of this frame again, once resumed, wait for the next one's.
    std::vector<RoutineId> due;
    due.swap(m_end_of_frame);
    std::erase_if(due, [this](RoutineId id) {
        Entry* e = find(id);
        if (!e || e->cancelled || !e->handle) {
            --m_stale;
            return true;
        }
        e->queued = false;
        return false;
    });
    std::sort(due.begin(), due.end());
    for (RoutineId id : due)
        if (Entry* e = find(id); e && !e->cancelled && e->handle) resume(*e);
    sweep();
}

size_t RoutineScheduler::routine_count() const {
    return static_cast<size_t>(std::count_if(m_entries.begin(), m_entries.end(),
                                             [](const Entry& e) { return !e.cancelled; }));
}

}  // namespace lacq
