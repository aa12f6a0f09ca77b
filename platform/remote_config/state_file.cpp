/*
 * Keeps a RemoteConfigState in one JSON file between launches. Loading reads the text under a size
 * limit, parses it and checks the fields into a scratch state, which replaces the caller's only
 * when the whole file is accepted. A file that is present but rejected is moved aside and logged,
 * and the load returns false. Saving writes a temporary file beside the target and renames it over
 * the old one, so a save that fails leaves the previous file in place.
 */
#include "platform/remote_config/state_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <sstream>
#include <system_error>

#include <nlohmann/json.hpp>

#include "engine/core/damaged_file.h"
#include "engine/core/file_read.h"
#include "engine/core/json_text.h"
#include "engine/core/log.h"
#include "engine/core/web.h"

#if defined(__unix__) || defined(__APPLE__)
#include <unistd.h>
#endif

namespace lacq::platform {
namespace {

// Loading accepts this number alone, so raising it makes existing files count as damaged unless
// the load also learns to read the old format.
constexpr int kFormat = 1;
// Fetched and active copies of a document of at most 256 KiB each, and a little more.
constexpr size_t kMaxStateBytes = size_t{4} << 20;

// An absent map is accepted and leaves `out` as it was. On failure the entries before the bad one
// are already in `out`, so the caller must discard it.
bool read_values(const nlohmann::json& j, const char* name, ConfigValues* out) {
    auto it = j.find(name);
    if (it == j.end()) return true;
    if (!it->is_object()) return false;
    for (auto v = it->begin(); v != it->end(); ++v) {
        if (!v->is_string()) return false;
        (*out)[v.key()] = v->get<std::string>();
    }
    return true;
}

// A field's value, if it has the field's type; a number must also fit without rounding.
bool read_value(const nlohmann::json& v, bool* out) {
    if (!v.is_boolean()) return false;
    *out = v.get<bool>();
    return true;
}

bool read_value(const nlohmann::json& v, std::string* out) {
    if (!v.is_string()) return false;
    *out = v.get<std::string>();
    return true;
}

// Unsigned is tested first because is_number_integer() is also true for it, and 2^63 read as
// int64_t would turn negative. For an int, 3000000000 exceeds 2147483647 and is refused; 1.0 is
// stored as a float and refused too.
template <typename T>
bool read_whole(const nlohmann::json& v, T* out) {
    if (v.is_number_unsigned()) {
        if (v.get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<T>::max())) return false;
        *out = static_cast<T>(v.get<uint64_t>());
        return true;
    }
    if (!v.is_number_integer()) return false;
    int64_t n = v.get<int64_t>();
    if (n < std::numeric_limits<T>::min() || n > std::numeric_limits<T>::max()) return false;
    *out = static_cast<T>(n);
    return true;
}

bool read_value(const nlohmann::json& v, int* out) { return read_whole(v, out); }
bool read_value(const nlohmann::json& v, int64_t* out) { return read_whole(v, out); }

// An absent field succeeds and keeps the value `out` already has. An overload of read_value for
// another built-in type must be declared above this template to be found.
template <typename T>
bool read_field(const nlohmann::json& j, const char* name, T* out) {
    auto it = j.find(name);
    if (it == j.end()) return true;
    return read_value(*it, out);
}

// When the move fails the file stays at `path`, and the next successful save replaces it.
void move_aside(const std::string& path, const std::string& why) {
    MovedAside aside = move_damaged_file_aside(path);
    if (!aside)
        log_error("remote config: the state file '{}' is damaged ({}) and could not be moved aside: {}; starting empty",
                  path, why, aside.error.message());
    else
        log_error("remote config: the state file '{}' is damaged ({}); moved to '{}', starting empty", path, why,
                  aside.target);
}

}  // namespace

// Returns true with `state` untouched for an empty path or a missing file, as on a first launch;
// false also leaves it untouched.
bool load_remote_config_state(const std::string& path, RemoteConfigState* state) {
    if (path.empty()) return true;
    std::string fault;
    FileOpen kind = FileOpen::Ok;
    // Never blocks on a FIFO and never follows a link put in the file's place.
    std::optional<std::string> text = read_data_file(path, &fault, kMaxStateBytes, &kind);
    if (!text) {
        if (kind == FileOpen::Missing) return true;
        move_aside(path, fault);
        return false;
    }
    std::string parse_fault;
    std::optional<nlohmann::json> parsed = parse_json_text(*text, &parse_fault);
    if (!parsed || !parsed->is_object()) {
        move_aside(path, parsed ? "not a JSON object" : parse_fault);
        return false;
    }
    const nlohmann::json& j = *parsed;
    RemoteConfigState s;
    int format = 0;
    // The format is checked first, and an absent one stays 0 and fails. So if `format` equals
    // kFormat below, a later field was at fault.
    bool ok = read_field(j, "format", &format) && format == kFormat && read_field(j, "has_fetched", &s.has_fetched) &&
              read_values(j, "fetched", &s.fetched) && read_field(j, "etag", &s.etag) &&
              read_field(j, "fetched_activated", &s.fetched_activated) && read_values(j, "active", &s.active) &&
              read_field(j, "last_fetch_status", &s.last_fetch_status) &&
              read_field(j, "last_fetch_time_ms", &s.last_fetch_time_ms) &&
              read_field(j, "last_success_time_ms", &s.last_success_time_ms);
    if (!ok) {
        move_aside(path, format != kFormat ? "unknown format" : "a field has the wrong type or is out of range");
        return false;
    }
    // An oversized ETag costs only itself: the values beside it are still loaded.
    if (s.etag.size() > kMaxEtagBytes) {
        log_warning("remote config: '{}' keeps an ETag of {} bytes, more than the {} sent back to a server; dropped",
                    path, s.etag.size(), kMaxEtagBytes);
        s.etag.clear();
    }
    *state = std::move(s);
    return true;
}

bool save_remote_config_state(const std::string& path, const RemoteConfigState& state) {
    if (path.empty()) return true;
    nlohmann::json j = {
        {"format", kFormat},
        {"has_fetched", state.has_fetched},
        {"etag", state.etag},
        {"fetched", state.fetched},
        {"fetched_activated", state.fetched_activated},
        {"active", state.active},
        {"last_fetch_status", state.last_fetch_status},
        {"last_fetch_time_ms", state.last_fetch_time_ms},
        {"last_success_time_ms", state.last_success_time_ms},
    };
    // Invalid UTF-8 in a fetched text is written replaced rather than failing the whole save.
    std::string text = j.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    // Two saves to the same path must not overlap, since both would write this one temporary file.
    std::string tmp = path + ".tmp";
    std::FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f) {
        log_error("remote config: cannot write '{}': {}", tmp, std::strerror(errno));
        return false;
    }
    // fsync sees only what has left the stdio buffer, so the flush comes before it.
    bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size() && std::fflush(f) == 0;
#if defined(__unix__) || defined(__APPLE__)
    // Durable before the rename makes it the state, so a power cut cannot leave an empty file.
    written = written && fsync(fileno(f)) == 0;
#endif
    // fclose can overwrite errno, so the reason for a failed write is copied first.
    int saved_errno = errno;
    // fclose stands on the left so that the file is closed even when the write has failed.
    written = (std::fclose(f) == 0) && written;
    if (!written) {
        log_error("remote config: cannot write '{}': {}", tmp, std::strerror(saved_errno));
        std::remove(tmp.c_str());
        return false;
    }
    std::error_code ec;
    std::filesystem::rename(tmp, path, ec);
    if (ec) {
        log_error("remote config: cannot rename '{}' to '{}': {}", tmp, path, ec.message());
        std::remove(tmp.c_str());
        return false;
    }
    // Reached only once the rename has succeeded, so a failed save reports no write.
    web::storage_written();
    return true;
}

}  // namespace lacq::platform
