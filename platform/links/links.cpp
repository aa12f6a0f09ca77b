#include "platform/links/links.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/web.h"

extern char** environ;

namespace lacq::platform {

LinkCheck check_link(const std::string& url) {
    if (url.empty()) return {false, "it is empty"};
    for (char c : url) {
        auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f) return {false, "it holds a control character"};
        if (u == ' ') return {false, "it holds a space"};
    }
    size_t colon = url.find(':');
    if (colon == std::string::npos) return {false, "it names no scheme"};
    std::string scheme = url.substr(0, colon);
    for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (scheme != "http" && scheme != "https") return {false, "only http and https links are opened, not " + scheme + ":"};
    if (url.compare(colon, 3, "://") != 0 || url.size() == colon + 3) return {false, "it names no host"};
    // An opener takes an argument starting with '-' as an option of its own.
    if (url[0] == '-') return {false, "it starts with '-'"};
    return {true, {}};
}

std::string printable_link(const std::string& url) {
    std::string out;
    for (char c : url) {
        auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f) {
            static const char* digits = "0123456789abcdef";
            out += "\\x";
            out += digits[u >> 4];
            out += digits[u & 15];
        } else {
            out += c;
        }
    }
    return out;
}

Links::Links(bool headless, Launcher launcher) : m_headless(headless), m_launcher(std::move(launcher)) {
    if (!m_launcher) m_launcher = launch_desktop_opener;
}

bool Links::open(const std::string& url) {
    LinkCheck check = check_link(url);
    if (!check.allowed) {
        log_warning("link refused: '{}': {}", printable_link(url), check.reason);
        return false;
    }
    if (m_headless) {
        log_info("link (headless, not opened): {}", url);
        return false;
    }
    if (!m_launcher(url)) {
        log_error("link: could not start the desktop's opener for {}", url);
        return false;
    }
    log_info("link opened: {}", url);
    return true;
}

bool launch_desktop_opener(const std::string& url) {
#ifdef __EMSCRIPTEN__
    // The page's own opener: a new tab.
    return web::open_window(url);
#else
    // The opener is not waited for: the game carries on while the browser starts. Openers
    // started earlier are reaped here once they have ended (xdg-open hands over and exits).
    static std::vector<pid_t> started;
    std::erase_if(started, [](pid_t p) { return waitpid(p, nullptr, WNOHANG) != 0; });
    std::vector<char*> argv = {const_cast<char*>("xdg-open"), const_cast<char*>(url.c_str()), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The opener's chatter goes nowhere rather than into the game's terminal.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, "xdg-open", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return false;
    started.push_back(pid);
    return true;
#endif
}

}  // namespace lacq::platform
