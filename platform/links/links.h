#pragma once
// Opening links in the player's browser or store. A link is handed to the desktop's opener
// (`xdg-open`) started directly with the link as its one argument, never through a shell, so
// nothing in a link can become a command. Only http and https links are opened; anything else
// (an empty link, a file: or javascript: link, one with control characters or spaces) is
// refused. Every link opened or refused is one log line. A headless run logs the links and
// opens none, so tests and scripts never start a browser.

#include <functional>
#include <string>

namespace lacq::platform {

struct LinkCheck {
    bool allowed = false;
    std::string reason;  // why not, when refused
};

// Whether a link may be opened, and why not.
LinkCheck check_link(const std::string& url);

// The link as it may appear in a log line: control characters written as \xNN.
std::string printable_link(const std::string& url);

class Links {
public:
    // Starts the opener with the link; returns false if it could not be started. Replaceable
    // for tests.
    using Launcher = std::function<bool(const std::string& url)>;

    explicit Links(bool headless, Launcher launcher = {});

    // Opens the link if it is allowed (and the run has a window); returns whether it was handed
    // to the opener.
    bool open(const std::string& url);

private:
    bool m_headless;
    Launcher m_launcher;
};

// Starts `xdg-open URL` as a child process without a shell, not waiting for it.
bool launch_desktop_opener(const std::string& url);

}  // namespace lacq::platform
