#include "engine/core/file_write.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include <fmt/format.h>

#include "engine/core/web.h"

namespace lacq {
namespace {

std::string temp_path_for(const std::string& path) {
    std::filesystem::path p(path);
    // Hidden and unique to this process, so a reader listing the folder never takes it for a
    // finished file and two processes never share one.
    std::string name = fmt::format(".{}.{}.tmp", p.filename().string(), ::getpid());
    return (p.parent_path() / name).string();
}

void set_error(std::string* error, const std::string& what, int err) {
    if (error) *error = fmt::format("{}: {}", what, std::strerror(err));
}

// Writes the bytes into a fresh temporary beside `path`, flushed to disk. Returns its name, or
// empty on failure (nothing left behind).
std::string write_temp(const std::string& path, std::span<const uint8_t> bytes, std::string* error) {
    std::string temp = temp_path_for(path);
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        set_error(error, "cannot create " + temp, errno);
        return {};
    }
    const uint8_t* data = bytes.data();
    size_t left = bytes.size();
    bool ok = true;
    while (left > 0) {
        ssize_t n = ::write(fd, data, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = false;
            break;
        }
        data += n;
        left -= static_cast<size_t>(n);
    }
    ok = ok && ::fsync(fd) == 0;
    int err = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        set_error(error, "cannot write " + path, err);
        ::unlink(temp.c_str());
        return {};
    }
    return temp;
}

}  // namespace

bool write_file_atomically(const std::string& path, std::span<const uint8_t> bytes, std::string* error) {
    std::string temp = write_temp(path, bytes, error);
    if (temp.empty()) return false;
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        set_error(error, "cannot replace " + path, errno);
        ::unlink(temp.c_str());
        return false;
    }
    web::storage_written();
    return true;
}

bool write_new_file_atomically(const std::string& path, std::span<const uint8_t> bytes, bool* exists,
                               std::string* error) {
    if (exists) *exists = false;
    std::string temp = write_temp(path, bytes, error);
    if (temp.empty()) return false;
#ifdef __EMSCRIPTEN__
    // The page's file system has no hard links. Nothing else writes there (one page, one
    // thread), so a name free now is still free at the rename.
    struct stat taken {};
    int rc = -1, err = EEXIST;
    if (::lstat(path.c_str(), &taken) != 0) {
        rc = ::rename(temp.c_str(), path.c_str());
        err = errno;
    }
    if (rc != 0) ::unlink(temp.c_str());
#else
    // A hard link fails with EEXIST instead of replacing, which is what "never overwrite" needs.
    int rc = ::link(temp.c_str(), path.c_str());
    int err = errno;
    ::unlink(temp.c_str());
#endif
    if (rc == 0) {
        web::storage_written();
        return true;
    }
    if (err == EEXIST) {
        if (exists) *exists = true;
        return false;
    }
    set_error(error, "cannot create " + path, err);
    return false;
}

}  // namespace lacq
