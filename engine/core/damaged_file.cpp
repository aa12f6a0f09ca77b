/*
 * Renames an unreadable file to a free, time-stamped name, then takes its companions along; the
 * store variant adds the log line and gives up the path if the rename failed.
 */
#include "engine/core/damaged_file.h"

#include <ctime>
#include <filesystem>

#include "engine/core/log.h"

namespace lacq {

MovedAside move_damaged_file_aside(const std::string& path, std::initializer_list<const char*> companions) {
    namespace fs = std::filesystem;
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
    MovedAside out;
    std::error_code ec;
    std::string base = path + ".damaged-" + stamp;
    out.target = base;
    // With the stamped name and its "-2" taken, this ends at "-3". An error from exists() counts
    // as "free" and ends the loop; the rename then reports any real trouble.
    for (int n = 2; fs::exists(out.target, ec); ++n) out.target = base + "-" + std::to_string(n);
    fs::rename(path, out.target, out.error);
    if (out.error) return out;
    // Companion failures land in `ec` and are dropped: the result speaks for the main file only.
    for (const char* suffix : companions)
        if (fs::exists(path + suffix, ec)) fs::rename(path + suffix, out.target + suffix, ec);
    return out;
}

MovedAside move_store_file_aside(std::string& path, const std::string& fault, const DamagedFileWords& words,
                                 std::initializer_list<const char*> companions) {
    MovedAside aside = move_damaged_file_aside(path, companions);
    if (aside) {
        log_error("{}: '{}' is not {} ({}); moved it aside to '{}'{}", words.owner, path, words.kind, fault,
                  aside.target, words.then);
    } else {
        log_error("{}: '{}' is not {} ({}), and moving it aside to '{}' failed: {}; {}", words.owner, path, words.kind,
                  fault, aside.target, aside.error.message(), words.otherwise);
        // Cleared last, because the message above still names the path.
        path.clear();
    }
    return aside;
}

}  // namespace lacq
