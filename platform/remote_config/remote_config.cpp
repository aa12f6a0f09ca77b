/*
 * Keeps configuration values fetched from a URL, with registered defaults behind them, and tells
 * listeners when the remote document changes. A fetch is queued in Core, run by pump() on the
 * worker thread or in main-thread ticks, reduced to an Outcome by classify(), and posted to the
 * main thread, where apply_fetch() or apply_poll() stores it. A new document stays apart from the
 * active values until apply_activate() copies it over, so lookups do not change in between.
 * Core::mutex guards the values, listeners and queue shared by these threads, and is released
 * before completions and handlers run, since those may call back into the service.
 */
#include "platform/remote_config/remote_config.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <optional>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/core/workers.h"
#include "engine/core/world.h"
#include "platform/remote_config/http_client.h"
#include "platform/remote_config/state_file.h"

namespace lacq::platform {
namespace {

using SystemClock = std::chrono::system_clock;
using SteadyClock = std::chrono::steady_clock;

int64_t to_ms(SystemClock::time_point t) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
}
SystemClock::time_point from_ms(int64_t ms) { return SystemClock::time_point(std::chrono::milliseconds(ms)); }

// Any other text, an empty one included, reads as Pending.
LastFetchStatus parse_status(const std::string& name) {
    if (name == "Success") return LastFetchStatus::Success;
    if (name == "Failure") return LastFetchStatus::Failure;
    return LastFetchStatus::Pending;
}

// Rounds to the nearest millisecond: 0.0006 s gives 1 and 0.0004 s gives 0. Negative input also
// gives 0.
long seconds_to_ms(double seconds) { return seconds <= 0 ? 0 : static_cast<long>(seconds * 1000.0 + 0.5); }

// What one transfer came to, worked out on the thread that ran it.
struct Outcome {
    enum Kind { Document, NotModified, Failed } kind = Failed;
    ConfigValues values;
    std::string etag;
    std::string reason;
    bool rejected_document = false;  // a response arrived but its document was refused
};

// Kind starts as Failed, so each early return needs to fill in no more than the reason. Too large
// a body and an unreadable document both count as a rejected document, which apply_poll() reports
// with a different error from a failed connection or an HTTP status such as 500.
Outcome classify(HttpResponse r) {
    Outcome o;
    if (!r.received) {
        o.reason = r.error;
        o.rejected_document = r.too_large;
        return o;
    }
    if (r.status == 304) {
        o.kind = Outcome::NotModified;
        return o;
    }
    if (r.status < 200 || r.status >= 300) {
        o.reason = fmt::format("HTTP {}", r.status);
        return o;
    }
    if (!parse_config_document(r.body, &o.values, &o.reason)) {
        o.rejected_document = true;
        return o;
    }
    o.kind = Outcome::Document;
    o.etag = std::move(r.etag);
    return o;
}

// Keys added, changed or removed between two sets of values, in key order.
std::vector<std::string> changed_keys(const ConfigValues& before, const ConfigValues& after) {
    std::vector<std::string> keys;
    for (auto& [k, v] : after) {
        auto it = before.find(k);
        if (it == before.end() || it->second != v) keys.push_back(k);
    }
    // The first pass finds added and changed keys, this one the removed keys. From {a:1, b:2} to
    // {b:3, c:4} they yield b, c and then a, which is why the sort follows.
    for (auto& [k, v] : before)
        if (!after.count(k)) keys.push_back(k);
    std::sort(keys.begin(), keys.end());
    return keys;
}

}  // namespace

// --- names ----------------------------------------------------------------------------------

const char* last_fetch_status_name(LastFetchStatus status) {
    // save_locked() writes these names to the state file and parse_status() reads them back, so a
    // new spelling here makes earlier saved states load as Pending.
    switch (status) {
    case LastFetchStatus::Success: return "Success";
    case LastFetchStatus::Failure: return "Failure";
    case LastFetchStatus::Pending: return "Pending";
    }
    return "Pending";
}

const char* remote_config_error_name(RemoteConfigError error) {
    switch (error) {
    case RemoteConfigError::None: return "None";
    case RemoteConfigError::ConfigUpdateStreamError: return "ConfigUpdateStreamError";
    case RemoteConfigError::ConfigUpdateMessageInvalid: return "ConfigUpdateMessageInvalid";
    }
    return "None";
}

// --- Task -----------------------------------------------------------------------------------

struct Task::State {
    enum Phase { Pending, Completed, Faulted };
    std::atomic<int> phase{Pending};
    std::string error;  // written before phase is released, read after it is acquired
};

// Copies of a Task share one State, so the copy captured by a posted closure completes the one the
// caller holds.
Task::Task() : m_state(std::make_shared<State>()) {}
bool Task::is_completed() const { return m_state->phase.load(std::memory_order_acquire) != State::Pending; }
bool Task::is_faulted() const { return m_state->phase.load(std::memory_order_acquire) == State::Faulted; }
// The text is read only after the acquire load has seen completion; before that finish() may still
// be writing it on another thread.
std::string Task::error() const { return is_completed() ? m_state->error : std::string(); }

void Task::finish(bool faulted, std::string error) const {
    m_state->error = std::move(error);
    // Stored last, with release order: a thread that sees the new phase also sees the error
    // written above.
    m_state->phase.store(faulted ? State::Faulted : State::Completed, std::memory_order_release);
}

// --- the core -------------------------------------------------------------------------------

// Shared with the closures posted to the main thread and handed to transfers, which hold it
// weakly: once the service is gone they find nothing and do nothing.
struct RemoteConfig::Core : std::enable_shared_from_this<Core> {
    Core(World& w, RemoteConfigSettings s) : world(w), settings(std::move(s)) {}

    World& world;
    // Constant after construction, so any thread reads it without the mutex.
    const RemoteConfigSettings settings;
    RemoteConfig* facade = nullptr;  // the sender of notifications; main thread only

    mutable std::mutex mutex;
    // Values, guarded by `mutex`.
    ConfigValues defaults;
    RemoteConfigState state;
    uint64_t fetched_version = 0;  // bumped by each new fetched document
    uint64_t active_version = 0;   // the fetched version last activated
    LastFetchStatus status = LastFetchStatus::Pending;
    // Listeners and polling, guarded by `mutex`.
    struct Listener {
        ListenerToken token;
        ObjectId owner;
        UpdateHandler handler;
    };
    std::vector<Listener> listeners;
    // Incremented before use, so real tokens start at 1 and 0 can mean no listener.
    ListenerToken next_token = 0;
    SteadyClock::time_point next_poll{};
    // Set by pump() when it starts a poll and cleared by apply_poll() on the main thread, which
    // keeps polls from overlapping.
    bool poll_in_flight = false;
    // True during a run of failed polls, so that listeners hear of the first failure and not of
    // each repeat.
    bool poll_failing = false;
    // Transfers waiting for the pumping thread, guarded by `mutex`.
    std::vector<std::pair<HttpRequest, HttpClient::Done>> queued;
    // Keeps at most one tick waiting in the main thread's queue, however often wake() is called.
    bool tick_posted = false;
    bool stopping = false;

    // The pumping thread's own (the worker, or the main thread without one).
    HttpClient http;
    bool threaded = false;
    // Runs run_worker() for the service's life; last, so that what it uses outlives it.
    std::optional<Workers> worker;

    // --- delivery ---------------------------------------------------------------------------

    void post(std::function<void(Core&)> task) {
        // The locked pointer keeps the Core alive while the task runs, even if that task destroys
        // the service. If the service went first, the task is dropped and a Task it would have
        // finished stays pending.
        std::weak_ptr<Core> weak = weak_from_this();
        world.main_thread().post([weak, task = std::move(task)] {
            if (auto core = weak.lock()) task(*core);
        });
    }

    // On the main thread: runs `fn` unless its owner's object is gone.
    bool owner_alive(ObjectId owner, const char* what) const {
        // Owner 0 means the callback belongs to no object and runs as long as the service does.
        if (owner == 0 || world.get(owner)) return true;
        log_warning("dropped '{}': its object is gone", what);
        return false;
    }

    // --- transfers --------------------------------------------------------------------------

    HttpRequest request() const {
        // Reads settings alone and so needs no lock. The tag of the held copy is added by the
        // callers, because it lives in the guarded state.
        HttpRequest r;
        r.url = settings.url;
        r.connect_timeout_ms = seconds_to_ms(settings.connect_timeout_seconds);
        r.total_timeout_ms = seconds_to_ms(settings.total_timeout_seconds);
        r.max_bytes = settings.max_bytes;
        r.ca_file = settings.ca_file;
        return r;
    }

    // Any thread. `done` runs on the pumping thread.
    void submit(HttpRequest r, HttpClient::Done done) {
        {
            std::lock_guard lock(mutex);
            if (stopping) return;
            queued.emplace_back(std::move(r), std::move(done));
        }
        wake();
    }

    // Must be called without the mutex held, since the path without a worker locks it here and
    // std::mutex does not nest. With a worker it ends the wait in run_worker(); without one it
    // schedules a tick.
    void wake() {
        if (threaded) {
            http.wake();
            return;
        }
        std::lock_guard lock(mutex);
        if (tick_posted || stopping) return;
        tick_posted = true;
        post([](Core& c) { c.tick(); });
    }

    // The caller holds the mutex. An interval of 0 turns polling off, as do an empty URL and the
    // lack of listeners.
    bool polling_wanted_locked() const {
        return settings.poll_interval_seconds > 0 && !settings.url.empty() && !listeners.empty();
    }

    // The pumping thread: starts what was queued and a poll that is due, moves transfers on.
    void pump() {
        std::vector<std::pair<HttpRequest, HttpClient::Done>> starting;
        bool poll_now = false;
        std::string etag;
        {
            std::lock_guard lock(mutex);
            // Requests are taken out under the lock and started after it is released, because
            // http.start() may load libcurl and may run a callback at once.
            starting.swap(queued);
            if (polling_wanted_locked() && !poll_in_flight && SteadyClock::now() >= next_poll) {
                poll_now = true;
                poll_in_flight = true;
                // A tag is sent only when a document is held; a 304 answer would otherwise have
                // nothing to refer to.
                etag = state.has_fetched ? state.etag : std::string();
            }
        }
        for (auto& [r, done] : starting) http.start(r, std::move(done));
        if (poll_now) {
            HttpRequest r = request();
            r.if_none_match = etag;
            // Core owns the client and the client owns this callback, so a strong pointer here
            // would be a cycle that keeps Core alive. The document is parsed inside the callback,
            // on the pumping thread, and just the result travels to the main thread.
            std::weak_ptr<Core> weak = weak_from_this();
            http.start(r, [weak](HttpResponse response) {
                Outcome o = classify(std::move(response));
                if (auto core = weak.lock()) core->post([o = std::move(o)](Core& c) mutable { c.apply_poll(std::move(o)); });
            });
        }
        http.perform();
    }

    // Main thread, without a worker: once a frame while there is anything to move on.
    void tick() {
        {
            std::lock_guard lock(mutex);
            // Cleared before pumping, so that a wake() from here on can post the next tick.
            tick_posted = false;
        }
        pump();
        bool more = false;
        {
            std::lock_guard lock(mutex);
            // Reading http.active() here is allowed because ticks run only without a worker, when
            // the main thread is the one using the client.
            more = !stopping && (http.active() > 0 || !queued.empty() || polling_wanted_locked());
        }
        if (more) wake();
    }

    void run_worker() {
        while (true) {
            {
                std::lock_guard lock(mutex);
                if (stopping) break;
            }
            pump();
            int wait_ms = 1000;
            {
                std::lock_guard lock(mutex);
                // Looked at again because pump() can take a while and the service may have begun
                // to stop meanwhile.
                if (stopping) break;
                // Something was queued while pump() ran, so go round again at once. A request
                // queued after this check is not missed either: submit() calls wake(), and the
                // client remembers that for the wait to come.
                if (!queued.empty()) wait_ms = 0;
                else if (polling_wanted_locked() && !poll_in_flight) {
                    auto until = std::chrono::duration_cast<std::chrono::milliseconds>(next_poll - SteadyClock::now());
                    // The cast drops the fraction, so 1 ms is added: with 250.7 ms to go, a wait
                    // of 250 would end before the poll is due, 251 ends after. The clamp turns an
                    // overdue poll into 0 and one that is 60 s away into 1000.
                    wait_ms = static_cast<int>(std::clamp<int64_t>(until.count() + 1, 0, 1000));
                }
            }
            // libcurl shortens the wait to its own time-outs; wake() cuts it short.
            http.wait(wait_ms);
        }
        http.abort_all();
    }

    // --- results, on the main thread ---------------------------------------------------------

    void save_locked() {
        // The caller holds the mutex. The live status is an enum beside the state, so its name is
        // copied in just before the file is written.
        state.last_fetch_status = last_fetch_status_name(status);
        save_remote_config_state(settings.state_path, state);
    }

    void apply_fetch(Outcome o, const Task& task, ObjectId owner, const Completion& done, bool quiet) {
        bool failed = false;
        std::string reason;
        {
            std::lock_guard lock(mutex);
            auto now = SystemClock::now();
            // Set for every attempt, failed ones too; last_success_time_ms below moves on success
            // alone.
            state.last_fetch_time_ms = to_ms(now);
            if (o.kind == Outcome::NotModified && !state.has_fetched) {
                o.kind = Outcome::Failed;
                o.reason = "HTTP 304 but no earlier document is kept";
            }
            switch (o.kind) {
            case Outcome::Document:
                state.has_fetched = true;
                state.fetched = std::move(o.values);
                state.etag = std::move(o.etag);
                // The new values wait here until an activation. The raised version is what tells
                // apply_activate() that there is something to copy.
                state.fetched_activated = false;
                ++fetched_version;
                [[fallthrough]];
            case Outcome::NotModified:
                status = LastFetchStatus::Success;
                // A 304 confirms the held document, so it renews the age that fetch_async()
                // compares with min_cache_age.
                state.last_success_time_ms = to_ms(now);
                break;
            case Outcome::Failed:
                // Fetched values, active values and tag stay as they were, so the last good
                // document survives a failed fetch.
                status = LastFetchStatus::Failure;
                failed = true;
                reason = o.reason;
                break;
            }
            save_locked();
        }
        if (failed && !quiet) log_warning("remote config: fetch from '{}' failed: {}", settings.url, reason);
        // Finished before the callback runs, so `done` sees a completed Task, and after the mutex
        // is released, so `done` may read values or start another fetch without a deadlock.
        task.finish(failed, reason);
        if (done && owner_alive(owner, "remote config fetch")) done(task);
    }

    // A poll changes neither the fetch status nor the fetch times, so info() and the cache age in
    // fetch_async() speak of explicit fetches alone.
    void apply_poll(Outcome o) {
        ConfigUpdateEventArgs args;
        bool notify = false;
        {
            std::lock_guard lock(mutex);
            poll_in_flight = false;
            // The interval runs from the handling of the answer, not from the request: with 60 s,
            // a poll sent at 0 and handled at 2 is followed by one at 62.
            next_poll = SteadyClock::now() + std::chrono::duration_cast<SteadyClock::duration>(
                                                 std::chrono::duration<double>(settings.poll_interval_seconds));
            if (stopping) return;
            switch (o.kind) {
            case Outcome::Document: {
                poll_failing = false;
                // Compared with the latest fetched document even if it was never activated, so
                // listeners are not told twice about the same change.
                const ConfigValues& before = state.has_fetched ? state.fetched : state.active;
                args.updated_keys = changed_keys(before, o.values);
                bool etag_changed = o.etag != state.etag;
                // The same values under a new tag do not raise the version, so a later activation
                // does not report them as new. A first document is stored even when it brings no
                // changed key.
                if (!args.updated_keys.empty() || !state.has_fetched) {
                    state.has_fetched = true;
                    state.fetched = std::move(o.values);
                    state.fetched_activated = false;
                    ++fetched_version;
                }
                state.etag = std::move(o.etag);
                // An answer with the same values and the same tag writes no file.
                if (!args.updated_keys.empty() || etag_changed) save_locked();
                notify = !args.updated_keys.empty();
                break;
            }
            case Outcome::NotModified:
                poll_failing = false;
                break;
            case Outcome::Failed:
                // For the sequence failure, failure, success, failure, listeners are told of the
                // first and the last.
                if (poll_failing) break;
                poll_failing = true;
                notify = true;
                args.error = o.rejected_document ? RemoteConfigError::ConfigUpdateMessageInvalid
                                                 : RemoteConfigError::ConfigUpdateStreamError;
                break;
            }
        }
        if (o.kind == Outcome::Failed && notify)
            log_warning("remote config: update poll of '{}' failed: {}", settings.url, o.reason);
        if (notify) notify_listeners(args);
        wake();  // the next poll is due at a new time
    }

    void notify_listeners(const ConfigUpdateEventArgs& args) {
        std::vector<ListenerToken> tokens;
        {
            std::lock_guard lock(mutex);
            // Tokens are noted first and the mutex released, so handlers can add or remove
            // listeners freely. One added during the round is not called until the next update.
            for (auto& l : listeners) tokens.push_back(l.token);
        }
        for (ListenerToken token : tokens) {
            // A handler may remove itself or another listener; look each one up afresh.
            UpdateHandler handler;
            ObjectId owner = 0;
            {
                std::lock_guard lock(mutex);
                auto it = std::find_if(listeners.begin(), listeners.end(), [&](auto& l) { return l.token == token; });
                if (it == listeners.end()) continue;
                // Copied, so that a handler which removes itself does not destroy the function it
                // is running in.
                handler = it->handler;
                owner = it->owner;
            }
            // Checked for each listener, because an earlier handler may have destroyed the
            // service, which clears the facade.
            if (facade && owner_alive(owner, "remote config update")) handler(*facade, args);
        }
    }

    void apply_activate(const Task& task, ObjectId owner, const ActivateCompletion& done) {
        bool activated = false;
        {
            std::lock_guard lock(mutex);
            // With fetched version 3 and active version 2 the values are copied and both become 3;
            // a second activation then finds them equal and reports false.
            if (state.has_fetched && fetched_version != active_version) {
                state.active = state.fetched;
                state.fetched_activated = true;
                active_version = fetched_version;
                activated = true;
                save_locked();
            }
        }
        // Having nothing new to activate is no error: the Task completes normally and `activated`
        // tells the two cases apart.
        task.finish(false, {});
        if (done && owner_alive(owner, "remote config activation")) done(task, activated);
    }
};

// --- the service ----------------------------------------------------------------------------

RemoteConfig::RemoteConfig(World& world, RemoteConfigSettings settings)
    : m_core(std::make_shared<Core>(world, std::move(settings))) {
    Core& c = *m_core;
    c.facade = this;
    if (load_remote_config_state(c.settings.state_path, &c.state)) {
        c.status = parse_status(c.state.last_fetch_status);
        if (c.state.has_fetched) {
            // Version numbers are not kept in the file, only whether the document was activated.
            // Starting at 1 and 1, or at 1 and 0, gives the comparison in apply_activate() the
            // same answer as before the restart.
            c.fetched_version = 1;
            c.active_version = c.state.fetched_activated ? 1 : 0;
        }
    }
    if (c.settings.worker_thread) {
        c.worker.emplace(Workers::Options{"remote config", 1, {}, {}});
        // Without the thread, transfers move on from the main thread, once a frame.
        c.threaded = c.worker->threaded();
        // Comes after `threaded` is set, since wake() reads that without a lock. The raw pointer
        // holds because the destructor lets the worker go while m_core still owns the Core.
        if (c.threaded) c.worker->post([core = m_core.get()] { core->run_worker(); });
    }
}

RemoteConfig::~RemoteConfig() {
    Core& c = *m_core;
    {
        std::lock_guard lock(c.mutex);
        // Set under the mutex before the wake-up below, so the worker finds it when its wait ends
        // and leaves its loop.
        c.stopping = true;
        c.listeners.clear();
        c.queued.clear();
    }
    // A main-thread task that still holds the Core finds no sender and stops notifying.
    c.facade = nullptr;
    if (c.threaded) {
        c.http.wake();
        c.worker.reset();
    }
    // Without a worker, unfinished transfers are still in the client here. This comes after the
    // worker is let go because the client is meant for one thread at a time.
    c.http.abort_all();
}

const RemoteConfigSettings& RemoteConfig::settings() const { return m_core->settings; }

Task RemoteConfig::set_defaults_async(const std::vector<std::pair<std::string, ConfigDefault>>& defaults,
                                      ObjectId owner, Completion done) {
    ConfigValues texts;
    // For a key listed twice the last value wins.
    for (auto& [key, value] : defaults) texts[key] = config_text(value);
    {
        std::lock_guard lock(m_core->mutex);
        // Replaces the whole earlier set instead of adding to it. Lookups see the new defaults as
        // soon as this call returns, while the Task completes later through the main thread's
        // queue.
        m_core->defaults = std::move(texts);
    }
    Task task;
    m_core->post([task, owner, done = std::move(done)](Core& c) {
        task.finish(false, {});
        if (done && c.owner_alive(owner, "remote config defaults")) done(task);
    });
    return task;
}

Task RemoteConfig::fetch_async(std::chrono::duration<double> min_cache_age, ObjectId owner, Completion done) {
    Core& c = *m_core;
    Task task;
    bool cached = false;
    {
        std::lock_guard lock(c.mutex);
        // With a minimum age of 3600 s and a success 600 s ago, no request is made. An age of 0
        // always fetches, and so does a last attempt that failed or is still pending, however
        // recent the success before it.
        if (min_cache_age.count() > 0 && c.status == LastFetchStatus::Success) {
            auto age = SystemClock::now() - from_ms(c.state.last_success_time_ms);
            cached = age < min_cache_age;
        }
        if (!cached) c.status = LastFetchStatus::Pending;
    }
    if (cached) {
        c.post([task, owner, done = std::move(done)](Core& core) {
            task.finish(false, {});
            if (done && core.owner_alive(owner, "remote config fetch")) done(task);
        });
        return task;
    }
    if (c.settings.url.empty()) {
        Outcome o;
        o.reason = "no URL is set";
        // Takes the same path as a real failure, so the status, the saved state and the faulted
        // Task agree; quiet leaves out the log line.
        c.post([o = std::move(o), task, owner, done = std::move(done)](Core& core) mutable {
            core.apply_fetch(std::move(o), task, owner, done, /*quiet=*/true);
        });
        return task;
    }
    HttpRequest r = c.request();
    {
        std::lock_guard lock(c.mutex);
        // Lets the server answer 304 without a body when the held document is still current.
        if (c.state.has_fetched) r.if_none_match = c.state.etag;
    }
    // Weak for the same reason as in pump(): the callback is stored inside the Core it refers to.
    std::weak_ptr<Core> weak = m_core;
    c.submit(std::move(r), [weak, task, owner, done = std::move(done)](HttpResponse response) mutable {
        Outcome o = classify(std::move(response));
        if (auto core = weak.lock())
            core->post([o = std::move(o), task, owner, done = std::move(done)](Core& cc) mutable {
                cc.apply_fetch(std::move(o), task, owner, done, /*quiet=*/false);
            });
    });
    return task;
}

Task RemoteConfig::activate_async(ObjectId owner, ActivateCompletion done) {
    Task task;
    m_core->post([task, owner, done = std::move(done)](Core& c) { c.apply_activate(task, owner, done); });
    return task;
}

ConfigInfo RemoteConfig::info() const {
    std::lock_guard lock(m_core->mutex);
    ConfigInfo info;
    info.last_fetch_status = m_core->status;
    // The time of the last finished attempt, whether it succeeded or not; during a fetch it is
    // still that of the one before.
    info.fetch_time = from_ms(m_core->state.last_fetch_time_ms);
    return info;
}

std::string RemoteConfig::get_string(const std::string& key) const {
    std::lock_guard lock(m_core->mutex);
    auto it = m_core->state.active.find(key);
    // An active value wins even when it is an empty text. A fetched document that was not
    // activated is not consulted, and an unknown key gives an empty text.
    if (it != m_core->state.active.end()) return it->second;
    it = m_core->defaults.find(key);
    return it != m_core->defaults.end() ? it->second : std::string();
}

// A missing key and a text such as "true" both read 0.
double RemoteConfig::get_double(const std::string& key) const { return config_double(get_string(key)); }

ConfigValues RemoteConfig::all_values() const {
    std::lock_guard lock(m_core->mutex);
    ConfigValues all = m_core->defaults;
    // Active values are laid over the defaults, which gives each key the value get_string() would
    // return.
    for (auto& [k, v] : m_core->state.active) all[k] = v;
    return all;
}

RemoteConfig::Subscription RemoteConfig::add_update_listener(ObjectId owner, UpdateHandler handler) {
    Core& c = *m_core;
    Subscription subscription;
    {
        std::lock_guard lock(c.mutex);
        // The first listener starts the clock, so its first poll comes a full interval later.
        // Further listeners join the running schedule without moving it.
        if (c.listeners.empty())
            c.next_poll = SteadyClock::now() + std::chrono::duration_cast<SteadyClock::duration>(
                                                   std::chrono::duration<double>(c.settings.poll_interval_seconds));
        subscription.m_token = ++c.next_token;
        c.listeners.push_back({subscription.m_token, owner, std::move(handler)});
    }
    subscription.m_core = m_core;
    // A sleeping worker chose its wait before this listener existed, and without a worker there
    // may be no tick running at all.
    c.wake();
    return subscription;
}

// The source is left with token 0, so a reset() on it cannot remove the listener that has moved
// here.
RemoteConfig::Subscription::Subscription(Subscription&& other) noexcept
    : m_core(std::move(other.m_core)), m_token(std::exchange(other.m_token, 0)) {}

RemoteConfig::Subscription& RemoteConfig::Subscription::operator=(Subscription&& other) noexcept {
    if (this != &other) {
        // Ends the listener held so far; once its token is overwritten nothing could remove it.
        // The check above keeps a self-assignment from ending its own listener.
        reset();
        m_core = std::move(other.m_core);
        m_token = std::exchange(other.m_token, 0);
    }
    return *this;
}

void RemoteConfig::Subscription::reset() {
    ListenerToken token = std::exchange(m_token, 0);
    std::shared_ptr<Core> core = m_core.lock();
    m_core.reset();
    // A second reset(), a moved-from subscription and one that outlived the service all stop here.
    if (!core || token == 0) return;
    std::lock_guard lock(core->mutex);
    auto& ls = core->listeners;
    ls.erase(std::remove_if(ls.begin(), ls.end(), [&](auto& l) { return l.token == token; }), ls.end());
}

// --- settings -------------------------------------------------------------------------------

RemoteConfigSettings RemoteConfigSettings::from_settings(const nlohmann::json& section, const std::string& data_folder) {
    RemoteConfigSettings s;
    std::string state_file = "remote_config.json";
    // No section at all is normal and silent; a section of the wrong type is logged. Both end with
    // the defaults and the standard state file name.
    if (section.is_null()) {
        s.state_path = data_folder.empty() ? std::string() : data_folder + "/" + state_file;
        return s;
    }
    if (!section.is_object()) {
        log_error("settings: 'remote_config' is not an object; using the defaults");
        s.state_path = data_folder.empty() ? std::string() : data_folder + "/" + state_file;
        return s;
    }
    auto wrong = [](const std::string& key, const char* expected) {
        log_error("settings: 'remote_config.{}' is not {}; keeping its default", key, expected);
    };
    auto seconds = [&](const std::string& key, const nlohmann::json& v, double* out) {
        // Zero is accepted; as a poll interval it turns polling off.
        if (v.is_number() && v.get<double>() >= 0) *out = v.get<double>();
        else wrong(key, "a number of seconds (0 or more)");
    };
    for (auto it = section.begin(); it != section.end(); ++it) {
        const std::string& key = it.key();
        const nlohmann::json& v = it.value();
        if (key == "url") {
            if (v.is_string()) s.url = v.get<std::string>();
            else wrong(key, "a text");
        } else if (key == "poll_interval_seconds") {
            seconds(key, v, &s.poll_interval_seconds);
        } else if (key == "connect_timeout_seconds") {
            seconds(key, v, &s.connect_timeout_seconds);
        } else if (key == "total_timeout_seconds") {
            seconds(key, v, &s.total_timeout_seconds);
        } else if (key == "max_bytes") {
            // A number written with a fraction or an exponent, 262144.0 for instance, is a float
            // to the parser and is refused.
            if (v.is_number_integer() && v.get<int64_t>() > 0) s.max_bytes = static_cast<size_t>(v.get<int64_t>());
            else wrong(key, "a whole number above 0");
        } else if (key == "state_file") {
            if (v.is_string()) state_file = v.get<std::string>();
            else wrong(key, "a text");
        } else if (key == "ca_file") {
            if (v.is_string()) s.ca_file = v.get<std::string>();
            else wrong(key, "a text");
        } else if (key == "worker_thread") {
            if (v.is_boolean()) s.worker_thread = v.get<bool>();
            else wrong(key, "true or false");
        } else {
            // An unknown key costs a warning and nothing more; the other settings still apply.
            log_warning("settings: 'remote_config.{}' is not a setting of the remote configuration; ignored", key);
        }
    }
    // Joined after the loop, when a state_file key has been seen wherever it stood in the section.
    // An empty name or an empty data folder leaves state_path as it began.
    if (!state_file.empty() && !data_folder.empty()) s.state_path = data_folder + "/" + state_file;
    return s;
}

}  // namespace lacq::platform
