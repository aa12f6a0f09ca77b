// The command line, and the built game run as a player's machine would run it.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <nlohmann/json.hpp>

#include "app/command_line.h"
#include "tests/support/process.h"
#include "tests/support/temp_dir.h"

namespace lacq::app {
namespace {

namespace fs = std::filesystem;
using test::run_game;

TEST(CommandLineTest, GoodAndBadArguments) {
    struct Case {
        std::vector<const char*> args;
        const char* error_part;  // null: parses
    };
    const Case cases[] = {
        {{"--headless", "--frames", "2", "--data-dir", "/tmp/x", "--platform", "ios", "--size", "1080x1920"}, nullptr},
        {{"--print-prefs"}, nullptr},
        {{"--frames"}, "--frames needs a value"},
        {{"--frames", "-3"}, "--frames needs a whole number"},
        {{"--frames", "2x"}, "--frames needs a whole number"},
        {{"--size", "540"}, "--size needs WIDTHxHEIGHT"},
        {{"--size", "0x960"}, "--size needs WIDTHxHEIGHT"},
        {{"--platform", "windows"}, "--platform must be android, ios or other, not 'windows'"},
        {{"--fast"}, "unknown option '--fast'"},
        {{"--drive", "--script", "s.json"}, "cannot be used together"},
    };
    for (const Case& c : cases) {
        // The parser takes a whole argv, so the program's name goes in front of the case's own
        // arguments.
        std::vector<const char*> argv{"lacqueria"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        ParseResult r = parse_command_line(static_cast<int>(argv.size()), argv.data());
        if (!c.error_part) {
            EXPECT_TRUE(r.options) << r.error;
        } else {
            EXPECT_FALSE(r.options) << c.args[0];
            // Only a part of the message is matched, so the wording around it may change without
            // touching the table.
            EXPECT_NE(r.error.find(c.error_part), std::string::npos) << r.error;
        }
    }
    // The table shows only that good arguments parse; this shows that their values reach the right
    // fields, with width before height.
    const char* argv[] = {"lacqueria", "--size", "1080x1920", "--platform", "other"};
    ParseResult r = parse_command_line(5, argv);
    ASSERT_TRUE(r.options);
    EXPECT_EQ(r.options->width, 1080);
    EXPECT_EQ(r.options->height, 1920);
    EXPECT_EQ(r.options->platform, RuntimePlatform::Other);
}

// --help explains every option the usage line names, and each of them parses.
TEST(CommandLineTest, HelpExplainsEveryOption) {
    std::string usage_line = usage(), text = help();
    int options = 0;
    for (size_t at = usage_line.find("[--"); at != std::string::npos; at = usage_line.find("[--", at + 1)) {
        // The name runs from just after the bracket to the next space or closing bracket: in
        // "[--frames N]" the bracket is at 0 and the space at 9, so 9 - 0 - 1 = 8 characters give
        // "--frames".
        std::string name = usage_line.substr(at + 1, usage_line.find_first_of(" ]", at) - at - 1);
        ++options;
        // The line break, the indent and the space after the name tie the match to the start of a
        // help line and to the whole name, so neither a mention in running text nor a longer
        // option with the same beginning counts.
        EXPECT_NE(text.find("\n  " + name + " "), std::string::npos) << name << " is not explained";
    }
    // Guards the loop itself, which would pass without checking anything if the usage format
    // changed. A new option in the usage line has to raise this number.
    EXPECT_EQ(options, 15);
    const char* argv[] = {"lacqueria", "--verbose", "--help"};
    ParseResult r = parse_command_line(3, argv);
    ASSERT_TRUE(r.options) << r.error;
    EXPECT_TRUE(r.options->verbose);
    EXPECT_TRUE(r.options->help);
}

TEST(GameProcessTest, BadOptionGivesOneUsageErrorAndStatusTwo) {
    auto r = run_game({"--frames", "many"});
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_NE(r.err.find("lacqueria: --frames needs a whole number"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("usage: lacqueria"), std::string::npos);
    // The message and the usage share a single line, so an error printed twice or a stray log line
    // fails here.
    EXPECT_EQ(test::split_lines(r.err).size(), 1u) << r.err;
}

// The SQLite header's file change counter moves with every committed write.
uint32_t change_counter(const std::string& db) {
    std::ifstream in(db, std::ios::binary);
    // Zeroed first, so a file that is missing or too short reads as 0 instead of as leftover
    // memory.
    unsigned char b[28] = {};
    in.read(reinterpret_cast<char*>(b), 28);
    // The counter is the four bytes from offset 24, highest first: 00 00 01 02 gives 258. The
    // upper bytes are widened to unsigned before the shift, since a byte promoted to int could be
    // shifted into the sign bit.
    return (uint32_t{b[24]} << 24) | (uint32_t{b[25]} << 16) | (uint32_t{b[26]} << 8) | b[27];
}

TEST(GameProcessTest, FirstRunWritesTheFirstRunKeysAndASecondRunRewritesNothing) {
    test::TempDir data;
    std::string dir = data.path().string();
    auto first = run_game({"--headless", "--frames", "2", "--data-dir", dir});
    ASSERT_EQ(first.exit_code, 0) << first.err;
    // Taken before the printing run, so the comparison at the end covers that run as well as the
    // second launch.
    uint32_t counter = change_counter(dir + "/prefs.db");

    auto printed = run_game({"--data-dir", dir, "--print-prefs"});
    ASSERT_EQ(printed.exit_code, 0) << printed.err;
    // The whole of standard output has to be one JSON document; a log line mixed into it would
    // make the parse throw.
    auto prefs = nlohmann::json::parse(printed.out);
    EXPECT_EQ(prefs["settingsDone166"], (nlohmann::json{{"type", "int"}, {"value", 24179}}));
    EXPECT_EQ(prefs["playingvalue"], (nlohmann::json{{"type", "int"}, {"value", 0}}));
    EXPECT_EQ(prefs["tutorial"], (nlohmann::json{{"type", "int"}, {"value", 0}}));
    EXPECT_EQ(prefs["sticker11"], (nlohmann::json{{"type", "int"}, {"value", 1}}));
    EXPECT_EQ(prefs.size(), 106u);
    EXPECT_TRUE(fs::exists(dir + "/log.txt"));

    auto second = run_game({"--headless", "--frames", "2", "--data-dir", dir});
    ASSERT_EQ(second.exit_code, 0) << second.err;
    EXPECT_EQ(change_counter(dir + "/prefs.db"), counter);
}

TEST(CommandLineTest, CacheFolderFollowsXdgCacheHome) {
    struct Case {
        const char* xdg_cache_home;  // null: unset
        const char* home;
        const char* expected;
    };
    const Case cases[] = {
        {"/srv/cache", "/home/ana", "/srv/cache/lacqueria"},
        {"", "/home/ana", "/home/ana/.cache/lacqueria"},
        {"relative/cache", "/home/ana", "/home/ana/.cache/lacqueria"},
        {nullptr, "/home/ana", "/home/ana/.cache/lacqueria"},
        {nullptr, nullptr, ""},  // nowhere to keep it: no cache
    };
    // Returns a copy, because the pointer from getenv may stop being valid once setenv or unsetenv
    // changes the variable.
    auto saved = [](const char* name) {
        const char* v = std::getenv(name);
        return v ? std::optional<std::string>(v) : std::nullopt;
    };
    // Keeps an empty variable apart from an unset one, as the cases need both.
    auto put = [](const char* name, const std::optional<std::string>& value) {
        if (value) setenv(name, value->c_str(), 1);
        else unsetenv(name);
    };
    const std::optional<std::string> old_cache = saved("XDG_CACHE_HOME"), old_home = saved("HOME");
    for (const Case& c : cases) {
        // The null check comes first because a std::string must not be built from a null pointer.
        put("XDG_CACHE_HOME", c.xdg_cache_home ? std::optional<std::string>(c.xdg_cache_home) : std::nullopt);
        put("HOME", c.home ? std::optional<std::string>(c.home) : std::nullopt);
        // An expectation rather than an assertion, so a failing case does not leave the test
        // before the environment is put back for the tests that follow in this process.
        EXPECT_EQ(default_cache_dir(), c.expected) << (c.xdg_cache_home ? c.xdg_cache_home : "(unset)");
    }
    put("XDG_CACHE_HOME", old_cache);
    put("HOME", old_home);
}

// The game keeps its compiled shaders in the cache folder; a second launch links them from
// there, so it writes none again (an entry written again is a new file: entries are written
// beside their place and renamed into it).
TEST(GameProcessTest, SecondLaunchTakesItsShadersFromTheCache) {
    const fs::path shaders = fs::path(test::game_cache_home()) / "lacqueria" / "shaders";
    // Each launch gets a new data folder, so the cache folder is all that carries over from the
    // first to the second.
    auto launch = [] {
        test::TempDir data;
        auto r = run_game({"--headless", "--frames", "2", "--data-dir", data.path().string()});
        EXPECT_EQ(r.exit_code, 0) << r.err;
    };
    auto written = [&] {
        // Maps each file name to its inode number. Comparing two such maps catches an added or
        // lost entry and also one replaced under the same name, whose inode would differ.
        std::map<std::string, ino_t> files;
        for (const std::string& name : test::listing(shaders)) {
            struct stat info{};
            EXPECT_EQ(::stat((shaders / name).c_str(), &info), 0) << name;
            files[name] = info.st_ino;
        }
        return files;
    };
    launch();
    const auto first = written();
    EXPECT_FALSE(first.empty()) << "no program kept in " << shaders;
    launch();
    EXPECT_EQ(written(), first);
}

TEST(GameProcessTest, GarbagePrefsFileIsKeptAsideAndTheRunGoesOn) {
    test::TempDir data;
    std::string dir = data.path().string();
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // game starts.
    std::ofstream(dir + "/prefs.db") << "this is not a database, it is a shopping list\n";
    auto r = run_game({"--headless", "--frames", "2", "--data-dir", dir});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    // The ad manager writes its informational lines at error level too; of the store's lines,
    // exactly one says what happened, naming the file.
    int error_lines = 0;
    for (auto& line : test::split_lines(r.err))
        if (line.rfind("ERROR: ", 0) == 0 && line.find("prefs") != std::string::npos) {
            ++error_lines;
            EXPECT_NE(line.find(dir + "/prefs.db"), std::string::npos) << line;
        }
    EXPECT_EQ(error_lines, 1) << r.err;
    int aside = 0;
    for (auto& entry : fs::directory_iterator(dir))
        if (entry.path().filename().string().rfind("prefs.db.damaged-", 0) == 0) {
            ++aside;
            // Read back in full to show that the damaged file was moved unchanged, not cut short
            // or overwritten.
            std::ifstream in(entry.path());
            std::string kept((std::istreambuf_iterator<char>(in)), {});
            EXPECT_EQ(kept, "this is not a database, it is a shopping list\n");
        }
    EXPECT_EQ(aside, 1);
    // The run must also have left a working store in the old place, filled with the first-run
    // keys.
    auto printed = run_game({"--data-dir", dir, "--print-prefs"});
    EXPECT_NE(printed.out.find("\"settingsDone166\""), std::string::npos);
}

}  // namespace
}  // namespace lacq::app
