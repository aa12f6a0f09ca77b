/*
 * Keeps one consent answer on disk and reads it back. Loading takes the file through reading,
 * parsing and a check of its 'answer' text; a failure at any step other than a missing file goes
 * to move_aside and yields None. Saving writes a complete temporary file first and replaces the
 * real one only as the last step. With an empty path neither touches the disk.
 */
#include "platform/consent/consent_store.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/core/damaged_file.h"
#include "engine/core/file_read.h"
#include "engine/core/json_text.h"
#include "engine/core/log.h"
#include "engine/core/web.h"

namespace lacq::platform {
namespace {

// A stored answer is a line of a few dozen bytes.
constexpr size_t kMaxAnswerBytes = 64 * 1024;

std::string utc_time(const char* format) {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    // The caller's format gives 20 characters, as in "2025-06-01T10:00:00Z", plus the terminator;
    // a longer result must still fit, since strftime leaves the buffer unspecified otherwise.
    char buf[32];
    std::strftime(buf, sizeof buf, format, &tm);
    return buf;
}

// write() may take only part of the text, so the loop advances by what was taken: 50 bytes with 20
// written leaves 30 for the next call. An interrupted call is retried.
bool write_all(int fd, const std::string& text) {
    const char* p = text.data();
    size_t left = text.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

ConsentAnswer ConsentStore::load() {
    if (m_path.empty()) return ConsentAnswer::None;
    std::string fault;
    FileOpen kind = FileOpen::Ok;
    // Never blocks on a FIFO and never follows a link put in the file's place.
    std::optional<std::string> text = read_data_file(m_path, &fault, kMaxAnswerBytes, &kind);
    if (!text) {
        // A missing file is the normal state before the first answer, so it is not reported as
        // damage.
        if (kind != FileOpen::Missing) move_aside(fault);
        return ConsentAnswer::None;
    }
    std::string parse_fault;
    std::optional<nlohmann::json> parsed = parse_json_text(*text, &parse_fault);
    if (!parsed) {
        move_aside("not JSON: " + parse_fault);
        return ConsentAnswer::None;
    }
    const nlohmann::json& doc = *parsed;
    // find() is called only on an object; for other values the test below stops before `answer` is
    // dereferenced.
    auto answer = doc.is_object() ? doc.find("answer") : doc.end();
    if (!doc.is_object() || answer == doc.end() || !answer->is_string()) {
        move_aside("no 'answer' text in an object");
        return ConsentAnswer::None;
    }
    if (*answer == "consent") return ConsentAnswer::Consent;
    if (*answer == "refusal") return ConsentAnswer::Refusal;
    move_aside("unknown answer " + answer->dump());
    return ConsentAnswer::None;
}

bool ConsentStore::save(ConsentAnswer answer) {
    if (m_path.empty()) {
        log_warning("consent: nowhere to keep the answer; it lasts for this launch only");
        return false;
    }
    nlohmann::json doc;
    doc["answer"] = answer == ConsentAnswer::Consent ? "consent" : "refusal";
    doc["time"] = utc_time("%Y-%m-%dT%H:%M:%SZ");
    std::string text = doc.dump() + "\n";
    std::string temp = m_path + ".tmp";
    // The temporary file sits beside the target because rename() cannot cross file systems;
    // O_TRUNC clears what an interrupted save left.
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        log_error("consent: cannot write '{}': {}; the answer lasts for this launch only", temp, std::strerror(errno));
        return false;
    }
    // Synced before the rename, so the final name never refers to data not yet flushed.
    bool ok = write_all(fd, text) && ::fsync(fd) == 0;
    // Saved now because close() may change errno.
    int write_errno = errno;
    ::close(fd);
    if (!ok || ::rename(temp.c_str(), m_path.c_str()) != 0) {
        // The write succeeded, so the failure is the rename's.
        if (ok) write_errno = errno;
        log_error("consent: cannot keep the answer in '{}': {}; it lasts for this launch only", m_path,
                  std::strerror(write_errno));
        ::unlink(temp.c_str());
        return false;
    }
    web::storage_written();
    return true;
}

void ConsentStore::move_aside(const std::string& why) {
    MovedAside aside = move_store_file_aside(
        m_path, why,
        {"consent", "a stored answer", "; the consent status is not yet known",
         "the consent status is not yet known and answers last for this launch only"});
    // If nothing was moved, the path of an earlier move stays.
    if (aside) m_moved_aside = aside.target;
}

}  // namespace lacq::platform
