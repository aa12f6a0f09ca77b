#pragma once
// Keeping a damaged file out of the way. A store that cannot read its file moves it aside and
// starts afresh: what was in it is never written over, and can still be looked at.

#include <initializer_list>
#include <string>
#include <system_error>

namespace lacq {

struct MovedAside {
    std::string target;     // where the file went, or was to go
    std::error_code error;  // why it could not go; the file is then where it was
    explicit operator bool() const { return !error; }
};

// Renames `path` to "<path>.damaged-<UTC time, yyyymmdd-hhmmss>", with "-2", "-3", ... after it
// when that name is taken, so two damaged files in the same second keep both. Once the file has
// gone, each "<path><suffix>" of `companions` that exists (a database's journal) goes along to
// "<target><suffix>". Nothing is logged here.
MovedAside move_damaged_file_aside(const std::string& path, std::initializer_list<const char*> companions = {});

// How a store words the error line about its unreadable file:
//   "<owner>: '<path>' is not <kind> (<fault>); moved it aside to '<target>'<then>"
//   "<owner>: '<path>' is not <kind> (<fault>), and moving it aside to '<target>' failed: <reason>; <otherwise>"
struct DamagedFileWords {
    const char* owner;      // "prefs"
    const char* kind;       // "a readable preference store"
    const char* then;       // after a move: " and starting with empty preferences"
    const char* otherwise;  // after a failed move: "preferences live in memory only"
};

// For a store that cannot read its file at `path`: moves it aside (with its `companions`), says
// so as `words` put it, and when the file could not go empties `path`, so that the store never
// writes over a file it could not keep.
MovedAside move_store_file_aside(std::string& path, const std::string& fault, const DamagedFileWords& words,
                                 std::initializer_list<const char*> companions = {});

}  // namespace lacq
