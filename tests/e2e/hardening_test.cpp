// The built game against what a damaged or hostile data folder, command line or settings file
// holds: driver paths and numbers, a second instance, FIFOs where files should be, a store that
// another process holds locked, --print-prefs on a file it cannot read, and settings no parser
// should recurse into.
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/support/process.h"
#include "tests/support/temp_dir.h"

namespace lacq {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// Binary mode keeps the bytes exactly as given, which the preference test relies on when it
// compares the file with the same text afterwards. The stream closes on return, so the content is
// on disk before a game process is started on it.
void write(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// A store of the game's own, made as the game makes it, with one play counted.
void make_store(const fs::path& path, int play_count) {
    sqlite3* raw = nullptr;
    // ASSERT macros return from the enclosing function only, so a failure here marks the test as
    // failed and leaves the helper, while the calling test carries on.
    ASSERT_EQ(sqlite3_open(path.c_str(), &raw), SQLITE_OK);
    // Closes the connection on every later way out, a failed assertion included. No handle of the
    // test process is left on the store when the game opens it.
    std::unique_ptr<sqlite3, int (*)(sqlite3*)> db(raw, sqlite3_close);
    // The count is an int turned into digits, so it can be spliced into the SQL without quoting.
    // The tests read this 'playingvalue' row back to tell whether the store survived.
    std::string sql = "PRAGMA application_id = 1279345489; CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL,"
                      " type TEXT NOT NULL, value); INSERT INTO prefs VALUES('settingsDone166', 'int', 24179);"
                      " INSERT INTO prefs VALUES('playingvalue', 'int', " + std::to_string(play_count) + ");";
    ASSERT_EQ(sqlite3_exec(raw, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
}

// Looks at the folder's own entries without descending, and matches the mark anywhere in a name,
// so "prefs.db.damaged-1" would count. An empty result means no file was set aside as damaged.
std::vector<std::string> damaged_files(const fs::path& dir) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().find(".damaged-") != std::string::npos) out.push_back(e.path().filename());
    return out;
}

TEST(HardeningTest, DriverPathsAndNumbersOutOfRangeAreRefusedWithOneAnswerEach) {
    test::TempDir data;
    // The first case aims a screenshot at this very file; the 3 stored here is read back at the
    // end to show that it was not overwritten.
    make_store(data.path() / "prefs.db", 3);
    struct Case {
        std::string line;
        const char* error;  // part of the answer's error
    };
    const Case cases[] = {
        {R"({"cmd":"screenshot","path":"prefs.db"})", "must name a .png file"},
        {R"({"cmd":"screenshot","path":"abc.png"})", "'abc.png' is a file the game keeps"},
        {R"({"cmd":"screenshot","path":"../x.png"})", "must stay inside the data folder"},
        {R"({"cmd":"screenshot","path":"pictures/../../x.png"})", "must stay inside the data folder"},
        {R"({"cmd":"screenshot","path":"a\u0000b.png"})", "holds a NUL character"},
        {R"({"cmd":"load","scene":4294967296})", "there is no scene with build index 4294967296"},
        {R"({"cmd":"call","path":"AdsManager","op":"LogEventInGame","arg":7})", "takes a text or a list of texts"},
        {R"({"cmd":"call","path":"AdsManager","op":"LogEventInGame","arg":["a","b"]})", "takes 1 or 3 texts, not 2"},
        {R"({"cmd":"scene","x":1e999})", "not JSON"},
        {R"({"cmd":)" + std::string(100000, '[') + std::string(100000, ']') + "}", "nested deeper than 256 levels"},
    };
    // One command per line, so answer i belongs to case i as long as each line gets exactly one
    // answer.
    std::string input;
    for (const Case& c : cases) input += c.line + "\n";
    // Two good commands follow the refused ones, showing that the same process still obeys after
    // all the refusals.
    input += R"({"cmd":"screenshot","path":"shots/ok.png"})" "\n" R"({"cmd":"scene"})" "\n";
    fs::create_directories(data.path() / "shots");
    auto r = test::run_game({"--headless", "--drive", "--data-dir", data.path().string()}, input);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    std::vector<std::string> answers = test::split_lines(r.out);
    // Ten cases and two good commands make 12 answers. This has to be an ASSERT, since the checks
    // below index into the list.
    ASSERT_EQ(answers.size(), std::size(cases) + 2) << r.out;
    for (size_t i = 0; i < std::size(cases); ++i) {
        json a = json::parse(answers[i]);
        // The message is cut to 80 characters because the nested case is over 200000 characters
        // long.
        EXPECT_EQ(a["ok"], false) << cases[i].line.substr(0, 80);
        // A missing "error" reads as an empty string, in which no expected text is found, so the
        // check fails instead of throwing.
        EXPECT_NE(a.value("error", "").find(cases[i].error), std::string::npos) << a.dump();
    }
    EXPECT_EQ(json::parse(answers[std::size(cases)])["ok"], true) << "a picture inside the data folder is written";
    EXPECT_EQ(json::parse(answers.back())["index"], 0) << "the refused load loaded a scene";
    // Both "../x.png" and "pictures/../../x.png" would come out at this one path, so a single look
    // covers the two cases.
    EXPECT_FALSE(fs::exists(data.path().parent_path() / "x.png"));
    auto prefs = test::run_game({"--print-prefs", "--data-dir", data.path().string()});
    EXPECT_EQ(json::parse(prefs.out)["playingvalue"]["value"], 3) << prefs.out << prefs.err;
}

TEST(HardeningTest, ASecondInstanceOnTheSameDataFolderSaysSoAndStops) {
    test::TempDir data;
    test::GameSession first({"--headless", "--drive", "--data-dir", data.path().string()});
    // Waiting for an answer makes sure the first instance is up and running before the second is
    // started; otherwise the two could race for the folder.
    ASSERT_NE(first.ask(R"({"cmd":"scene"})"), "");
    auto second = test::run_game({"--headless", "--frames", "5", "--data-dir", data.path().string()});
    EXPECT_EQ(second.exit_code, 1);
    EXPECT_EQ(test::split_lines(second.err).size(), 1u) << second.err;
    EXPECT_NE(second.err.find("is in use by another instance of the game"), std::string::npos) << second.err;
    // The first instance has to end before the next run, which repeats the second's arguments. Its
    // success shows that the refusal came from the first instance and not from the folder or the
    // options.
    EXPECT_EQ(first.finish().exit_code, 0);
    EXPECT_EQ(test::run_game({"--headless", "--frames", "5", "--data-dir", data.path().string()}).exit_code, 0)
        << "the folder is free again once the first has quit";
}

TEST(HardeningTest, FifosInPlaceOfTheDataFilesBlockNeitherTheStartNorTheExit) {
    test::TempDir data;
    for (const char* name : {"log.txt", "consent.json", "remote_config.json", "analytics.jsonl"})
        ASSERT_EQ(::mkfifo((data.path() / name).c_str(), 0644), 0);
    // A run long enough for the analytics check, the consent refresh and the remote
    // configuration's state to have been read; the process must end of itself.
    auto r = test::run_game({"--headless", "--frames", "120", "--data-dir", data.path().string()});
    // Opening a FIFO normally waits for a peer at the other end, and none ever comes here. A
    // blocking open on any of the four would keep the process from reaching this exit status.
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(r.err.find("log.txt' is not a regular file"), std::string::npos) << r.err;
    EXPECT_TRUE(fs::exists(data.path() / "prefs.db")) << "the game went on to save";
}

TEST(HardeningTest, PrintPrefsChangesNoFileItCannotRead) {
    test::TempDir data;
    // SQLite recognises a database by its header, which this text lacks, so the store cannot be
    // read as one.
    write(data.path() / "prefs.db", "not a database at all, but a player's file all the same");
    auto r = test::run_game({"--print-prefs", "--data-dir", data.path().string()});
    EXPECT_EQ(r.exit_code, 0);
    // An unreadable store prints as an empty object with status 0; the complaint goes to the error
    // stream, so the output stays valid JSON.
    EXPECT_EQ(r.out, "{}\n");
    EXPECT_EQ(test::split_lines(r.err).size(), 1u) << r.err;
    EXPECT_EQ(test::read_text(data.path() / "prefs.db"), "not a database at all, but a player's file all the same");
    EXPECT_TRUE(damaged_files(data.path()).empty());
}

TEST(HardeningTest, AStoreLockedByAnotherProcessIsLeftAsItIsAndNeverReset) {
    test::TempDir data;
    const fs::path store = data.path() / "prefs.db";
    make_store(store, 5);
    {
        // The inner block bounds the lock's life: the connection is closed at its end, before
        // --print-prefs has to read the store.
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(store.c_str(), &raw), SQLITE_OK);
        std::unique_ptr<sqlite3, int (*)(sqlite3*)> other(raw, sqlite3_close);
        // EXCLUSIVE takes the lock at once, without waiting for a write, so the game finds the
        // store locked from its first access.
        ASSERT_EQ(sqlite3_exec(raw, "BEGIN EXCLUSIVE;", nullptr, nullptr, nullptr), SQLITE_OK);
        auto r = test::run_game({"--headless", "--frames", "30", "--data-dir", data.path().string()});
        EXPECT_EQ(r.exit_code, 0) << r.err;
        EXPECT_NE(r.err.find("cannot be read now"), std::string::npos) << r.err;
        // Ends the transaction with nothing changed, so whatever differs in the store afterwards
        // would be the game's doing.
        sqlite3_exec(raw, "ROLLBACK;", nullptr, nullptr, nullptr);
    }
    EXPECT_TRUE(damaged_files(data.path()).empty()) << "a locked store was taken for a damaged one";
    auto prefs = test::run_game({"--print-prefs", "--data-dir", data.path().string()});
    EXPECT_EQ(json::parse(prefs.out)["playingvalue"]["value"], 5) << prefs.out << prefs.err;
}

TEST(HardeningTest, SettingsThatNoParserShouldTakeEndWithOneLineAndStatus2) {
    test::TempDir data;
    struct Case {
        const char* name;
        std::string text;
        const char* error;
    };
    // The two fail differently: the first is well-formed but too deep, the second has a number
    // that follows JSON's grammar but overflows a double.
    const Case cases[] = {
        {"deep", "{\"links\":" + std::string(100000, '[') + std::string(100000, ']') + "}", "nested deeper than 256 levels"},
        {"huge", R"({"house_ads": {"close_button_delay": 1e999}})", "not valid JSON"},
    };
    for (const Case& c : cases) {
        const fs::path file = data.path() / (std::string(c.name) + ".json");
        write(file, c.text);
        // The data folder is a subfolder apart from the settings files, so the game's own files do
        // not mix with them.
        auto r = test::run_game({"--headless", "--frames", "1", "--settings", file.string(), "--data-dir",
                                 (data.path() / "game").string()});
        // Status 2 marks refused settings, as against the 1 of a second instance on a folder in
        // use.
        EXPECT_EQ(r.exit_code, 2) << c.name;
        ASSERT_EQ(test::split_lines(r.err).size(), 1u) << r.err;
        EXPECT_NE(r.err.find(file.string()), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(c.error), std::string::npos) << r.err;
    }
    // Chances are numbers from 0 to 1, so a fraction is a setting like any other.
    write(data.path() / "half.json", R"({"house_ads": {"primary": {"interstitial": {"fill_rate": 0.5}}}})");
    auto half = test::run_game({"--headless", "--frames", "1", "--settings", (data.path() / "half.json").string(),
                                "--data-dir", (data.path() / "game").string()});
    EXPECT_EQ(half.exit_code, 0) << half.err;
}

}  // namespace
}  // namespace lacq
