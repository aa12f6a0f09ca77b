// prefs.db: the preference store opened from whatever file lies in the data folder. The first
// byte picks how; the rest is the file.
//   even: opened read-only and printed as --print-prefs does (the file must not change at
//         all), then opened by the game, raised and saved, and opened again;
//   odd:  the same while another connection holds the file in an exclusive transaction: a
//         store that is only locked is never moved aside and never written.
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/automation/prefs_json.h"
#include "engine/prefs/pref_store.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

std::string contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

[[noreturn]] void fault(const char* what) {
    std::fprintf(stderr, "fuzz_prefs: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace lacq;
    fuzz::quiet_environment();
    if (size == 0) return 0;
    fuzz::clear_scratch();
    const std::string bytes(fuzz::as_text(data + 1, size - 1));
    std::string path = fuzz::write_scratch("prefs.db", bytes);
    PrefStore::Options options;
    options.busy_wait_ms = 20;

    if (data[0] % 2 == 1) {
        sqlite3* raw = nullptr;
        sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
        std::unique_ptr<sqlite3, int (*)(sqlite3*)> other(raw, sqlite3_close_v2);
        // Only an SQLite file that SQLite can lock is a locked store; anything else (SQLite takes
        // a file shorter than its header for an empty database) is the other mode's case.
        if (bytes.compare(0, 16, std::string("SQLite format 3\0", 16)) != 0 ||
            sqlite3_exec(raw, "BEGIN EXCLUSIVE; SELECT count(*) FROM sqlite_master;", nullptr, nullptr, nullptr) != SQLITE_OK)
            return 0;
        const std::string before = contents(path);
        {
            PrefStore prefs(path, options);
            if (prefs.moved_aside_to()) fault("a locked store was moved aside");
            prefs.set_int("playingvalue", 1);
            prefs.save();
        }
        if (contents(path) != before) fault("a locked store was written");
        return 0;
    }

    {
        PrefStore::Options read_only = options;
        read_only.read_only = true;
        PrefStore printed(path, read_only);
        (void)automation::prefs_text(printed);
        if (!std::filesystem::exists(path) || contents(path) != bytes) fault("printing the store changed its file");
    }
    {
        PrefStore prefs(path, options);
        (void)automation::prefs_text(prefs);
        prefs.set_int("playingvalue", prefs.get_int("playingvalue") + 1);
        prefs.set_string("fuzz", "x");
        prefs.save();
    }
    PrefStore again(path, options);
    (void)automation::prefs_text(again);
    return 0;
}
