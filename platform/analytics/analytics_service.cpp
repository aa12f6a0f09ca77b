/*
 * Writes events as JSON lines once a check has shown that the event file can be opened. A check is
 * requested on the main thread, tries the file on a worker thread and comes back through the
 * world's main-thread queue to deliver(), which records the status and answers everyone waiting.
 * Logging reads that recorded status, so events are dropped until it is Available. The check
 * carries copies and a weak pointer to the shared State, so an answer that arrives after the
 * service has gone is discarded.
 */
#include "platform/analytics/analytics_service.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <ctime>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/file_read.h"
#include "engine/core/log.h"
#include "engine/core/workers.h"
#include "engine/core/world.h"
#include "platform/analytics/analytics_names.h"
#include "platform/analytics/event_log.h"

namespace lacq::platform {

const char* dependency_status_name(DependencyStatus status) {
    switch (status) {
    case DependencyStatus::Available: return "Available";
    case DependencyStatus::UnavailableDisabled: return "UnavailableDisabled";
    case DependencyStatus::UnavailableInvalid: return "UnavailableInvalid";
    case DependencyStatus::UnavailableMissing: return "UnavailableMissing";
    case DependencyStatus::UnavailablePermission: return "UnavailablePermission";
    case DependencyStatus::UnavailableOther: return "UnavailableOther";
    }
    return "UnavailableOther";
}

struct AnalyticsService::State {
    State(World& w, AnalyticsSettings s, const std::string& data_folder)
        : world(w),
          settings(s),
          folder(data_folder),
          events_path(data_folder.empty() ? std::string() : data_folder + "/analytics.jsonl"),
          events(events_path, s.max_file_bytes, s.rotated_files),
          crash(data_folder.empty() ? std::string() : data_folder + "/crashes") {}

    World& world;
    AnalyticsSettings settings;
    std::string folder;
    // Declared before the event log, which is constructed from it; members are initialised in
    // declaration order.
    std::string events_path;
    EventLog events;
    CrashReporter crash;
    // Empty until the first check has answered; a later check replaces it.
    std::optional<DependencyStatus> status;
    AnalyticsApp app;
    std::vector<std::function<void(DependencyStatus)>> waiting;
    // True from the request until deliver() runs on the main thread, not merely until the worker
    // finishes.
    bool checking = false;
    // Not reset afterwards, so the warning about unavailable events appears once per service.
    bool warned_early = false;
    // Started by the first check; last, so that what its thread uses outlives it.
    std::optional<Workers> worker;
};

namespace {

using State = AnalyticsService::State;

// Runs on the worker thread: touches nothing of the service's.
DependencyStatus check_event_file(bool enabled, const std::string& folder, const std::string& path) {
    // The settings are looked at first, so a disabled service does not touch the disk.
    if (!enabled) return DependencyStatus::UnavailableDisabled;
    if (folder.empty()) return DependencyStatus::UnavailableMissing;
    // Never blocks on a FIFO and never follows a link put in the file's place.
    std::string fault;
    int fd = open_data_file_for_append(path, &fault);
    // Being able to open the file is the whole test, so the descriptor is closed again without
    // writing.
    if (fd >= 0) {
        ::close(fd);
        return DependencyStatus::Available;
    }
    // Must directly follow the failed open, before another call can change errno.
    if (errno == 0) return DependencyStatus::UnavailableInvalid;  // there, but not a regular file
    switch (errno) {
    case EACCES:
    case EPERM:
    case EROFS: return DependencyStatus::UnavailablePermission;
    case ENOENT:
    case ENOTDIR: return DependencyStatus::UnavailableMissing;
    case EISDIR: return DependencyStatus::UnavailableInvalid;
    default: return DependencyStatus::UnavailableOther;
    }
}

void deliver(const std::weak_ptr<State>& weak, DependencyStatus status) {
    auto s = weak.lock();
    if (!s) {
        log_warning("analytics: dropped the dependency check's answer: the service is gone");
        return;
    }
    // State is updated before any callback runs, so a callback can already log events or start a
    // new check.
    s->checking = false;
    s->status = status;
    if (status == DependencyStatus::Available) {
        s->app.events_path = s->events_path;
        log_info("analytics: available; events go to '{}'", s->events_path);
    } else {
        log_warning("analytics: unavailable ({}) for '{}'", dependency_status_name(status), s->events_path);
    }
    // The list is swapped out first: a callback that asks for another check adds to the new, empty
    // list and not to the one being walked.
    for (auto& done : std::exchange(s->waiting, {}))
        if (done) done(status);
}

// Seconds and milliseconds come from one clock reading, so they cannot disagree. The date and time
// take 19 characters and a part such as ".250Z" takes 5, so the 24 and the terminator fit the
// buffer.
std::string utc_now() {
    auto now = std::chrono::system_clock::now();
    std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm tm{};
    gmtime_r(&seconds, &tm);
    char buf[40];
    size_t n = std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &tm);
    std::snprintf(buf + n, sizeof buf - n, ".%03dZ", static_cast<int>(millis));
    return buf;
}

// Views into the caller's strings, valid only during the logging call.
struct Parameter {
    std::string_view name, value;
};

void write_event(State& s, std::string_view name, const Parameter* parameter) {
    // An empty status also compares unequal to Available, so this covers both no answer yet and a
    // failed check.
    if (s.status != DependencyStatus::Available) {
        if (!s.warned_early) {
            s.warned_early = true;
            log_warning("analytics: event '{}' dropped: the service is not available (yet); so are later ones until it is",
                        name);
        }
        return;
    }
    if (std::string fault = analytics_name_fault(name); !fault.empty()) {
        log_warning("analytics: event '{}' dropped: its name {}", name, fault);
        return;
    }
    // Ordered, so the keys stay as inserted: time, name, parameter. The plain json type would sort
    // them. The dump below has no indentation and escapes line breaks in values, which keeps each
    // event on one line.
    nlohmann::ordered_json line;
    line["time"] = utc_now();
    line["name"] = name;
    if (parameter) {
        // A bad parameter name drops the whole event, not just the parameter. The value may be any
        // text.
        if (std::string fault = analytics_name_fault(parameter->name); !fault.empty()) {
            log_warning("analytics: event '{}' dropped: its parameter name '{}' {}", name, parameter->name, fault);
            return;
        }
        line["parameter"] = {{"name", parameter->name}, {"value", parameter->value}};
    }
    // A value that is not UTF-8 is kept with its bad bytes replaced, not lost.
    s.events.append(line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

}  // namespace

AnalyticsService::AnalyticsService(World& world, AnalyticsSettings settings)
    : m_state(std::make_shared<State>(world, settings, world.application().persistent_data_path())) {}

AnalyticsService::~AnalyticsService() = default;

void AnalyticsService::check_and_fix_dependencies(std::function<void(DependencyStatus)> on_done) {
    State& s = *m_state;
    s.waiting.push_back(std::move(on_done));
    if (s.checking) return;
    s.checking = true;
    std::weak_ptr<State> weak = m_state;
    // Takes copies of the settings it needs, as the worker must not read State. The pointer is
    // weak so that the worker cannot become State's last owner and end up destroying the thread it
    // runs on.
    auto check = [&world = s.world, weak, enabled = s.settings.enabled, folder = s.folder, path = s.events_path] {
        DependencyStatus status = check_event_file(enabled, folder, path);
        world.main_thread().post([weak, status] { deliver(weak, status); });
    };
    // Started on the first check and kept for later ones.
    if (!s.worker) s.worker.emplace(Workers::Options{"analytics", 1, {}, {}});
    s.worker->post(std::move(check));
    // Without a thread the check is done now; its answer still comes by the main-thread queue.
    if (!s.worker->threaded()) s.worker->run_here();
}

std::optional<DependencyStatus> AnalyticsService::last_status() const { return m_state->status; }

// Points into the service's state, so it must not be kept beyond the service; it is null again if
// a later check fails.
const AnalyticsApp* AnalyticsService::default_app() const { return is_available() ? &m_state->app : nullptr; }

void AnalyticsService::log_event(std::string_view name) { write_event(*m_state, name, nullptr); }

void AnalyticsService::log_event(std::string_view name, std::string_view parameter_name,
                                 std::string_view parameter_value) {
    Parameter parameter{parameter_name, parameter_value};
    write_event(*m_state, name, &parameter);
}

CrashReporter& AnalyticsService::crash_reporter() { return m_state->crash; }
const std::string& AnalyticsService::events_path() const { return m_state->events_path; }

}  // namespace lacq::platform
