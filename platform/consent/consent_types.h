#pragma once
// The values the consent service deals in: the consent status, a request for an update of the
// consent information (with its debug settings), and the error a completion may carry.

#include <optional>
#include <string>
#include <vector>

namespace lacq::platform {

enum class ConsentStatus {
    Unknown,      // not yet known: no update has run and no answer is stored
    NotRequired,  // the player is where no consent is needed
    Required,     // consent is needed and has not been given
    Obtained,     // the player consented
};

// "Unknown", "NotRequired", "Required", "Obtained".
const char* consent_status_name(ConsentStatus status);

// Where a test device pretends to be.
enum class DebugGeography { Disabled, EEA, NotEEA };

// Debug settings of a request. They apply only on a test device: one whose id (the settings'
// `device_id`) is among `test_device_hashed_ids`.
struct ConsentDebugSettings {
    DebugGeography geography = DebugGeography::Disabled;
    std::vector<std::string> test_device_hashed_ids;
};

struct ConsentRequestParameters {
    ConsentDebugSettings debug_settings;
};

enum class ConsentErrorCode {
    FormUnavailable,     // there is no user interface to show the form on
    FormAlreadyShowing,  // a form is on screen already; its own completion is still to come
    FormClosed,          // the form went away without an answer
    ServiceStopped,      // the service was destroyed before it could answer
};

struct ConsentError {
    ConsentErrorCode code;
    std::string message;
};

// Every completion gets no error on success.
using ConsentResult = std::optional<ConsentError>;

}  // namespace lacq::platform
