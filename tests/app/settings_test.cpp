// The settings: assets/settings.json as defaults and schema, a --settings file merged over it,
// and a bad file refused with one line naming the file and the key.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "app/host.h"
#include "engine/core/settings.h"
#include "tests/support/process.h"
#include "tests/support/temp_dir.h"

namespace lacq::app {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The unnamed stream closes at the end of its statement, so the text is on disk before the path
// reaches a reader. A second call with the same name replaces the file, which lets the loop over
// bad cases reuse settings.json.
std::string write(const test::TempDir& dir, const std::string& name, const std::string& text) {
    std::string path = dir.file(name);
    std::ofstream(path) << text;
    return path;
}

TEST(SettingsProcessTest, BadSettingsFileGivesOneErrorNamingFileAndKeyAndStatusTwo) {
    struct Case {
        const char* what;
        const char* text;  // null: no such file
        const char* error;  // after "lacqueria: FILE: "
    };
    const Case cases[] = {
        {"does not parse", "{\n  \"links\": {\n    \"select_store\": 1,\n  }\n}\n", "not valid JSON at line 4, column 3"},
        {"not an object", "[1, 2]", "the settings must be a JSON object, not [1,2]"},
        {"unknown area", R"({"sound": {"volume": 1}})", "unknown key 'sound'"},
        {"unknown key", R"({"links": {"privacy_polcy": "https://x.example"}})", "unknown key 'links.privacy_polcy'"},
        {"key of a section still empty", R"({"consent": {"required": true}})", "unknown key 'consent.required'"},
        {"wrong type", R"({"links": {"select_store": "3"}})", "'links.select_store' must be an integer, not \"3\""},
        {"fraction for an integer", R"({"links": {"select_store": 1.5}})", "'links.select_store' must be an integer, not 1.5"},
        {"area of the wrong type", R"({"ads": true})", "'ads' must be an object, not true"},
        {"nested wrong type", R"({"ads": {"primary": {"banner_id": 7}}})", "'ads.primary.banner_id' must be a string, not 7"},
        {"list entry of the wrong type", R"({"links": {"privacy_pages": ["https://a.example", null]}})",
         "'links.privacy_pages[1]' must be a string, not null"},
        {"list for a text", R"({"links": {"privacy_policy": ["https://a.example"]}})",
         "'links.privacy_policy' must be a string, not [\"https://a.example\"]"},
    };
    test::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string file = write(dir, "settings.json", c.text);
        // The test itself does not create this folder, so finding it after a run means the game
        // made it.
        std::string data = dir.file("data");
        auto r = test::run_game({"--headless", "--frames", "1", "--data-dir", data, "--settings", file});
        EXPECT_EQ(r.exit_code, 2);
        // The whole of stderr is compared, final newline included, so a second line of output
        // fails the case as surely as a wrong message.
        EXPECT_EQ(r.err, "lacqueria: " + file + ": " + c.error + "\n");
        EXPECT_FALSE(fs::exists(data)) << "refused before the data folder or the log was touched";
    }
    // A file that cannot be opened gets a message of another shape: the path stands quoted inside
    // the sentence, not as a prefix, and the system's error text follows.
    std::string missing = dir.file("nowhere.json");
    auto r = test::run_game({"--headless", "--frames", "1", "--data-dir", dir.file("data"), "--settings", missing});
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_EQ(r.err, "lacqueria: cannot open the settings file '" + missing + "': No such file or directory\n");
}

TEST(SettingsProcessTest, GoodSettingsFileRuns) {
    test::TempDir dir;
    // An empty object for a known area is accepted: it names no key, so there is nothing in it to
    // refuse.
    std::string file = write(dir, "settings.json", R"({"links": {"select_store": 4}, "ads": {"secondary": {}}})");
    auto r = test::run_game({"--headless", "--frames", "2", "--data-dir", dir.file("data"), "--settings", file});
    EXPECT_EQ(r.exit_code, 0) << r.err;
}

TEST(SettingsTest, FileMergesOverTheShippedDefaults) {
    test::TempDir dir;
    HostOptions options;
    options.settings_file = write(dir, "settings.json", R"({
        "links": {"select_store": 2, "more_games_pages": ["https://a.example", "https://b.example"]},
        "ads": {"primary": {"banner_id": "banner-7"}}
    })");
    Settings::Loaded loaded = Host::read_settings(options);
    ASSERT_TRUE(loaded) << loaded.error;
    const Settings& s = *loaded.settings;
    // This has to be a copy: the result it is taken from is a temporary that is gone after this
    // statement, whereas `s` can refer into `loaded`, which lives to the end of the test.
    const Settings defaults = *Host::read_settings(HostOptions{}).settings;

    EXPECT_EQ(s.integer("links.select_store"), 2);
    // Two strings in braces make a JSON array. The extra parentheses keep the macro from splitting
    // its arguments at the comma inside the braces.
    EXPECT_EQ(s.json("links.more_games_pages"), (json{"https://a.example", "https://b.example"})) << "a list is replaced whole";
    EXPECT_EQ(s.string("ads.primary.banner_id"), "banner-7");
    // Everything the file does not name keeps its default, next to the keys it does.
    EXPECT_EQ(s.string("ads.primary.mrec_id"), defaults.string("ads.primary.mrec_id"));
    EXPECT_EQ(s.json("links.privacy_pages"), defaults.json("links.privacy_pages"));
    EXPECT_EQ(s.json("links.privacy_pages").size(), 11u) << "one privacy page per publisher account";
    EXPECT_EQ(s.document()["ads"]["secondary"], defaults.document()["ads"]["secondary"]);
    // Equal counts at the top level show that the merge neither dropped an area the file leaves
    // out nor added one.
    EXPECT_EQ(s.document().size(), defaults.document().size());
}

TEST(SettingsTest, IntegerStandsForAFloatAndAFaultChangesNothing) {
    // A small set of defaults of its own, so the test does not depend on the shipped file: retry
    // is a float, tries an integer and ids a list of strings.
    Settings s(json::parse(R"({"ads": {"retry": 2.5, "tries": 3, "ids": ["a"]}, "gallery": {}})"));
    EXPECT_EQ(s.merge(json::parse(R"({"ads": {"retry": 4}})")), "");
    EXPECT_TRUE(s.document()["ads"]["retry"].is_number_float()) << "the default's type is kept";
    EXPECT_EQ(s.number("ads.retry"), 4.0);
    EXPECT_EQ(s.number("ads.tries"), 3.0) << "an integer reads as a number too";

    // The 5 for tries would be valid alone, but the bad list entry beside it makes merge refuse
    // the document as a whole, so tries still reads 3 below.
    EXPECT_EQ(s.merge(json::parse(R"({"ads": {"tries": 5, "ids": [{"id": "b"}]}})")),
              "'ads.ids[0]' must be a string, not {\"id\":\"b\"}");
    EXPECT_EQ(s.integer("ads.tries"), 3) << "a refused file changes no key";
}

// docs/settings.md lists every key of the defaults with its default value.
TEST(SettingsTest, DocsListEveryKeyWithItsDefault) {
    std::ifstream in(std::string(LACQ_SOURCE_ASSETS) + "/../docs/settings.md");
    ASSERT_TRUE(in) << "docs/settings.md";
    std::stringstream docs;
    docs << in.rdbuf();
    std::ifstream defaults_file(std::string(LACQ_SOURCE_ASSETS) + "/settings.json");
    json defaults = json::parse(defaults_file);
    // A std::function, because the lambda calls itself by name. A failed ASSERT returns only from
    // the current call, so the walk goes on to the remaining keys and one run reports each missing
    // row.
    std::function<void(const json&, const std::string&)> check = [&](const json& value, const std::string& key) {
        // Only objects with members are descended into, joining names with dots as in
        // links.select_store. An empty object counts as a value and needs a row of its own showing
        // {}.
        if (value.is_object() && !value.empty()) {
            for (auto& [name, child] : value.items()) check(child, key.empty() ? name : key + "." + name);
            return;
        }
        std::string text = docs.str();
        // The backticks and bars are part of the search, so a key that is merely the beginning of
        // a longer one does not match that row.
        size_t at = text.find("| `" + key + "` |");
        ASSERT_NE(at, std::string::npos) << key << " has no row in docs/settings.md";
        std::string row = text.substr(at, text.find('\n', at) - at);
        // Entries of a filled list may stand anywhere in the document, so the whole text is
        // searched. An empty list falls to the other branch and must show [] in its row.
        if (value.is_array() && !value.empty()) {
            // A table's entries are listed under the table of keys.
            for (const json& item : value)
                EXPECT_NE(text.find(item.dump()), std::string::npos) << key << ": " << item.dump();
        } else {
            // The default must appear in the key's own row, written as JSON: a text default keeps
            // its double quotes inside the backticks.
            EXPECT_NE(row.find("`" + value.dump() + "`"), std::string::npos) << key << " = " << value.dump() << " in " << row;
        }
    };
    check(defaults, "");
}

}  // namespace
}  // namespace lacq::app
