#include "platform/gallery/gallery.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string_view>
#include <system_error>
#include <vector>

#include <fmt/format.h>

#include "engine/core/file_write.h"
#include "engine/core/log.h"
#include "engine/core/web.h"
#include "platform/links/links.h"

namespace lacq::platform {
namespace {

namespace fs = std::filesystem;

// "My Art 9999.png" is the last name tried in one album.
constexpr int kLastNumber = 9999;

std::string home_folder() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    // Started without HOME (a service manager, say): the account's own home.
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir)
        return found->pw_dir;
    return {};
}

// A value of user-dirs.dirs: "..." with backslash escapes, as xdg-user-dirs-update writes it,
// or a bare word. Nothing when the quotes are not closed.
std::optional<std::string> unquote(std::string_view value) {
    if (value.empty() || value[0] != '"') return std::string(value.substr(0, value.find_first_of(" \t#")));
    std::string out;
    for (size_t i = 1; i < value.size(); ++i) {
        if (value[i] == '"') return out;
        if (value[i] == '\\' && i + 1 < value.size()) ++i;
        out += value[i];
    }
    return std::nullopt;
}

// XDG_PICTURES_DIR from user-dirs.dirs, $HOME expanded; empty when the file or the line is
// missing. A relative value (or one that names neither $HOME nor an absolute path) is ignored,
// as is a relative XDG_CONFIG_HOME. The file is a shell script, so the last line wins.
std::string pictures_from_user_dirs(const std::string& home) {
    fs::path config;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && xdg[0] == '/') config = xdg;
    else if (!home.empty()) config = fs::path(home) / ".config";
    else return {};
    std::ifstream in(config / "user-dirs.dirs");
    std::string found;
    constexpr std::string_view key = "XDG_PICTURES_DIR=";
    for (std::string line; std::getline(in, line);) {
        std::string_view rest(line);
        rest.remove_prefix(std::min(rest.find_first_not_of(" \t"), rest.size()));
        if (!rest.starts_with(key)) continue;  // comments, blank lines and the other folders
        std::optional<std::string> value = unquote(rest.substr(key.size()));
        if (!value) continue;
        std::string_view v(*value);
        if (v == "$HOME" || v.starts_with("$HOME/")) {
            if (!home.empty()) found = home + std::string(v.substr(5));
        } else if (v.starts_with('/')) {
            found = *value;
        }
    }
    return found;
}

std::string find_pictures_folder(const GallerySettings& settings) {
    if (!settings.pictures_dir.empty()) return settings.pictures_dir;
    std::string home = home_folder();
    if (std::string xdg = pictures_from_user_dirs(home); !xdg.empty()) return xdg;
    if (home.empty()) return {};
    return (fs::path(home) / "Pictures").string();
}

// Why `name` cannot be one folder's or file's name, or null when it can.
const char* name_problem(const std::string& name) {
    if (name.empty()) return "it is empty";
    if (name == "." || name == "..") return "it names a folder, not a file";
    if (name.find('/') != std::string::npos) return "it holds '/'";
    if (name.find('\0') != std::string::npos) return "it holds a NUL character";
    return nullptr;
}

// A file error ("cannot create <path>: <the system's words>") in words a player can read; the
// log keeps the exact one.
std::string plain_reason(std::string_view error) {
    static const std::pair<int, const char*> kPlain[] = {
        {ENOSPC, "the disk is full"},
        {EDQUOT, "the disk is full"},
        {EACCES, "the Pictures folder may not be written to"},
        {EPERM, "the Pictures folder may not be written to"},
        {EROFS, "the Pictures folder is read-only"},
    };
    for (const auto& [code, plain] : kPlain)
        if (error.ends_with(std::strerror(code))) return plain;
    return "the picture could not be written";
}

// Closes a file descriptor when it goes out of scope.
struct FileDescriptor {
    int fd = -1;
    ~FileDescriptor() {
        if (fd >= 0) ::close(fd);
    }
};

// The whole source file, or nothing with `reason` set.
std::optional<std::vector<uint8_t>> read_source(const std::string& path, std::string& reason) {
    FileDescriptor file{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
    struct stat info{};
    if (file.fd < 0 || ::fstat(file.fd, &info) != 0) {
        reason = fmt::format("cannot read it: {}", std::strerror(errno));
        return std::nullopt;
    }
    if (!S_ISREG(info.st_mode)) {
        reason = "it is not a file";
        return std::nullopt;
    }
    std::vector<uint8_t> bytes;
    bytes.reserve(static_cast<size_t>(info.st_size));
    uint8_t chunk[65536];
    for (;;) {
        ssize_t n = ::read(file.fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            reason = fmt::format("cannot read it: {}", std::strerror(errno));
            return std::nullopt;
        }
        if (n == 0) break;
        bytes.insert(bytes.end(), chunk, chunk + n);
    }
    // An empty capture is no picture; the player's gallery gets nothing rather than a broken file.
    if (bytes.empty()) {
        reason = "it is empty";
        return std::nullopt;
    }
    return bytes;
}

}  // namespace

Gallery::Gallery(GallerySettings settings)
    : m_pictures(find_pictures_folder(settings)), m_worker(Workers::Options{"gallery", 1, {}, {}}) {}

// Stopping the worker runs the queue first: a save asked for just before quitting still happens.
Gallery::~Gallery() = default;

void Gallery::save_image(std::string source_path, std::string album, std::string file_name, GalleryDone done) {
    queue(Job{std::move(source_path), {}, std::move(album), std::move(file_name), std::move(done)});
}

void Gallery::save_png(std::vector<uint8_t> png, std::string album, std::string file_name, GalleryDone done) {
    queue(Job{{}, std::move(png), std::move(album), std::move(file_name), std::move(done)});
}

void Gallery::queue(Job job) {
    m_worker.post([this, job = std::move(job)] { save(job); });
    // Without a thread the save is done now, as it is asked for.
    if (!m_worker.threaded()) m_worker.run_here();
}

bool Gallery::wait_idle(std::chrono::milliseconds limit) { return m_worker.wait_idle(limit); }

void Gallery::save(const Job& job) const {
    GallerySaveResult result = save_one(job);
    if (!job.done) return;
    try {
        job.done(result);
    } catch (const std::exception& e) {
        log_error("gallery: the answer to a save failed: {}", e.what());
    }
}

GallerySaveResult Gallery::save_one(const Job& job) const {
    std::string source = job.source_path.empty() ? std::string("a picture made in memory") : printable_link(job.source_path);
    // The log names the file and the exact cause; the player gets `plain`.
    auto fail = [&](std::string_view why, std::string plain) {
        log_error("gallery: cannot save '{}': {}", source, why);
        return GallerySaveResult{false, {}, std::move(plain)};
    };
    for (const auto& [what, name] : {std::pair{"album", &job.album}, std::pair{"file", &job.file_name}}) {
        if (const char* problem = name_problem(*name))
            return fail(fmt::format("the {} name '{}' is not a plain file name: {}", what, printable_link(*name),
                                    problem),
                        "the picture's name is not allowed");
    }
#ifdef __EMSCRIPTEN__
    // A page has no pictures folder: the picture is offered to the player as a download, a
    // picture made in memory as "<file_name>.png".
    std::string download =
        job.file_name + (job.source_path.empty() ? std::string(".png") : fs::path(job.source_path).extension().string());
    bool offered = job.source_path.empty() ? web::offer_download(job.bytes, download)
                                           : web::offer_download(job.source_path, download);
    if (!offered) return fail("the picture cannot be read", "the picture could not be read");
    log_info("gallery: offered '{}' as the download '{}'", source, download);
    return GallerySaveResult{true, download, {}};
#endif
    if (m_pictures.empty())
        return fail("there is no pictures folder (no 'gallery.pictures_dir' and no home folder)",
                    "there is no Pictures folder");
    try {
        std::string reason;
        std::optional<std::vector<uint8_t>> read;
        if (job.source_path.empty()) {
            if (job.bytes.empty()) return fail("it is empty", "there is no picture");
        } else {
            read = read_source(job.source_path, reason);
            if (!read) return fail(reason, "the picture could not be read");
        }
        const std::vector<uint8_t>& bytes = read ? *read : job.bytes;

        fs::path album = fs::path(m_pictures) / job.album;
        std::error_code ec;
        fs::create_directories(album, ec);
        if (ec || !fs::is_directory(album, ec))
            return fail(fmt::format("cannot make the album folder '{}': {}", album.string(),
                                    ec ? ec.message() : std::string("something else has its name")),
                        ec ? plain_reason(ec.message()) : "the album's name is taken by a file");

        std::string extension = job.source_path.empty() ? std::string(".png")
                                                        : fs::path(job.source_path).extension().string();
        for (int number = 1; number <= kLastNumber; ++number) {
            std::string name = number == 1 ? job.file_name + extension
                                           : fmt::format("{} {}{}", job.file_name, number, extension);
            fs::path target = album / name;
            // Names already taken are passed over without writing; one taken between this look
            // and the write is caught by the write itself.
            if (fs::exists(fs::symlink_status(target, ec))) continue;
            bool exists = false;
            std::string error;
            if (write_new_file_atomically(target.string(), bytes, &exists, &error)) {
                log_info("gallery: saved '{}' as '{}'", source, printable_link(target.string()));
                return GallerySaveResult{true, target.string(), {}};
            }
            if (!exists) return fail(error, plain_reason(error));
        }
        return fail(fmt::format("every name from '{0}{1}' to '{0} {2}{1}' is taken in '{3}'", job.file_name, extension,
                                kLastNumber, album.string()),
                    "the album is full");
    } catch (const std::exception& e) {
        // Out of memory for a huge source, say: this save fails, the worker carries on.
        return fail(e.what(), "something went wrong");
    }
}

}  // namespace lacq::platform
