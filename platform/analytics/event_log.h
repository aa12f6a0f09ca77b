#pragma once
// An append-only file of lines that is rotated by size: before a line would take the file past
// `max_bytes`, "<file>" becomes "<file>.1" ("<file>.1" becomes "<file>.2", and so on; the
// oldest beyond `rotated_files` is removed) and a new file is started. Each line goes out in
// one write on a file opened for appending, so a line is never split or interleaved, and what
// was written survives a crash of the process right after.
//
// A failing write is logged once (and again after a write has succeeded), and the line is lost.

#include <cstdint>
#include <string>

namespace lacq::platform {

class EventLog {
public:
    EventLog(std::string path, int64_t max_bytes, int rotated_files);
    ~EventLog();
    EventLog(const EventLog&) = delete;
    EventLog& operator=(const EventLog&) = delete;

    // Appends `line` and a newline; false if it could not be written.
    bool append(const std::string& line);
    const std::string& path() const { return m_path; }

private:
    bool open();
    void rotate();
    void fail(const std::string& what, int error);

    std::string m_path;
    int64_t m_max_bytes;
    int m_rotated_files;
    int m_fd = -1;
    int64_t m_size = 0;
    bool m_failing = false;
    bool m_broken_line = false;  // the last line went out only in part
    bool m_cannot_rotate = false;
};

}  // namespace lacq::platform
