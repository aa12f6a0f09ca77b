// The analytics service on real files: the dependency check, events as JSON lines with their
// names checked, rotation of the event file, and the settings section.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "platform/analytics/analytics_service.h"
#include "tests/support/temp_dir.h"

namespace lacq::platform {
namespace {

namespace fs = std::filesystem;

// A missing file gives an empty list, not an error, so callers compare the number or the content
// of the lines.
std::vector<nlohmann::json> read_lines(const std::string& path) {
    std::vector<nlohmann::json> out;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) out.push_back(nlohmann::json::parse(line));  // throws on a torn line
    return out;
}

// Joins the lines logged since the mark into one text, so a test can search it and print it whole
// when a check fails.
std::string log_since(size_t first) {
    std::string all;
    for (const std::string& line : Log::lines_since(first)) all += line + "\n";
    return all;
}

// The order of the members matters. They are destroyed from last to first, so the service goes
// before the world it was built on, and the folder with the event file goes last.
struct AnalyticsTest : ::testing::Test {
    test::TempDir dir;
    std::unique_ptr<World> world = std::make_unique<World>();
    std::unique_ptr<AnalyticsService> service;

    // Can be called again within a test to stand for a later launch: the old service is destroyed
    // before the new one is built on the same files. The folder is optional because an empty
    // string is a case of its own, no data folder, while nullopt means the test's own folder.
    void make(AnalyticsSettings settings = {}, std::optional<std::string> folder = std::nullopt) {
        service.reset();
        world->application().set_persistent_data_path(folder ? *folder : dir.path().string());
        service = std::make_unique<AnalyticsService>(*world, settings);
    }
    // Starts the check and steps frames until its answer arrives (the worker is a real thread).
    DependencyStatus check() {
        std::optional<DependencyStatus> answer;
        bool on_main_thread = false;
        auto main = std::this_thread::get_id();
        service->check_and_fix_dependencies([&](DependencyStatus s) {
            answer = s;
            on_main_thread = std::this_thread::get_id() == main;
        });
        // The answer is delivered by a later frame, so nothing may be set yet, however quickly the
        // worker finishes.
        EXPECT_FALSE(answer.has_value()) << "never inside the call";
        // The sleep gives the worker real time between frames. 2000 rounds of at least 1 ms allow
        // it about two seconds or more.
        for (int i = 0; i < 2000 && !answer; ++i) {
            world->step();
            if (!answer) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_TRUE(answer.has_value()) << "no answer within 2000 frames";
        EXPECT_TRUE(on_main_thread);
        // No case expects UnavailableOther, so a check that never answers also fails the caller's
        // comparison.
        return answer.value_or(DependencyStatus::UnavailableOther);
    }
    // This path is in the test's own folder even when make was given another one.
    std::string events_file() { return dir.file("analytics.jsonl"); }
};

TEST_F(AnalyticsTest, TheCheckFindsTheEventFileOrNamesWhyNot) {
    struct Case {
        const char* what;
        // Prepares one case before the service exists: it may change the disk, the settings or the
        // folder.
        std::function<void(AnalyticsTest&, AnalyticsSettings&, std::optional<std::string>&)> arrange;
        DependencyStatus expected;
    };
    const Case cases[] = {
        {"a data folder", [](AnalyticsTest&, AnalyticsSettings&, std::optional<std::string>&) {},
         DependencyStatus::Available},
        {"switched off", [](AnalyticsTest&, AnalyticsSettings& s, std::optional<std::string>&) { s.enabled = false; },
         DependencyStatus::UnavailableDisabled},
        {"no data folder", [](AnalyticsTest&, AnalyticsSettings&, std::optional<std::string>& f) { f = ""; },
         DependencyStatus::UnavailableMissing},
        {"a data folder that is not there",
         [](AnalyticsTest& t, AnalyticsSettings&, std::optional<std::string>& f) { f = t.dir.file("gone"); },
         DependencyStatus::UnavailableMissing},
        {"a folder where the event file goes",
         [](AnalyticsTest& t, AnalyticsSettings&, std::optional<std::string>&) { fs::create_directory(t.events_file()); },
         DependencyStatus::UnavailableInvalid},
    };
    for (const Case& c : cases) {
        // Clears what the case before left at this path. It has to be remove_all, because a case
        // may put a directory there.
        fs::remove_all(events_file());
        AnalyticsSettings settings;
        std::optional<std::string> folder;
        c.arrange(*this, settings, folder);
        make(settings, folder);
        DependencyStatus status = check();
        EXPECT_EQ(status, c.expected) << c.what << ": " << dependency_status_name(status);
        EXPECT_EQ(service->is_available(), c.expected == DependencyStatus::Available) << c.what;
        EXPECT_EQ(service->default_app() != nullptr, c.expected == DependencyStatus::Available) << c.what;
    }
    // None of the cases brings this status about, so its name is checked directly.
    EXPECT_STREQ(dependency_status_name(DependencyStatus::UnavailablePermission), "UnavailablePermission");

    // Calls made while a check runs share its answer, each once.
    make();
    int first = 0, second = 0;
    // The last case left a directory where the event file goes, so the status is ignored here and
    // only the calls are counted.
    service->check_and_fix_dependencies([&](DependencyStatus) { ++first; });
    service->check_and_fix_dependencies([&](DependencyStatus) { ++second; });
    for (int i = 0; i < 2000 && first == 0; ++i) {
        world->step();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The loop stops at the first callback. Three more frames let the second arrive, and would
    // also show a callback that is called twice.
    world->run_frames(3);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
}

TEST_F(AnalyticsTest, NamesAreCheckedAsAnalyticsServicesCheckThem) {
    // The longest name accepted: 40 characters pass and the 41 of the next case do not.
    const std::string forty(40, 'a');
    // The name is a std::string so that it can hold a zero byte. As a plain C string the last case
    // would end at "nul", which is a valid name.
    struct Case {
        std::string name;
        bool accepted;
    };
    const Case cases[] = {
        {"user_clicked_ad", true},
        {"a", true},
        {"Level2_Start", true},
        {"z_9_", true},
        {forty, true},
        {forty + "a", false},
        {"", false},
        {"9lives", false},
        {"_private", false},
        {"two words", false},
        {"dash-name", false},
        {"dot.name", false},
        {"caf\xc3\xa9", false},
        {std::string("nul\0byte", 8), false},
    };
    make();
    ASSERT_EQ(check(), DependencyStatus::Available);
    std::vector<std::string> expected;
    size_t first = Log::line_count();
    for (const Case& c : cases) {
        service->log_event(c.name);
        if (c.accepted) expected.push_back(c.name);
    }
    // Parameter names follow the same rule; an event with a bad one is dropped whole.
    service->log_event("with_parameter", "ok_name", "v");
    service->log_event("bad_parameter", "1st", "v");
    expected.push_back("with_parameter");

    std::vector<std::string> written;
    for (const auto& line : read_lines(events_file())) written.push_back(line.at("name"));
    // Comparing whole lists shows that no refused name got in and that the accepted ones kept
    // their order.
    EXPECT_EQ(written, expected);
    std::string log = log_since(first);
    for (const Case& c : cases) {
        // The name with a zero byte is checked only against the file, not against the log text.
        if (!c.accepted && c.name.find('\0') == std::string::npos) {
            EXPECT_NE(log.find("event '" + c.name + "' dropped"), std::string::npos) << "[" << c.name << "]\n" << log;
        }
    }
    EXPECT_NE(log.find("event 'bad_parameter' dropped: its parameter name '1st'"), std::string::npos) << log;
}

TEST_F(AnalyticsTest, AnEventIsOneJsonLineWithTimeNameAndParameter) {
    make();
    service->log_event("too_early");  // before the check: dropped
    ASSERT_EQ(check(), DependencyStatus::Available);
    service->log_event("level_start", "level", "3");
    service->log_event("user_clicked_ad");
    // The byte ff never occurs in valid UTF-8. The space after it is needed, since the compiler
    // would read a following hex digit as part of the escape.
    service->log_event("odd_value", "text", "quote \" newline \n bad byte \xff end");

    std::vector<nlohmann::json> lines = read_lines(events_file());
    // Three lines for four calls: the event logged before the check was dropped, not held back and
    // written later.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].at("name"), "level_start");
    EXPECT_EQ(lines[0].at("parameter"), (nlohmann::json{{"name", "level"}, {"value", "3"}}));
    EXPECT_EQ(lines[1].at("name"), "user_clicked_ad");
    EXPECT_FALSE(lines[1].contains("parameter"));
    // The quote and the line breaks survive being written on one line, while the bad byte comes
    // back as the replacement character U+FFFD, which is ef bf bd in UTF-8.
    EXPECT_EQ(lines[2].at("parameter").at("value"), "quote \" newline \n bad byte \xef\xbf\xbd end");
    for (const auto& line : lines) {
        std::string time = line.at("time");
        // 10 characters of date, the T, 12 of time with milliseconds and the Z make 24, so the T
        // is at index 10.
        ASSERT_EQ(time.size(), 24u) << time;  // 2025-06-01T10:00:00.250Z
        EXPECT_EQ(time[10], 'T');
        EXPECT_EQ(time.back(), 'Z');
    }
}

TEST_F(AnalyticsTest, TheEventFileIsRotatedAtOneMebibyteWithoutTearingALine) {
    AnalyticsSettings settings;
    ASSERT_EQ(settings.max_file_bytes, 1024 * 1024);
    make(settings);
    ASSERT_EQ(check(), DependencyStatus::Available);
    const std::string value(200, 'x');
    int logged = 0;
    // Every line is longer than 200 bytes, so 1048576 bytes are full after at most about 5200
    // events. The limit of 100000 only ends the loop if no rotation ever happens.
    while (!fs::exists(events_file() + ".1")) {
        // The running number in front of the filler identifies each event, so the order can be
        // checked across the two files.
        service->log_event("filler", "n", std::to_string(logged) + value);
        ASSERT_LT(++logged, 100000);
    }
    for (int i = 0; i < 10; ++i, ++logged) service->log_event("filler", "n", std::to_string(logged) + value);

    auto rotated = read_lines(events_file() + ".1"), current = read_lines(events_file());
    EXPECT_LE(fs::file_size(events_file() + ".1"), 1024u * 1024u);
    // A line is a little under 300 bytes, so a file that stopped only because the next line did
    // not fit ends within 300 bytes of the limit.
    EXPECT_GT(fs::file_size(events_file() + ".1"), 1024u * 1024u - 300u) << "filled up to the limit";
    // Nothing was lost or written twice at the change of files.
    ASSERT_EQ(rotated.size() + current.size(), static_cast<size_t>(logged));
    // The event that no longer fitted opens the new file, and the ten logged after the loop follow
    // it.
    EXPECT_EQ(current.size(), 11u);
    // Numbers start at 0, so if the rotated file holds k events, numbered 0 to k - 1, the current
    // file has to begin with number k.
    EXPECT_EQ(current.front().at("parameter").at("value"), std::to_string(rotated.size()) + value) << "in order";

    // A later launch appends to the current file, and the oldest rotated files go.
    settings.max_file_bytes = 4096;
    // Two rotated files means .1 and .2 are kept and there is never a .3.
    settings.rotated_files = 2;
    make(settings);
    ASSERT_EQ(check(), DependencyStatus::Available);
    // 100 lines of more than 200 bytes are over 20000 bytes, at least four rotations at 4096 bytes
    // a file. Two are enough to push the mebibyte file from .1 to .2 and then out.
    for (int i = 0; i < 100; ++i) service->log_event("filler", "n", value);
    ASSERT_TRUE(fs::exists(events_file() + ".2"));
    EXPECT_LE(fs::file_size(events_file() + ".2"), 4096u) << "the mebibyte file is gone";
    EXPECT_FALSE(fs::exists(events_file() + ".3"));
    EXPECT_LE(fs::file_size(events_file()), 4096u);
}

TEST(AnalyticsSettingsTest, TheShippedDefaultsAreTheCodesDefaultsAndBadValuesKeepThem) {
    std::ifstream in(std::string(LACQ_SOURCE_ASSETS) + "/settings.json");
    ASSERT_TRUE(in) << "assets/settings.json";
    nlohmann::json section = nlohmann::json::parse(in).at("analytics");
    AnalyticsSettings shipped = AnalyticsSettings::from_json(section), code;
    EXPECT_EQ(shipped.enabled, code.enabled);
    EXPECT_EQ(shipped.max_file_bytes, code.max_file_bytes);
    EXPECT_EQ(shipped.rotated_files, code.rotated_files);
    // Together with the three comparisons above, this fails when a key is added to the shipped
    // section without being checked here.
    EXPECT_EQ(section.size(), 3u) << "every key of the section is read";

    Log::set_stderr_enabled(false);
    // A wrong type, a number that is too small and a fraction: each value falls back to its
    // default. The switch for stderr is static, so it is turned on again for the tests that
    // follow.
    AnalyticsSettings bad =
        AnalyticsSettings::from_json({{"enabled", "yes"}, {"max_file_bytes", 10}, {"rotated_files", 2.5}});
    Log::set_stderr_enabled(true);
    EXPECT_TRUE(bad.enabled);
    EXPECT_EQ(bad.max_file_bytes, code.max_file_bytes);
    EXPECT_EQ(bad.rotated_files, code.rotated_files);
    // Valid values that differ from the defaults show that the section is really read. 8192 is
    // taken where 10 was refused.
    AnalyticsSettings good = AnalyticsSettings::from_json({{"enabled", false}, {"max_file_bytes", 8192}, {"rotated_files", 1}});
    EXPECT_FALSE(good.enabled);
    EXPECT_EQ(good.max_file_bytes, 8192);
    EXPECT_EQ(good.rotated_files, 1);
}

}  // namespace
}  // namespace lacq::platform
