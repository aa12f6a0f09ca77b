#include "engine/core/routine_scheduler.h"

#include <algorithm>

#include "engine/core/time.h"

namespace lacq {
namespace {
// Game time is a sum of frame steps; a wait of exactly k frames must not slip by one on
// rounding.
constexpr double kTimeEpsilon = 1e-6;
}  // namespace

RoutineScheduler::~RoutineScheduler() {
    for (auto& e : m_entries)
        if (e.handle) e.handle.destroy();
}

RoutineId RoutineScheduler::start(Routine routine, ObjectId owner, const Behaviour* behaviour) {
    Routine::Handle handle = routine.release();
    if (!handle) return 0;
    handle.promise().time = m_time;
    RoutineId id = ++m_next_id;
    m_entries.push_back({id, handle, owner, behaviour, m_time->frame_count()});
    resume(m_entries.back());
    sweep();
    return id;
}

void RoutineScheduler::resume(Entry& entry) {
    RoutineId id = entry.id;
    Routine::Handle handle = entry.handle;
    RoutineId outer = m_running;
    m_running = id;
    handle.promise().wait = WaitKind::None;
    handle.resume();
    m_running = outer;
    // `entry` may have moved if the routine started others (the vector grew); find it again.
    // Ids are increasing, so a binary search finds it.
    auto it = std::lower_bound(m_entries.begin(), m_entries.end(), id,
                               [](const Entry& e, RoutineId key) { return e.id < key; });
    if (it != m_entries.end() && it->id == id) {
        it->suspended_frame = m_time->frame_count();
        if (handle.done() || it->cancelled) cancel(*it);
    }
}

void RoutineScheduler::cancel(Entry& entry) {
    entry.cancelled = true;
    // A routine that ends its own object is still on the stack; it is destroyed once it
    // suspends (resume() comes back here for it).
    if (entry.id == m_running) return;
    if (entry.handle) {
        entry.handle.destroy();
        entry.handle = {};
    }
}

void RoutineScheduler::sweep() {
    if (m_running) return;
    std::erase_if(m_entries, [](const Entry& e) { return e.cancelled && !e.handle; });
    std::erase_if(m_delayed, [](const Delayed& d) { return d.cancelled; });
}

void RoutineScheduler::stop(RoutineId id) {
    for (auto& e : m_entries)
        if (e.id == id && !e.cancelled) cancel(e);
    sweep();
}

void RoutineScheduler::stop_all(const Behaviour* behaviour) {
    for (auto& e : m_entries)
        if (e.behaviour == behaviour && !e.cancelled) cancel(e);
    sweep();
}

void RoutineScheduler::invoke(ObjectId owner, const Behaviour* behaviour, std::string name,
                              float seconds, std::function<void()> call) {
    m_delayed.push_back({++m_next_seq, owner, behaviour, std::move(name),
                         m_time->time() + static_cast<double>(seconds), std::move(call)});
}

void RoutineScheduler::cancel_invoke(const Behaviour* behaviour, const std::string& name) {
    for (auto& d : m_delayed)
        if (d.behaviour == behaviour && (name.empty() || d.name == name)) d.cancelled = true;
}

bool RoutineScheduler::is_invoking(const Behaviour* behaviour, const std::string& name) const {
    return std::any_of(m_delayed.begin(), m_delayed.end(), [&](const Delayed& d) {
        return !d.cancelled && d.behaviour == behaviour && d.name == name;
    });
}

void RoutineScheduler::forget_owner(ObjectId owner) {
    for (auto& e : m_entries)
        if (e.owner == owner && !e.cancelled) cancel(e);
    for (auto& d : m_delayed)
        if (d.owner == owner) d.cancelled = true;
    sweep();
}

bool RoutineScheduler::is_due(const Entry& e, bool end_of_frame) const {
    if (e.cancelled || !e.handle) return false;
    WaitKind wait = e.handle.promise().wait;
    if (end_of_frame) return wait == WaitKind::EndOfFrame;
    // Every other wait lasts at least until the next frame.
    if (e.suspended_frame >= m_time->frame_count()) return false;
    switch (wait) {
    case WaitKind::GameTime: return m_time->time() + kTimeEpsilon >= e.handle.promise().wake_at;
    case WaitKind::RealTime: return m_time->real_time() + kTimeEpsilon >= e.handle.promise().wake_at;
    case WaitKind::NextFrame:
    case WaitKind::None: return true;
    case WaitKind::EndOfFrame: return false;
    }
    return false;
}

void RoutineScheduler::run_due() {
    // Routines in the order they were started; those started during this step wait their turn.
    // Entries are only appended while routines run (sweeping waits until none is running), so
    // indices stay valid through the loop.
    for (size_t i = 0, n = m_entries.size(); i < n; ++i)
        if (is_due(m_entries[i], false)) resume(m_entries[i]);
    sweep();

    // Delayed calls due now, earliest first, ties in the order they were asked for. One may
    // cancel or add others while it runs, so each is looked up again before it is called.
    std::vector<std::pair<double, uint64_t>> due;
    for (auto& d : m_delayed)
        if (!d.cancelled && m_time->time() + kTimeEpsilon >= d.due) due.emplace_back(d.due, d.seq);
    std::stable_sort(due.begin(), due.end());
    for (auto& [when, seq] : due) {
        std::function<void()> call;
        for (auto& d : m_delayed)
            if (d.seq == seq && !d.cancelled) {
                d.cancelled = true;
                call = std::move(d.call);
            }
        if (call) call();
    }
    sweep();
}

void RoutineScheduler::run_end_of_frame() {
    std::vector<size_t> due;
    for (size_t i = 0; i < m_entries.size(); ++i)
        if (is_due(m_entries[i], true)) due.push_back(i);
    for (size_t i : due)
        if (is_due(m_entries[i], true)) resume(m_entries[i]);
    sweep();
}

size_t RoutineScheduler::routine_count() const {
    return static_cast<size_t>(std::count_if(m_entries.begin(), m_entries.end(),
                                             [](const Entry& e) { return !e.cancelled; }));
}

}  // namespace lacq
