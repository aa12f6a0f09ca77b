// The preference store on real SQLite files in a temporary folder: the contract the game
// relies on, durability across processes that die, and the damaged-file and failed-save paths.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/core/log.h"
#include "engine/prefs/pref_store.h"
#include "tests/support/temp_dir.h"

namespace lacq {
namespace {

namespace fs = std::filesystem;

// Runs `body` in a child process that is then killed with SIGKILL, so nothing is flushed or
// closed on the way out.
template <typename F>
void in_killed_child(F body) {
    // The child runs on a copy of the test's memory, so whatever body does reaches the parent only
    // through the files it leaves behind.
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        body();
        // SIGKILL cannot be caught, so no exit handlers or static destructors run in the child.
        // The _exit line is reached only if raising the signal fails.
        raise(SIGKILL);
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // Tells a child that died by signal from one that left through _exit, which would make the
    // test meaningless.
    ASSERT_TRUE(WIFSIGNALED(status));
}

// Opens without the create flag, so a missing file gives "cannot prepare" instead of a new,
// healthy database. Write access lets SQLite roll back a journal left by a killed writer before it
// checks the pages.
std::string integrity_of(const std::string& path) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_stmt* st = nullptr;
    std::string verdict = "cannot prepare";
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check;", -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
        verdict = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    // The verdict was copied into a string first, because the column text dies with the statement.
    // The statement goes before the connection, since sqlite3_close refuses while one is open.
    sqlite3_finalize(st);
    sqlite3_close(db);
    return verdict;
}

// Collects the error lines logged while it lives, keeping them off standard error.
struct ErrorCapture {
    // Taken before the constructor body runs, so errors() sees only what is logged after this
    // object was made.
    size_t first = Log::line_count();
    ErrorCapture() { Log::set_stderr_enabled(false); }
    // Switches standard error on whatever its earlier state was, so captures should not be nested.
    ~ErrorCapture() { Log::set_stderr_enabled(true); }
    std::vector<std::string> errors() const {
        std::vector<std::string> out;
        for (auto& l : Log::lines_since(first))
            if (l.rfind("ERROR: ", 0) == 0) out.push_back(l);
        return out;
    }
};

struct PrefStoreTest : ::testing::Test {
    test::TempDir dir;
    // Depends on dir, which must stay declared above it because members are initialised in order.
    std::string path = dir.file("prefs.db");
};

TEST_F(PrefStoreTest, AbsentKeysReadAsZeroAndWritesAreTypedAndVisibleAtOnce) {
    PrefStore prefs(path);
    EXPECT_EQ(prefs.get_int("missing"), 0);
    EXPECT_EQ(prefs.get_float("missing"), 0.0f);
    EXPECT_EQ(prefs.get_string("missing"), "");
    EXPECT_FALSE(prefs.has_key("missing"));

    prefs.set_int("bg3", 0);
    prefs.set_float("Interstitial_Call_After", 2.5f);
    prefs.set_string("Remote", "on");
    EXPECT_TRUE(prefs.has_key("bg3")) << "a key holding 0 still exists";
    EXPECT_EQ(prefs.get_float("Interstitial_Call_After"), 2.5f);
    EXPECT_EQ(prefs.get_string("Remote"), "on");
    EXPECT_EQ(prefs.get_int("Remote"), 0) << "a key of another type reads as absent";
    EXPECT_EQ(prefs.get_int("BG3"), 0) << "keys are case-sensitive";
}

TEST_F(PrefStoreTest, SavedValuesSurviveReopeningWithTheirTypes) {
    {
        PrefStore prefs(path);
        // The smallest int, written as a subtraction because 2147483648 does not fit in an int.
        prefs.set_int("playingvalue", -2147483647 - 1);
        // 0.1 has no exact binary form, so comparing for equality after reopening shows that the
        // float came back bit for bit.
        prefs.set_float("delay", 0.1f);
        // The quote and semicolon would end a statement pasted together from text; getting them
        // back unchanged shows the value is handled as data.
        prefs.set_string("text", "ünïcödé and 'quotes'; DROP TABLE prefs;");
        ASSERT_TRUE(prefs.save());
        // Set after the save and then dropped with the store, which shows that closing does not
        // save by itself.
        prefs.set_int("unsaved", 5);
    }
    PrefStore again(path);
    EXPECT_EQ(again.get_int("playingvalue"), -2147483647 - 1);
    EXPECT_EQ(again.get_float("delay"), 0.1f);
    EXPECT_EQ(again.get_string("text"), "ünïcödé and 'quotes'; DROP TABLE prefs;");
    EXPECT_FALSE(again.has_key("unsaved"));
    EXPECT_EQ(again.values().size(), 3u);
}

// A first launch waits on the disk once, for its first save, not for the opening too.
TEST_F(PrefStoreTest, OpeningANewStoreWritesNothingAndItsFirstSaveMakesIt) {
    { PrefStore prefs(path); }
    // An absent file and one of zero bytes both pass, since SQLite can create the file on opening
    // and leave it empty until the first write.
    EXPECT_TRUE(!fs::exists(path) || fs::file_size(path) == 0) << "opening a new store wrote to the disk";
    PrefStore prefs(path);
    EXPECT_FALSE(prefs.moved_aside_to());
    prefs.set_int("tutorial", 1);
    ASSERT_TRUE(prefs.save());
    EXPECT_EQ(integrity_of(path), "ok");
    PrefStore again(path);
    EXPECT_FALSE(again.moved_aside_to()) << "the first save made a store of ours";
    EXPECT_EQ(again.get_int("tutorial"), 1);
}

TEST_F(PrefStoreTest, ProcessKilledAfterASaveLosesOnlyTheUnsavedWrites) {
    in_killed_child([&] {
        // Opened inside the child because a SQLite connection must not be carried across a fork.
        PrefStore prefs(path);
        prefs.set_int("tutorial", 1);
        prefs.save();
        prefs.set_int("tutorial", 2);
        prefs.set_int("fingerclick", 3);
    });
    PrefStore prefs(path);
    // The second value, 2, was set after the save, so the store must fall back to 1.
    EXPECT_EQ(prefs.get_int("tutorial"), 1);
    EXPECT_FALSE(prefs.has_key("fingerclick"));
}

TEST_F(PrefStoreTest, ProcessKilledDuringSavesLeavesAnIntactStoreWithOneWholeSave) {
    // Each save writes the same generation number into 200 keys; a torn save would mix them.
    for (int round = 0; round < 12; ++round) {
        // Forks by hand instead of using in_killed_child, because here the parent has to choose
        // the moment of death while the child is still saving.
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            PrefStore prefs(path);
            // Continues from the last generation on disk; in the first round k0 is absent and
            // reads 0, so the child starts at 1. The loop has no end of its own and stops only
            // with the kill.
            for (int gen = prefs.get_int("k0") + 1;; ++gen) {
                for (int k = 0; k < 200; ++k) prefs.set_int("k" + std::to_string(k), gen);
                prefs.save();
            }
        }
        // The delay grows from 5 ms in round 0 to 82 ms in round 11, so the kill lands at
        // different points of opening and saving.
        std::this_thread::sleep_for(std::chrono::milliseconds(5 + round * 7));
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);

        // On a busy machine the child may die before it made the file: nothing to check yet.
        if (!fs::exists(path)) continue;
        ASSERT_EQ(integrity_of(path), "ok") << "round " << round;
        PrefStore prefs(path);
        // A store moved aside would start empty, and then every key would read 0 and the
        // comparison below would pass for the wrong reason.
        ASSERT_FALSE(prefs.moved_aside_to()) << "round " << round;
        // If the child died before its first save was complete, this is 0 and the other keys must
        // read 0 too.
        int gen = prefs.get_int("k0");
        for (int k = 1; k < 200; ++k)
            ASSERT_EQ(prefs.get_int("k" + std::to_string(k)), gen) << "round " << round << " key " << k;
    }
}

TEST_F(PrefStoreTest, UnreadableFilesAreMovedAsideAndTheStoreStartsEmpty) {
    struct Case {
        const char* what;
        void (*make)(const std::string& path);
        bool journal_kept;  // SQLite itself discards a stale journal next to a database it can read
    };
    const Case cases[] = {
        {"garbage bytes",
         [](const std::string& p) { std::ofstream(p) << std::string(4096, '\x5a') << "not a database"; },
         true},
        {"another program's database",
         [](const std::string& p) {
             // SQLite can open this file without trouble, so the store has to reject it for what
             // it contains.
             sqlite3* db = nullptr;
             sqlite3_open(p.c_str(), &db);
             sqlite3_exec(db, "CREATE TABLE photos(id INTEGER); INSERT INTO photos VALUES(1);", nullptr,
                          nullptr, nullptr);
             sqlite3_close(db);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Also clears the file set aside by the previous case, so both cases begin with an empty
        // folder.
        fs::remove_all(dir.path());
        fs::create_directories(dir.path());
        c.make(path);
        std::ofstream(path + "-journal") << "stale journal";
        auto original_size = fs::file_size(path);

        // Must exist before the store, which logs its error while it is being constructed.
        ErrorCapture capture;
        PrefStore prefs(path);
        auto errors = capture.errors();
        ASSERT_EQ(errors.size(), 1u);
        ASSERT_TRUE(prefs.moved_aside_to());
        const std::string& aside = *prefs.moved_aside_to();
        EXPECT_NE(errors[0].find(path), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find(aside), std::string::npos) << errors[0];
        EXPECT_EQ(fs::file_size(aside), original_size) << "the damaged file is kept as it was";
        if (c.journal_kept) {
            EXPECT_TRUE(fs::exists(aside + "-journal"));
        }
        EXPECT_TRUE(prefs.values().empty());

        prefs.set_int("tutorial", 1);
        ASSERT_TRUE(prefs.save());
        // A second store reads the file while the first is still open, so the value has to come
        // from disk.
        EXPECT_EQ(PrefStore(path).get_int("tutorial"), 1);
    }
}

TEST_F(PrefStoreTest, EmptyFileIsAFreshStoreNotADamagedOne) {
    // Leaves a file of zero bytes, the same state that an opened but unsaved store may leave.
    std::ofstream(path).close();
    ErrorCapture capture;
    PrefStore prefs(path);
    EXPECT_TRUE(capture.errors().empty());
    EXPECT_FALSE(prefs.moved_aside_to());
}

TEST_F(PrefStoreTest, FailedSaveKeepsEveryValueAndIsRetriedAtTheNextSave) {
    PrefStore::Options tiny;
    tiny.max_page_count = 3;  // a disk with room for the empty store and little else
    PrefStore prefs(path, tiny);
    // At SQLite's usual 4096 bytes a page, three pages hold 12288 bytes, far less than these
    // 65536.
    std::string big(64 * 1024, 'x');
    prefs.set_string("big", big);
    prefs.set_int("playingvalue", 4);
    {
        ErrorCapture capture;
        EXPECT_FALSE(prefs.save());
        auto errors = capture.errors();
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find("could not save"), std::string::npos);
    }
    EXPECT_EQ(prefs.get_int("playingvalue"), 4);
    // Both keys stay pending, although the small one might have fitted alone: a save succeeds or
    // fails as a whole.
    EXPECT_EQ(prefs.pending_changes(), 2u);
    EXPECT_FALSE(PrefStore(path).has_key("playingvalue")) << "a failed save writes nothing";

    prefs.set_string("big", "small again");  // room is freed: the retry carries both keys
    EXPECT_TRUE(prefs.save());
    PrefStore reopened(path);
    EXPECT_EQ(reopened.get_int("playingvalue"), 4);
    EXPECT_EQ(reopened.get_string("big"), "small again");
}

}  // namespace
}  // namespace lacq
