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

Gallery::Gallery(GallerySettings settings) : m_pictures(find_pictures_folder(settings)) {
    try {
        m_worker = std::thread([this] { run(); });
    } catch (const std::system_error& e) {
        log_warning("gallery: no worker thread ({}); pictures are saved as they are asked for", e.what());
    }
}

Gallery::~Gallery() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    if (m_worker.joinable()) m_worker.join();
}

void Gallery::save_image(std::string source_path, std::string album, std::string file_name) {
    Job job{std::move(source_path), std::move(album), std::move(file_name)};
    if (!m_worker.joinable()) {
        save(job);
        return;
    }
    {
        std::lock_guard lock(m_mutex);
        m_jobs.push_back(std::move(job));
    }
    m_wake.notify_one();
}

void Gallery::wait_idle() {
    std::unique_lock lock(m_mutex);
    m_idle.wait(lock, [this] { return m_jobs.empty() && !m_busy; });
}

void Gallery::run() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
        // Stopping drains the queue first: a save asked for just before quitting still happens.
        if (m_jobs.empty()) return;
        Job job = std::move(m_jobs.front());
        m_jobs.pop_front();
        m_busy = true;
        lock.unlock();
        save(job);
        lock.lock();
        m_busy = false;
        if (m_jobs.empty()) m_idle.notify_all();
    }
}

void Gallery::save(const Job& job) const {
    std::string source = printable_link(job.source_path);
    auto fail = [&](std::string_view why) { log_error("gallery: cannot save '{}': {}", source, why); };
    for (const auto& [what, name] : {std::pair{"album", &job.album}, std::pair{"file", &job.file_name}}) {
        if (const char* problem = name_problem(*name))
            return fail(fmt::format("the {} name '{}' is not a plain file name: {}", what, printable_link(*name),
                                    problem));
    }
#ifdef __EMSCRIPTEN__
    // A page has no pictures folder: the picture is offered to the player as a download.
    std::string download = job.file_name + fs::path(job.source_path).extension().string();
    if (!web::offer_download(job.source_path, download)) return fail("the picture cannot be read");
    log_info("gallery: offered '{}' as the download '{}'", source, download);
    return;
#endif
    if (m_pictures.empty()) return fail("there is no pictures folder (no 'gallery.pictures_dir' and no home folder)");
    try {
        std::string reason;
        std::optional<std::vector<uint8_t>> bytes = read_source(job.source_path, reason);
        if (!bytes) return fail(reason);

        fs::path album = fs::path(m_pictures) / job.album;
        std::error_code ec;
        fs::create_directories(album, ec);
        if (ec || !fs::is_directory(album, ec))
            return fail(fmt::format("cannot make the album folder '{}': {}", album.string(),
                                    ec ? ec.message() : std::string("something else has its name")));

        std::string extension = fs::path(job.source_path).extension().string();
        for (int number = 1; number <= kLastNumber; ++number) {
            std::string name = number == 1 ? job.file_name + extension
                                           : fmt::format("{} {}{}", job.file_name, number, extension);
            fs::path target = album / name;
            // Names already taken are passed over without writing; one taken between this look
            // and the write is caught by the write itself.
            if (fs::exists(fs::symlink_status(target, ec))) continue;
            bool exists = false;
            std::string error;
            if (write_new_file_atomically(target.string(), *bytes, &exists, &error)) {
                log_info("gallery: saved '{}' as '{}'", source, printable_link(target.string()));
                return;
            }
            if (!exists) return fail(error);
        }
        fail(fmt::format("every name from '{0}{1}' to '{0} {2}{1}' is taken in '{3}'", job.file_name, extension,
                         kLastNumber, album.string()));
    } catch (const std::exception& e) {
        // Out of memory for a huge source, say: this save fails, the worker carries on.
        fail(e.what());
    }
}

}  // namespace lacq::platform
