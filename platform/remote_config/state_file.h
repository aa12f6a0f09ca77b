#pragma once
// What the remote configuration keeps between launches, as one small JSON file. A save writes
// a temporary file next to it and renames it over the old one, so a crash leaves either the
// old or the new state, never half of one.

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/remote_config/config_value.h"

namespace lacq::platform {

// The longest ETag kept (on a fetch or in the file); a longer one is dropped, and the next fetch
// asks for the whole document.
inline constexpr size_t kMaxEtagBytes = 8 * 1024;

struct RemoteConfigState {
    bool has_fetched = false;
    ConfigValues fetched;
    std::string etag;  // of the fetched document; empty: none
    bool fetched_activated = false;
    ConfigValues active;
    std::string last_fetch_status = "Pending";
    int64_t last_fetch_time_ms = 0;    // since the epoch; 0: never
    int64_t last_success_time_ms = 0;
};

// Reads `path` into `state`. A missing file leaves `state` as it is and returns true. A file
// that is not a state of ours (not JSON, a field of the wrong type, a number out of its range,
// not a regular file) is moved aside (never deleted), logged, and false is returned. An ETag
// over kMaxEtagBytes is dropped with a log line; the rest of the state loads.
bool load_remote_config_state(const std::string& path, RemoteConfigState* state);
// Returns false (and logs why) if the file could not be written.
bool save_remote_config_state(const std::string& path, const RemoteConfigState& state);

}  // namespace lacq::platform
