/*
 * Sends each line to standard error, an optional file and a bounded list in memory, all under one
 * mutex. Lines are numbered from the start of the session, so a reader can poll lines_since with
 * the number it got last time, even after old lines have left memory.
 */
#include "engine/core/log.h"

#include <unistd.h>

#include "engine/core/file_read.h"

#include <algorithm>
#include <cstdio>
#include <deque>
#include <memory>
#include <mutex>

namespace lacq {
namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

struct LogState {
    std::mutex mutex;
    std::deque<std::string> lines;  // the latest ones; the first is line number `dropped`
    size_t dropped = 0;
    std::unique_ptr<std::FILE, FileCloser> file;
    bool stderr_enabled = true;
    bool verbose = false;
};

LogState& state() {
    // Built on first use, so logging also works from other static initialisers.
    static LogState s;
    return s;
}

}  // namespace

void Log::write(LogLevel level, std::string_view message) {
    std::string line;
    switch (level) {
    case LogLevel::Debug: line = "DEBUG: "; break;
    case LogLevel::Info: break;
    case LogLevel::Warning: line = "WARNING: "; break;
    case LogLevel::Error: line = "ERROR: "; break;
    }
    line.append(message);
    auto& s = state();
    std::lock_guard lock(s.mutex);
    // The verbose switch only affects standard error; debug lines still reach the file and the
    // kept list.
    if (s.stderr_enabled && (level != LogLevel::Debug || s.verbose)) std::fprintf(stderr, "%s\n", line.c_str());
    if (s.file) {
        std::fprintf(s.file.get(), "%s\n", line.c_str());
        // Flushed per line, so a crash does not lose lines still sitting in the buffer.
        std::fflush(s.file.get());
    }
    s.lines.push_back(std::move(line));
    // A session that runs for hours keeps only its latest lines in memory; the file has them all.
    if (s.lines.size() > Log::kKeptLines) {
        s.lines.pop_front();
        // Keeps the numbering steady: the front line's number is always `dropped`.
        ++s.dropped;
    }
}

bool Log::open_file(const std::string& path) {
    // Never blocks on a FIFO and never follows a link put in the file's place.
    std::string fault;
    int fd = open_data_file_for_append(path, &fault, /*truncate=*/true);
    std::unique_ptr<std::FILE, FileCloser> f(fd >= 0 ? ::fdopen(fd, "a") : nullptr);
    if (!f) {
        // fdopen takes over the descriptor only when it succeeds; otherwise it is still ours to
        // close.
        if (fd >= 0) ::close(fd);
        log_error("log: {}; logging to standard error only", fd >= 0 ? "cannot open '" + path + "' for writing" : fault);
        return false;
    }
    // Locked only after the failure path has logged, because write() takes this same non-recursive
    // mutex. Replacing the pointer closes an earlier file while no writer can be using it.
    std::lock_guard lock(state().mutex);
    state().file = std::move(f);
    return true;
}

void Log::close_file() {
    std::lock_guard lock(state().mutex);
    state().file.reset();
}

std::vector<std::string> Log::lines_since(size_t first, size_t* next) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    std::vector<std::string> out;
    size_t total = s.dropped + s.lines.size();
    // With 100 dropped and 50 kept the total is 150: `first` 120 skips 20 kept lines and returns
    // 30, `first` 40 is raised to 100 and returns all 50, and 150 or more returns none. `next` is
    // 150 each time, ready to be the next `first`.
    size_t from = std::max(first, s.dropped);
    if (from < total) out.assign(s.lines.begin() + static_cast<std::ptrdiff_t>(from - s.dropped), s.lines.end());
    if (next) *next = total;
    return out;
}

size_t Log::line_count() {
    std::lock_guard lock(state().mutex);
    // Counts dropped lines too, so it matches the `next` of lines_since.
    return state().dropped + state().lines.size();
}

void Log::set_stderr_enabled(bool enabled) {
    std::lock_guard lock(state().mutex);
    state().stderr_enabled = enabled;
}

void Log::set_verbose(bool verbose) {
    std::lock_guard lock(state().mutex);
    state().verbose = verbose;
}

}  // namespace lacq
