#include "platform/analytics/event_log.h"

#include "engine/core/file_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "engine/core/log.h"

namespace lacq::platform {

EventLog::EventLog(std::string path, int64_t max_bytes, int rotated_files)
    : m_path(std::move(path)), m_max_bytes(max_bytes), m_rotated_files(rotated_files < 1 ? 1 : rotated_files) {}

EventLog::~EventLog() {
    if (m_fd >= 0) ::close(m_fd);
}

bool EventLog::open() {
    if (m_fd >= 0) return true;
    // Never blocks on a FIFO and never follows a link put in the file's place.
    std::string fault;
    m_fd = open_data_file_for_append(m_path, &fault);
    if (m_fd < 0) {
        fail(errno == 0 ? "cannot use (not a regular file)" : "cannot open", errno == 0 ? EINVAL : errno);
        return false;
    }
    struct stat st {};
    m_size = ::fstat(m_fd, &st) == 0 ? static_cast<int64_t>(st.st_size) : 0;
    return true;
}

void EventLog::rotate() {
    ::close(m_fd);
    m_fd = -1;
    std::string oldest = m_path + "." + std::to_string(m_rotated_files);
    ::unlink(oldest.c_str());
    for (int i = m_rotated_files - 1; i >= 1; --i) {
        std::string from = m_path + "." + std::to_string(i), to = m_path + "." + std::to_string(i + 1);
        ::rename(from.c_str(), to.c_str());  // a gap in the numbers is fine
    }
    std::string first = m_path + ".1";
    if (::rename(m_path.c_str(), first.c_str()) != 0) {
        // Keep appending to the one file rather than failing every line from now on.
        m_cannot_rotate = true;
        log_error("analytics: cannot rotate '{}': {}; it grows past {} bytes for this run", m_path,
                  std::strerror(errno), m_max_bytes);
    } else {
        log_info("analytics: rotated '{}' at {} bytes", m_path, m_size);
    }
}

bool EventLog::append(const std::string& line) {
    if (!open()) return false;
    if (m_size > 0 && m_size + static_cast<int64_t>(line.size()) + 1 > m_max_bytes && !m_cannot_rotate) {
        rotate();
        m_broken_line = false;
        if (!open()) return false;
    }
    // After a line that went out only in part, the next starts on a line of its own.
    std::string text = (m_broken_line ? "\n" : "") + line + "\n";
    ssize_t n;
    do n = ::write(m_fd, text.data(), text.size());
    while (n < 0 && errno == EINTR);
    if (n != static_cast<ssize_t>(text.size())) {
        fail("cannot write to", n < 0 ? errno : ENOSPC);
        // Whatever part went out is in the file; count it so rotation stays right.
        if (n > 0) {
            m_size += n;
            m_broken_line = true;
        }
        return false;
    }
    m_size += static_cast<int64_t>(text.size());
    m_failing = false;
    m_broken_line = false;
    return true;
}

void EventLog::fail(const std::string& what, int error) {
    if (m_failing) return;
    m_failing = true;
    log_error("analytics: {} '{}': {}; events are lost until it works again", what, m_path, std::strerror(error));
}

}  // namespace lacq::platform
