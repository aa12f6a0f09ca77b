#pragma once
// The debug log: plain lines to standard error, to a log file in the data folder once one is
// opened, and the latest kKeptLines kept in memory so the automation driver can hand them out.
// Errors are marked with "ERROR: " at the start of the line, warnings with "WARNING: ". Debug
// lines ("DEBUG: ", the game's running diagnostics) go to the file and to memory, and to
// standard error only once set_verbose(true) asks for them. Safe to call from any thread.

#include <fmt/format.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace lacq {

enum class LogLevel { Debug, Info, Warning, Error };

class Log {
public:
    static void write(LogLevel level, std::string_view message);

    // Starts writing to `path` (a new log each run); returns false (and logs why) if the file cannot be opened.
    static bool open_file(const std::string& path);
    static void close_file();

    // However long the session, memory holds this many of its latest lines.
    static constexpr size_t kKeptLines = 50'000;

    // Lines written since start-up, from line number `first` on (or from the oldest still kept,
    // if that one has gone), and the number of lines written so far.
    static std::vector<std::string> lines_since(size_t first, size_t* next = nullptr);
    static size_t line_count();

    // Tests that provoke an expected error mute standard error for their duration.
    static void set_stderr_enabled(bool enabled);
    // Debug lines on standard error too (--verbose).
    static void set_verbose(bool verbose);
};

template <typename... Args>
void log_debug(fmt::format_string<Args...> fmt, Args&&... args) {
    Log::write(LogLevel::Debug, fmt::format(fmt, std::forward<Args>(args)...));
}

template <typename... Args>
void log_info(fmt::format_string<Args...> fmt, Args&&... args) {
    Log::write(LogLevel::Info, fmt::format(fmt, std::forward<Args>(args)...));
}
template <typename... Args>
void log_warning(fmt::format_string<Args...> fmt, Args&&... args) {
    Log::write(LogLevel::Warning, fmt::format(fmt, std::forward<Args>(args)...));
}
template <typename... Args>
void log_error(fmt::format_string<Args...> fmt, Args&&... args) {
    Log::write(LogLevel::Error, fmt::format(fmt, std::forward<Args>(args)...));
}

}  // namespace lacq
