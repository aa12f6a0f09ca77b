/*
 * Opens files by descriptor and checks the descriptor itself, so the file that was checked is the
 * one then read or written. Both public open functions go through open_checked, and read_data_file
 * builds on the reading one. `fault` must point to a string, since failures write to it unchecked,
 * while `kind` may be null.
 */
#include "engine/core/file_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <fmt/format.h>

namespace lacq {
namespace {

int open_checked(const std::string& path, int flags, std::string* fault, FileOpen* kind) {
    // Set first, so that every failure except a missing file reports Refused without further code.
    if (kind) *kind = FileOpen::Refused;
    int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        int err = errno;
        if (err == ENOENT && kind) *kind = FileOpen::Missing;
        if (err == ELOOP) *fault = fmt::format("'{}' is a symbolic link, not a regular file", path);
        // Opening a FIFO with no reader for writing, without blocking, fails with ENXIO.
        else if (err == ENXIO) *fault = fmt::format("'{}' is not a regular file", path);
        else *fault = fmt::format("cannot open '{}': {}", path, std::strerror(err));
        // Formatting the message may have changed errno, and callers read it.
        errno = err;
        return -1;
    }
    struct stat st{};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        *fault = fmt::format("'{}' is not a regular file", path);
        // The open itself succeeded, so 0 tells "there but not regular" from an open error.
        errno = 0;
        return -1;
    }
    // Regular files never block; clear the flag so later reads and writes behave as usual.
    int fl = ::fcntl(fd, F_GETFL);
    if (fl >= 0) ::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
    if (kind) *kind = FileOpen::Ok;
    return fd;
}

}  // namespace

int open_data_file(const std::string& path, std::string* fault, FileOpen* kind) {
    return open_checked(path, O_RDONLY, fault, kind);
}

int open_data_file_for_append(const std::string& path, std::string* fault, bool truncate) {
    // Truncated only once it is known to be a regular file.
    int fd = open_checked(path, O_WRONLY | O_APPEND | O_CREAT, fault, nullptr);
    // O_TRUNC in the open would act before the file type is known, hence the separate step.
    if (fd >= 0 && truncate && ::ftruncate(fd, 0) != 0) {
        int err = errno;
        ::close(fd);
        *fault = fmt::format("cannot empty '{}': {}", path, std::strerror(err));
        errno = err;
        return -1;
    }
    return fd;
}

std::optional<std::string> read_data_file(const std::string& path, std::string* fault, size_t max_bytes,
                                          FileOpen* kind) {
    int fd = open_data_file(path, fault, kind);
    if (fd < 0) return std::nullopt;
    struct stat st{};
    ::fstat(fd, &st);
    // A file of exactly `max_bytes` is still accepted.
    if (static_cast<unsigned long long>(st.st_size) > max_bytes) {
        ::close(fd);
        *fault = fmt::format("'{}' is {} bytes, more than the {} it may be", path, st.st_size, max_bytes);
        if (kind) *kind = FileOpen::Refused;
        return std::nullopt;
    }
    std::string text;
    text.resize(static_cast<size_t>(st.st_size));
    size_t got = 0;
    // One read may return less than asked, so this goes on until the size taken above is reached.
    // Bytes added to the file meanwhile are not read, and an empty file skips the loop and gives
    // an empty string.
    while (got < text.size()) {
        ssize_t n = ::read(fd, text.data() + got, text.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    // Saved before close can change it.
    int err = errno;
    ::close(fd);
    if (got < text.size()) {
        *fault = fmt::format("cannot read '{}': {}", path, got == 0 ? std::strerror(err) : "it shrank while read");
        if (kind) *kind = FileOpen::Refused;
        return std::nullopt;
    }
    return text;
}

}  // namespace lacq
