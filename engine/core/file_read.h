#pragma once
// Data files the game reads back (its store's neighbours, settings, state files, pictures) are
// opened without ever blocking and without following a link: a FIFO, a device or a symbolic
// link put where a file should be is refused with a reason instead of hanging start-up or the
// exit, and a file larger than its reader expects is refused before it is read.

#include <cstddef>
#include <optional>
#include <string>

namespace lacq {

enum class FileOpen { Ok, Missing, Refused };

// Opens `path` for reading with O_NONBLOCK | O_NOFOLLOW and checks that it is a regular file.
// Returns the descriptor (>= 0, which the caller closes) or -1 with `fault` saying why ("'x' is
// not a regular file"); `kind` tells a missing file from a refused one.
int open_data_file(const std::string& path, std::string* fault, FileOpen* kind = nullptr);

// The same for appending (created 0644 if missing), or for writing from empty with `truncate`.
// The descriptor is non-blocking only for the open itself, so writes to the regular file go as
// usual. On failure errno is the open's error, or 0 when the file is there but not regular.
int open_data_file_for_append(const std::string& path, std::string* fault, bool truncate = false);

// The whole of `path`, at most `max_bytes`. nullopt with `fault` set when it is missing, not a
// regular file, larger than `max_bytes` or cannot be read.
std::optional<std::string> read_data_file(const std::string& path, std::string* fault,
                                          size_t max_bytes = size_t{64} << 20, FileOpen* kind = nullptr);

}  // namespace lacq
