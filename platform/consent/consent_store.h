#pragma once
// The player's answer to the consent form, kept in one small JSON file in the data folder:
//
//   {"answer":"consent","time":"2025-06-01T10:00:00Z"}     or "refusal"
//
// Writes go to a temporary file that is synced and renamed over the old one, so a crash
// leaves the old answer or the new one. A file that cannot be read as such an answer is moved
// aside to "<file>.damaged-<time>" (never deleted), one error line names both paths, and it
// counts as no answer.

#include <string>

namespace lacq::platform {

enum class ConsentAnswer { None, Consent, Refusal };

class ConsentStore {
public:
    // An empty path keeps the answer nowhere (a warning when one is written).
    explicit ConsentStore(std::string path) : m_path(std::move(path)) {}

    ConsentAnswer load();
    // Returns false (with one error line) if the answer could not be kept.
    bool save(ConsentAnswer answer);

    const std::string& path() const { return m_path; }
    // Where the last damaged file went, or empty.
    const std::string& moved_aside() const { return m_moved_aside; }

private:
    void move_aside(const std::string& why);

    std::string m_path;
    std::string m_moved_aside;
};

}  // namespace lacq::platform
