#pragma once
// The analytics service: a dependency check, named events with an optional text parameter, and
// the crash reporter.
//
// Events are appended to "analytics.jsonl" in the data folder, one JSON object a line:
//
//   {"time":"2025-06-01T10:00:00.250Z","name":"level_start","parameter":{"name":"level","value":"3"}}
//   {"time":"2025-06-01T10:00:01.000Z","name":"user_clicked_ad"}
//
// The file is rotated by size ("analytics.jsonl.1", ...; see EventLog). Event and parameter
// names are checked as analytics services check them (analytics_names.h); an event with a
// name that fails is dropped with a log line naming it and why. Events are written only once
// the dependency check has reported Available; earlier ones are dropped (one log line).
//
// The dependency check runs on a worker thread (or at once, where no thread can be started)
// and finds the service available when the event file can be opened for appending; its
// completion runs on the main thread through the world's queue at the start of a later frame.
// Crash reports go to "crashes/" in the data folder (crash_reporter.h).
//
// Lifetime: made after the world and destroyed before it; the destructor waits for a check
// still running, whose completion is then dropped.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/forward.h"
#include "platform/analytics/analytics_settings.h"
#include "platform/analytics/crash_reporter.h"

namespace lacq::platform {

enum class DependencyStatus {
    Available,
    UnavailableDisabled,    // switched off in the settings
    UnavailableInvalid,     // the event file's name is taken by something that is no file
    UnavailableMissing,     // no data folder, or it does not exist
    UnavailablePermission,  // not allowed to write the event file
    UnavailableOther,
};

// "Available", "UnavailableDisabled", ...
const char* dependency_status_name(DependencyStatus status);

// What the service runs on once it is available.
struct AnalyticsApp {
    std::string name = "[DEFAULT]";
    std::string events_path;
};

class AnalyticsService {
public:
    AnalyticsService(World& world, AnalyticsSettings settings);
    ~AnalyticsService();
    AnalyticsService(const AnalyticsService&) = delete;
    AnalyticsService& operator=(const AnalyticsService&) = delete;

    // Checks (and, where it can, fixes) what the service needs. Calls made while a check runs
    // share its answer.
    void check_and_fix_dependencies(std::function<void(DependencyStatus)> on_done);
    // The answer of the last check that completed, if any.
    std::optional<DependencyStatus> last_status() const;
    bool is_available() const { return last_status() == DependencyStatus::Available; }
    // Null until a check has reported Available.
    const AnalyticsApp* default_app() const;

    void log_event(std::string_view name);
    void log_event(std::string_view name, std::string_view parameter_name, std::string_view parameter_value);

    CrashReporter& crash_reporter();
    const std::string& events_path() const;

    struct State;

private:
    std::shared_ptr<State> m_state;
};

}  // namespace lacq::platform
