#pragma once
// The remote configuration service: defaults registered by the game, a JSON document fetched
// from a URL over HTTP(S), activation of the fetched values, and update notifications found by
// polling the same URL. docs/remote-config.md gives the document's format and the settings.
//
// Values. A key reads its active fetched value, else its default, else "" (0 as a number).
// Every value is kept as text (config_value.h says how numbers and booleans are written and
// read back). Fetching never changes what the game reads: only activate_async() does.
//
// Threads. Every operation may be called from any thread. Every completion and notification
// runs on the main thread, at the start of a coming frame, through the world's queue; one
// given an owner is dropped, with a log line, when the owner's object is gone by then.
// Transfers run on one worker thread; without one (settings, or no thread to be had) the main
// thread moves them on once a frame without waiting, so nothing ever blocks the frame. The
// destructor aborts unfinished transfers and joins the worker. The service must be destroyed
// before the World it posts to (declare it after the World); completions still queued then
// are dropped.
//
// Failures. No URL set: a fetch fails at once and quietly, as a first launch without network.
// No answer, an HTTP error, a document that does not parse, is not an object of plain values
// or is larger than the limit: the fetch fails with one log line naming the reason, and the
// values fetched earlier stay. A 304 (the server still has the copy whose ETag we sent) is a
// successful fetch that keeps them.
//
// Persistence. Fetched and active values, the ETag and the last fetch's status and time are
// kept in the state file (written to a temporary file and renamed), so a launch without
// network reads what the last launch activated. A damaged state file is moved aside and
// logged; the service then starts empty.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/forward.h"
#include "platform/remote_config/config_value.h"

namespace lacq {
using ObjectId = uint64_t;  // as engine/core/routine_scheduler.h declares it
}

namespace lacq::platform {

struct RemoteConfigSettings {
    // The document's address, http or https. Empty: no fetches, no polling.
    std::string url;
    // Seconds between update polls while someone listens; 0 turns polling off.
    double poll_interval_seconds = 0;
    double connect_timeout_seconds = 5;
    double total_timeout_seconds = 15;
    size_t max_bytes = 256 * 1024;
    // Full path of the state file; empty keeps nothing between launches.
    std::string state_path;
    // Transfers on a worker thread; false moves them on from the main thread once a frame.
    bool worker_thread = true;
    // A PEM file of the certificate authorities an https server's certificate must come from;
    // empty: the ones the system trusts.
    std::string ca_file;

    // From the "remote_config" section of the settings file (docs/remote-config.md); keys
    // that are absent keep their defaults, a key of the wrong type is logged and ignored.
    // "state_file" names a file in `data_folder`.
    static RemoteConfigSettings from_settings(const nlohmann::json& section, const std::string& data_folder);
};

enum class LastFetchStatus { Success, Failure, Pending };
// "Success", "Failure", "Pending".
const char* last_fetch_status_name(LastFetchStatus status);

// The last fetch_async's outcome (update polls leave it alone), kept between launches.
struct ConfigInfo {
    // Pending until the first fetch ever made has finished, and while a fetch is under way.
    LastFetchStatus last_fetch_status = LastFetchStatus::Pending;
    // When the last fetch finished, successfully or not; the epoch if none has.
    std::chrono::system_clock::time_point fetch_time{};
};

enum class RemoteConfigError {
    None,
    ConfigUpdateStreamError,     // a poll got no answer or an HTTP error
    ConfigUpdateMessageInvalid,  // a poll got a document that was rejected
};
const char* remote_config_error_name(RemoteConfigError error);

struct ConfigUpdateEventArgs {
    RemoteConfigError error = RemoteConfigError::None;
    // Keys whose fetched value was added, changed or removed, in key order.
    std::vector<std::string> updated_keys;
};

// The handle of an asynchronous operation: pending until it finishes, then completed (and
// faulted, with a reason, when it failed). Completions receive the finished task.
class Task {
public:
    Task();
    bool is_completed() const;
    bool is_faulted() const;
    std::string error() const;

private:
    friend class RemoteConfig;
    struct State;
    void finish(bool faulted, std::string error) const;
    std::shared_ptr<State> m_state;
};

class RemoteConfig {
    struct Core;

public:
    using Completion = std::function<void(const Task&)>;
    using ActivateCompletion = std::function<void(const Task&, bool activated)>;
    using UpdateHandler = std::function<void(RemoteConfig& sender, const ConfigUpdateEventArgs& args)>;
    using ListenerToken = uint64_t;

    RemoteConfig(World& world, RemoteConfigSettings settings);
    ~RemoteConfig();
    RemoteConfig(const RemoteConfig&) = delete;
    RemoteConfig& operator=(const RemoteConfig&) = delete;

    const RemoteConfigSettings& settings() const;

    // Replaces the defaults; later keys of the same name win.
    Task set_defaults_async(const std::vector<std::pair<std::string, ConfigDefault>>& defaults, ObjectId owner,
                            Completion done);
    // Fetches the document unless a successful fetch is younger than `min_cache_age` (zero:
    // always asks the server). The task is faulted when the fetch failed.
    Task fetch_async(std::chrono::duration<double> min_cache_age, ObjectId owner, Completion done);
    // Makes the fetched values active; `activated` is false when there was nothing newer.
    Task activate_async(ObjectId owner, ActivateCompletion done);

    ConfigInfo info() const;
    std::string get_string(const std::string& key) const;
    double get_double(const std::string& key) const;
    // Every key that has a default or an active value, with the text it reads.
    ConfigValues all_values() const;

    // An update subscription; it ends when reset or destroyed, which is safe to do after the
    // service itself is gone (a behaviour torn down with the world).
    class Subscription {
    public:
        Subscription() = default;
        ~Subscription() { reset(); }
        Subscription(Subscription&& other) noexcept;
        Subscription& operator=(Subscription&& other) noexcept;
        void reset();
        bool active() const { return m_token != 0; }

    private:
        friend class RemoteConfig;
        std::weak_ptr<Core> m_core;
        ListenerToken m_token = 0;
    };

    // Polling runs while at least one listener is subscribed. A notification carries the keys
    // a poll found changed, or an error: one per run of failed polls, not one per poll.
    [[nodiscard]] Subscription add_update_listener(ObjectId owner, UpdateHandler handler);

private:
    std::shared_ptr<Core> m_core;
};

}  // namespace lacq::platform
