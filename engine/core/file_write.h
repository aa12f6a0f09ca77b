#pragma once
// Files that are never half-written. The bytes go to a temporary file beside the target (same
// folder, so the rename cannot cross file systems), are flushed to disk, and the temporary is
// renamed over the target. A process killed at any point leaves either the old file whole or
// the new one whole; on failure the temporary is removed and the old file is untouched.

#include <cstdint>
#include <span>
#include <string>

namespace lacq {

// Replaces `path` with `bytes`. On failure returns false and, when `error` is given, says what
// went wrong (naming the file); nothing is logged here.
bool write_file_atomically(const std::string& path, std::span<const uint8_t> bytes, std::string* error = nullptr);

// Writes `bytes` to `path` only if no file of that name exists yet, atomically: another writer
// racing for the same name cannot be overwritten. Returns false with `exists` set when the name
// was taken, false with `error` set on any other failure.
bool write_new_file_atomically(const std::string& path, std::span<const uint8_t> bytes, bool* exists = nullptr,
                               std::string* error = nullptr);

}  // namespace lacq
