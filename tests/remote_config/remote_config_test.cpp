// The remote configuration service against a real HTTP server on loopback: fetch, ETag and
// 304, the documents and answers that fail a fetch, state kept between launches, polling, and
// the same-thread fallback.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

#include <nlohmann/json.hpp>

#include "engine/core/world.h"
#include "platform/remote_config/config_value.h"
#include "platform/remote_config/remote_config.h"
#include "tests/remote_config/test_server.h"
#include "tests/support/temp_dir.h"

namespace lacq::platform {
namespace {

using test::LogCapture;
using test::step_until;

// Runs the remote configuration service against a loopback HTTP server and checks that a fetched
// document changes what is read only once it is activated. The fixture gives each test a temporary
// directory, a server, a world and an owner object. Fetches, activations and poll notifications
// arrive through callbacks, so the tests step the world until a callback has run or a status has
// changed. Services built from the same settings share one state file, which is how a second
// service in a test stands for the next launch. The later tests need neither server nor world:
// they check value texts, document parsing and the reading of settings.
struct RemoteConfigTest : ::testing::Test {
    test::TempDir dir;
    test::TestServer server;
    World world;
    ObjectId owner = world.create("Owner").id();

    // The 0.5 s total limit lies well below the 3 s that /slow takes by default, so that request
    // ends by time-out. The size limit keeps its default, which the oversized answers rely on.
    RemoteConfigSettings settings(const std::string& url) const {
        RemoteConfigSettings s;
        s.url = url;
        s.connect_timeout_seconds = 2;
        s.total_timeout_seconds = 0.5;
        s.state_path = dir.file("remote_config.json");
        return s;
    }

    // Fetches and waits for the completion; returns the task.
    Task fetch(RemoteConfig& rc) {
        // An empty optional means the callback has not run yet, which a default Task could not
        // express. The zero cache age makes the service ask the server even right after another
        // fetch; with a larger age it may answer from what it holds.
        std::optional<Task> done;
        rc.fetch_async(std::chrono::seconds(0), owner, [&](const Task& t) { done = t; });
        EXPECT_TRUE(step_until(world, [&] { return done.has_value(); })) << "no fetch completion";
        return done.value_or(Task());
    }
    bool activate(RemoteConfig& rc) {
        std::optional<bool> done;
        rc.activate_async(owner, [&](const Task&, bool activated) { done = activated; });
        EXPECT_TRUE(step_until(world, [&] { return done.has_value(); })) << "no activation completion";
        // False stands both for nothing new to activate and for a completion that never came; the
        // expectation above tells the two apart.
        return done.value_or(false);
    }
};

TEST_F(RemoteConfigTest, FetchedValuesAreReadOnlyAfterActivation) {
    // The values cover the conversions: 20.0 must read as "20" without a fraction, and 12345678901
    // is beyond the 32-bit limit of 2147483647, so it must not be narrowed.
    server.serve(R"({"show_banner_ad": false, "banner_ad_retry_delay": 0.1, "whole": 20.0, "big": 12345678901,
                     "name": "Lacqueria"})");
    RemoteConfig rc(world, settings(server.url()));
    // The default for banner_ad_retry_delay is an integer while the document holds 0.1, so a value
    // read through the default's type would lose its fraction.
    rc.set_defaults_async({{"show_banner_ad", true}, {"banner_ad_retry_delay", int32_t{20}}, {"only_default", 2.5}},
                          owner, nullptr);
    EXPECT_EQ(rc.info().last_fetch_status, LastFetchStatus::Pending);

    // The margin of a second lets the check on fetch_time hold even if that time is kept in whole
    // seconds.
    auto before = std::chrono::system_clock::now() - std::chrono::seconds(1);
    Task task = fetch(rc);
    EXPECT_TRUE(task.is_completed());
    EXPECT_FALSE(task.is_faulted()) << task.error();
    EXPECT_EQ(rc.info().last_fetch_status, LastFetchStatus::Success);
    EXPECT_GE(rc.info().fetch_time, before);
    EXPECT_EQ(rc.get_string("show_banner_ad"), "true") << "fetching alone changed what the game reads";

    EXPECT_TRUE(activate(rc));
    EXPECT_EQ(rc.get_string("show_banner_ad"), "false");
    EXPECT_EQ(rc.get_string("banner_ad_retry_delay"), "0.1");
    EXPECT_EQ(rc.get_double("banner_ad_retry_delay"), 0.1);
    EXPECT_EQ(rc.get_string("whole"), "20");
    EXPECT_EQ(rc.get_string("big"), "12345678901");
    // Text that is not a number reads as 0.0, the same result as for an absent key.
    EXPECT_EQ(rc.get_double("name"), 0.0);
    EXPECT_EQ(rc.get_string("only_default"), "2.5");
    EXPECT_EQ(rc.get_string("absent"), "");
    EXPECT_EQ(rc.get_double("absent"), 0.0);
    EXPECT_FALSE(activate(rc)) << "a second activation found something newer";
}

TEST_F(RemoteConfigTest, SecondFetchSendsTheETagAndA304KeepsTheValues) {
    server.serve(R"({"k": "one"})");
    RemoteConfig rc(world, settings(server.url()));
    ASSERT_FALSE(fetch(rc).is_faulted());
    ASSERT_TRUE(activate(rc));

    // Nothing was served in between, so the tag sent still matches and the server answers 304
    // without a body. That counts as a successful fetch.
    Task again = fetch(rc);
    EXPECT_FALSE(again.is_faulted()) << again.error();
    EXPECT_EQ(rc.info().last_fetch_status, LastFetchStatus::Success);
    // The server's version starts at 1 and serve() raised it to 2, hence the tag "v2". The first
    // request had no tag to send, which the server records as an empty string.
    EXPECT_EQ(server.if_none_match(), (std::vector<std::string>{"", "\"v2\""}));
    EXPECT_FALSE(activate(rc)) << "a 304 counted as a new document";
    EXPECT_EQ(rc.get_string("k"), "one");

    // The version is now 3, so the stored "v2" no longer matches and the whole document is sent.
    server.serve(R"({"k": "two"})");
    ASSERT_FALSE(fetch(rc).is_faulted());
    EXPECT_TRUE(activate(rc));
    EXPECT_EQ(rc.get_string("k"), "two");
}

TEST_F(RemoteConfigTest, RedirectToHttpIsFollowed) {
    server.serve(R"({"k": "redirected"})");
    RemoteConfig rc(world, settings(server.url("/to-config")));
    ASSERT_FALSE(fetch(rc).is_faulted());
    ASSERT_TRUE(activate(rc));
    EXPECT_EQ(rc.get_string("k"), "redirected");
}

// Each bad answer fails the fetch with one log line naming the reason; the values activated
// from an earlier good document stay, and nothing new can be activated.
TEST_F(RemoteConfigTest, BadAnswersFailTheFetchAndKeepTheEarlierValues) {
    struct Case {
        const char* path;
        // A part of the message, looked for in both the task's error and the log. "imed out"
        // leaves off its first letter so that it matches with either capitalisation.
        const char* reason;
    };
    const Case cases[] = {
        {"/error", "HTTP 500"},
        {"/slow", "imed out"},
        {"/malformed", "not valid JSON"},
        {"/array", "an array, not an object"},
        {"/nested", "the value of 'inner' is an object"},
        {"/big", "larger than 262144 bytes"},
        {"/big-chunked", "larger than 262144 bytes"},
        {"/to-file", "Protocol \"file\""},
        {"/missing", "HTTP 404"},
    };
    server.serve(R"({"k": "good"})");
    {
        // This service lives in its own scope, so it is gone before the loop begins. The services
        // in the loop never receive a good document themselves; they can read "good" only from the
        // state file this one leaves behind.
        RemoteConfig good(world, settings(server.url()));
        ASSERT_FALSE(fetch(good).is_faulted());
        ASSERT_TRUE(activate(good));
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        LogCapture log;
        RemoteConfig rc(world, settings(server.url(c.path)));
        auto started = std::chrono::steady_clock::now();
        Task task = fetch(rc);
        // Two seconds lies between the client's limit of 0.5 s and the server's delay of 3 s, so
        // passing shows that the client gave up and did not wait for the answer.
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2)) << "the time-out did not hold";
        EXPECT_TRUE(task.is_faulted());
        EXPECT_NE(task.error().find(c.reason), std::string::npos) << task.error();
        EXPECT_EQ(rc.info().last_fetch_status, LastFetchStatus::Failure);
        EXPECT_EQ(log.count_containing("remote config: fetch from"), 1) << log.all();
        EXPECT_EQ(log.count_containing(c.reason), 1) << log.all();
        EXPECT_FALSE(activate(rc));
        EXPECT_EQ(rc.get_string("k"), "good");
        // "padding" is the one key in the 1 MiB document, so an empty text shows that no part of
        // the oversized answer was taken in.
        EXPECT_EQ(rc.get_string("padding"), "");
    }
}

TEST_F(RemoteConfigTest, FirstUrlMustBeHttp) {
    // The file holds a valid document, so the fetch can fail only because of the URL's scheme and
    // not because of the content.
    std::ofstream(dir.file("local.json")) << R"({"k": "from a file"})";
    LogCapture log;
    RemoteConfig rc(world, settings("file://" + dir.file("local.json")));
    Task task = fetch(rc);
    EXPECT_TRUE(task.is_faulted());
    EXPECT_FALSE(activate(rc));
    EXPECT_EQ(rc.get_string("k"), "");
}

// An empty URL still completes the fetch, as faulted, but unlike a bad answer it writes no log
// line. The defaults stay readable.
TEST_F(RemoteConfigTest, NoUrlFailsQuietly) {
    LogCapture log;
    RemoteConfig rc(world, settings(""));
    rc.set_defaults_async({{"k", std::string("default")}}, owner, nullptr);
    Task task = fetch(rc);
    EXPECT_TRUE(task.is_faulted());
    EXPECT_EQ(rc.info().last_fetch_status, LastFetchStatus::Failure);
    EXPECT_EQ(rc.get_string("k"), "default");
    EXPECT_TRUE(log.lines().empty()) << log.all();
}

TEST_F(RemoteConfigTest, ValuesAndStatusSurviveARestart) {
    server.serve(R"({"k": "first", "n": 0.25})");
    {
        RemoteConfig rc(world, settings(server.url()));
        ASSERT_FALSE(fetch(rc).is_faulted());
        ASSERT_TRUE(activate(rc));
        // From here the service holds two documents, "first" active and "second" waiting for
        // activation, and the state file has to carry both.
        server.serve(R"({"k": "second", "n": 0.25})");
        ASSERT_FALSE(fetch(rc).is_faulted());  // fetched, not activated
    }
    // No temporary file may be left beside the state file once the service is gone.
    EXPECT_FALSE(std::filesystem::exists(dir.file("remote_config.json.tmp")));

    RemoteConfig offline(world, settings("http://127.0.0.1:1/config.json"));
    // This service has not fetched yet, so the status can only come from the state file.
    EXPECT_EQ(offline.info().last_fetch_status, LastFetchStatus::Success);
    EXPECT_EQ(offline.get_string("k"), "first");
    EXPECT_EQ(offline.get_double("n"), 0.25);
    LogCapture log;
    // The failed fetch must discard neither the active values nor the document still waiting from
    // the earlier launch.
    EXPECT_TRUE(fetch(offline).is_faulted());
    EXPECT_EQ(offline.get_string("k"), "first");
    EXPECT_TRUE(activate(offline)) << "the document fetched in the last launch was lost";
    EXPECT_EQ(offline.get_string("k"), "second");
}

TEST_F(RemoteConfigTest, DamagedStateFileIsMovedAsideAndTheServiceStartsEmpty) {
    // The JSON breaks off inside an array, as a half-written file would.
    std::ofstream(dir.file("remote_config.json")) << "{\"format\": 1, \"active\": [";
    LogCapture log;
    RemoteConfig rc(world, settings(""));
    EXPECT_EQ(rc.get_string("k"), "");
    EXPECT_EQ(log.count_containing("is damaged"), 1) << log.all();
    // Files are counted by prefix because the rest of the name is not fixed. Exactly one shows
    // that the damaged file was kept under a new name.
    int aside = 0;
    for (auto& entry : std::filesystem::directory_iterator(dir.path()))
        if (entry.path().filename().string().rfind("remote_config.json.damaged-", 0) == 0) ++aside;
    EXPECT_EQ(aside, 1);
}

TEST_F(RemoteConfigTest, CompletionForAnObjectThatIsGoneIsDropped) {
    server.serve(R"({"k": 1})");
    RemoteConfig rc(world, settings(server.url()));
    bool ran = false;
    rc.fetch_async(std::chrono::seconds(0), owner, [&](const Task&) { ran = true; });
    // The owner goes before the world has been stepped, so the completion finds its object gone
    // when it is due to be delivered.
    world.destroy_immediate(*world.get(owner));
    LogCapture log;
    // The callback must never run, so the wait has to watch the service's status instead.
    ASSERT_TRUE(step_until(world, [&] { return rc.info().last_fetch_status != LastFetchStatus::Pending; }));
    // One more step lets a completion that is delivered after the status change be handled before
    // the checks.
    world.step();
    EXPECT_FALSE(ran);
    EXPECT_EQ(log.count_containing("dropped 'remote config fetch'"), 1) << log.all();
}

TEST_F(RemoteConfigTest, ACachedFetchYoungerThanTheCacheAgeDoesNotAskTheServer) {
    server.serve(R"({"k": 1})");
    RemoteConfig rc(world, settings(server.url()));
    ASSERT_FALSE(fetch(rc).is_faulted());
    std::optional<Task> done;
    // The first fetch is only moments old, far below the hour allowed, so this one completes
    // without a fault while the server's count stays at 1.
    rc.fetch_async(std::chrono::hours(1), owner, [&](const Task& t) { done = t; });
    ASSERT_TRUE(step_until(world, [&] { return done.has_value(); }));
    EXPECT_FALSE(done->is_faulted());
    EXPECT_EQ(server.config_requests(), 1);
}

// --- polling --------------------------------------------------------------------------------

struct Notification {
    RemoteConfigError error;
    std::vector<std::string> keys;
    bool on_main_thread;
};

// The parameter becomes worker_thread, so the same polling rules are checked with and without a
// worker.
class PollingTest : public RemoteConfigTest, public ::testing::WithParamInterface<bool> {};

TEST_P(PollingTest, ChangesAreNotifiedOnTheMainThreadAndFailuresOncePerRun) {
    server.serve(R"({"a": 1, "b": "x", "c": true})");
    RemoteConfigSettings s = settings(server.url());
    s.poll_interval_seconds = 0.05;
    s.worker_thread = GetParam();
    RemoteConfig rc(world, s);
    ASSERT_FALSE(fetch(rc).is_faulted());
    ASSERT_TRUE(activate(rc));

    std::vector<Notification> seen;
    std::thread::id main = std::this_thread::get_id();
    // The subscription is held in a variable because polling goes on only while somebody listens;
    // resetting it at the end of the test is what stops the requests.
    auto subscription = rc.add_update_listener(owner, [&](RemoteConfig& sender, const ConfigUpdateEventArgs& args) {
        EXPECT_EQ(&sender, &rc);
        seen.push_back({args.error, args.updated_keys, std::this_thread::get_id() == main});
    });

    // Unchanged documents (304s) notify nothing.
    int requests = server.config_requests();
    ASSERT_TRUE(step_until(world, [&] { return server.config_requests() >= requests + 3; }));
    EXPECT_TRUE(seen.empty());

    server.serve(R"({"a": 2, "b": "x", "d": 0.5})");
    ASSERT_TRUE(step_until(world, [&] { return !seen.empty(); }));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].error, RemoteConfigError::None);
    // Compared with the active document, "a" changed from 1 to 2, "c" is gone and "d" is new,
    // while "b" is equal and left out. Removed keys therefore count as updated, and the keys are
    // expected in sorted order.
    EXPECT_EQ(seen[0].keys, (std::vector<std::string>{"a", "c", "d"}));
    EXPECT_TRUE(seen[0].on_main_thread);
    EXPECT_EQ(rc.get_string("a"), "1") << "a notification activated by itself";
    // A document that came by polling can be activated without a separate fetch.
    EXPECT_TRUE(activate(rc));
    EXPECT_EQ(rc.get_string("a"), "2");

    LogCapture log;
    server.fail_with(500);
    requests = server.config_requests();
    // Several polls have to fail here, since a single one could not show that repeated failures
    // are reported once.
    ASSERT_TRUE(step_until(world, [&] { return server.config_requests() >= requests + 4; }));
    world.step();
    ASSERT_EQ(seen.size(), 2u) << "one error per run of failed polls";
    EXPECT_EQ(seen[1].error, RemoteConfigError::ConfigUpdateStreamError);
    EXPECT_TRUE(seen[1].keys.empty());
    EXPECT_EQ(log.count_containing("update poll"), 1) << log.all();

    // serve() also sets the status back to 200, which ends the run of failures. The recovery
    // itself notifies nothing: the third entry is already the change of "a" from 2 to 3.
    server.serve(R"({"a": 3, "b": "x", "d": 0.5})");
    ASSERT_TRUE(step_until(world, [&] { return seen.size() == 3; }));
    EXPECT_EQ(seen[2].keys, (std::vector<std::string>{"a"}));

    subscription.reset();
    test::step_for(world, 0.1);  // a poll already under way may still arrive
    requests = server.config_requests();
    // This is six poll intervals of 0.05 s, enough for further requests to show if polling had
    // continued.
    test::step_for(world, 0.3);
    EXPECT_EQ(server.config_requests(), requests) << "polling went on with nobody listening";
}

// Runs the test for both values and names the runs after the thread that does the transfers.
INSTANTIATE_TEST_SUITE_P(WorkerAndMainThread, PollingTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "Worker" : "SameThread"; });

TEST_F(RemoteConfigTest, SameThreadFallbackFetches) {
    server.serve(R"({"k": "main thread"})");
    RemoteConfigSettings s = settings(server.url());
    s.worker_thread = false;
    RemoteConfig rc(world, s);
    ASSERT_FALSE(fetch(rc).is_faulted());
    ASSERT_TRUE(activate(rc));
    EXPECT_EQ(rc.get_string("k"), "main thread");
}

TEST_F(RemoteConfigTest, AMalformedPollIsAnInvalidMessage) {
    server.serve(R"({"a": 1})");
    RemoteConfigSettings s = settings(server.url());
    s.poll_interval_seconds = 0.05;
    RemoteConfig rc(world, s);
    std::vector<RemoteConfigError> errors;
    auto subscription = rc.add_update_listener(owner, [&](RemoteConfig&, const ConfigUpdateEventArgs& args) {
        errors.push_back(args.error);
    });
    LogCapture log;
    // The answer still has status 200 and a new tag, so the transfer succeeds and only the parsing
    // fails. That sets this error apart from ConfigUpdateStreamError, which an HTTP 500 gives.
    server.serve("{\"a\": ");
    ASSERT_TRUE(step_until(world, [&] {
        // The whole list is searched because a poll may have delivered the first, valid document
        // before the broken one was served.
        return std::find(errors.begin(), errors.end(), RemoteConfigError::ConfigUpdateMessageInvalid) != errors.end();
    }));
}

TEST_F(RemoteConfigTest, ShutdownDuringASlowTransferDoesNotWaitForIt) {
    // Set before the request starts, because the server's handler reads it on another thread. With
    // 5 s here and a client limit of 10 s, neither side ends the transfer within the second
    // allowed for shutdown.
    server.slow_seconds = 5;
    RemoteConfigSettings s = settings(server.url("/slow"));
    s.total_timeout_seconds = 10;
    auto rc = std::make_unique<RemoteConfig>(world, s);
    rc->fetch_async(std::chrono::seconds(0), owner, nullptr);
    // Gives the transfer time to get under way, so that the destructor meets a request in
    // progress.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    auto started = std::chrono::steady_clock::now();
    rc.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1));
    world.step();  // the queue holds nothing that touches the service
}

// --- values and settings --------------------------------------------------------------------

TEST(ConfigValueTest, TextForms) {
    // The int32_t casts in this test name the integer type explicitly, while 20.0 goes in as a
    // double and must still give "20".
    EXPECT_EQ(config_text(true), "true");
    EXPECT_EQ(config_text(false), "false");
    EXPECT_EQ(config_text(int32_t{20}), "20");
    EXPECT_EQ(config_text(int32_t{-3}), "-3");
    EXPECT_EQ(config_text(0.1), "0.1");
    EXPECT_EQ(config_text(20.0), "20");
    EXPECT_EQ(config_text(1e21), "1e+21");
    EXPECT_EQ(config_text(std::string("NAN")), "NAN");
}

TEST(ConfigValueTest, OnlyDecimalNumbersReadAsNumbers) {
    // The whole text must be a decimal number: "12abc", " 1" and "1 " give 0 rather than the part
    // that could be read. Names such as "inf", hexadecimal digits and a decimal comma are refused
    // too, and "1e999", too large for a double, gives 0 and not infinity.
    const std::pair<const char*, double> cases[] = {
        {"20", 20},     {"0.1", 0.1},  {"-5", -5},     {"+2.5", 2.5}, {"1e3", 1000}, {"2.E-1", 0.2}, {".5", 0.5},
        {"NAN", 0},     {"nan", 0},    {"inf", 0},     {"0x10", 0},   {"", 0},       {" 1", 0},      {"1 ", 0},
        {"12abc", 0},   {"true", 0},   {"1e", 0},      {"-", 0},      {".", 0},      {"1e999", 0},   {"1,5", 0},
    };
    for (auto& [text, value] : cases) EXPECT_EQ(config_double(text), value) << '"' << text << '"';
}

TEST(ConfigValueTest, DocumentsOfPlainValues) {
    ConfigValues values;
    std::string why;
    ASSERT_TRUE(parse_config_document(R"({"b": false, "i": -7, "f": 0.5, "s": "NAN", "e": ""})", &values, &why));
    // Values are held as texts whatever their JSON type, and a key with an empty text is still
    // present.
    EXPECT_EQ(values, (ConfigValues{{"b", "false"}, {"i", "-7"}, {"f", "0.5"}, {"s", "NAN"}, {"e", ""}}));
    // Valid JSON is not enough: the top level must be an object, its values may be neither null
    // nor arrays, and nothing may follow the closing brace.
    for (const char* bad : {"", "null", "3", "\"text\"", "[]", R"({"k": null})", R"({"k": [1]})", "{\"k\": 1} x"}) {
        EXPECT_FALSE(parse_config_document(bad, &values, &why)) << bad;
        EXPECT_FALSE(why.empty());
    }
}

TEST(RemoteConfigSettingsTest, FromTheSettingsSection) {
    auto section = nlohmann::json::parse(R"({"url": "https://example.org/c.json", "poll_interval_seconds": 30,
        "connect_timeout_seconds": 2, "total_timeout_seconds": 4.5, "max_bytes": 1000, "state_file": "rc.json",
        "worker_thread": false})");
    RemoteConfigSettings s = RemoteConfigSettings::from_settings(section, "/data");
    EXPECT_EQ(s.url, "https://example.org/c.json");
    EXPECT_EQ(s.poll_interval_seconds, 30);
    EXPECT_EQ(s.connect_timeout_seconds, 2);
    EXPECT_EQ(s.total_timeout_seconds, 4.5);
    EXPECT_EQ(s.max_bytes, 1000u);
    // The state file's name is joined to the directory passed as the second argument.
    EXPECT_EQ(s.state_path, "/data/rc.json");
    EXPECT_FALSE(s.worker_thread);
}

TEST(RemoteConfigSettingsTest, WrongTypesKeepTheDefaultsWithALineEach) {
    LogCapture log;
    auto section = nlohmann::json::parse(R"({"url": 3, "poll_interval_seconds": -1, "max_bytes": "big", "colour": 1})");
    RemoteConfigSettings s = RemoteConfigSettings::from_settings(section, "/data");
    RemoteConfigSettings d;
    EXPECT_EQ(s.url, d.url);
    EXPECT_EQ(s.poll_interval_seconds, d.poll_interval_seconds);
    EXPECT_EQ(s.max_bytes, d.max_bytes);
    EXPECT_EQ(s.state_path, "/data/remote_config.json");
    // The four lines are for the number given as url, the negative interval, the text given as
    // max_bytes and the unknown key "colour".
    EXPECT_EQ(log.count_containing("settings: 'remote_config."), 4) << log.all();
}

// assets/settings.json carries the section with the same values as the struct's defaults.
TEST(RemoteConfigSettingsTest, TheShippedSectionMatchesTheDefaults) {
    std::ifstream in(std::string(LACQ_SOURCE_ASSETS) + "/settings.json");
    ASSERT_TRUE(in) << "assets/settings.json";
    nlohmann::json all = nlohmann::json::parse(in);
    ASSERT_TRUE(all.contains("remote_config"));
    LogCapture log;
    RemoteConfigSettings s = RemoteConfigSettings::from_settings(all["remote_config"], "/data");
    RemoteConfigSettings d;
    EXPECT_EQ(s.url, d.url);
    EXPECT_EQ(s.poll_interval_seconds, d.poll_interval_seconds);
    EXPECT_EQ(s.connect_timeout_seconds, d.connect_timeout_seconds);
    EXPECT_EQ(s.total_timeout_seconds, d.total_timeout_seconds);
    EXPECT_EQ(s.max_bytes, d.max_bytes);
    EXPECT_EQ(s.worker_thread, d.worker_thread);
    EXPECT_EQ(s.state_path, "/data/remote_config.json");
    // An empty log shows that the shipped section has no unknown key and no value of a wrong type.
    // Comparing values alone would miss both, since a rejected value falls back to the default.
    EXPECT_TRUE(log.lines().empty()) << log.all();
}

}  // namespace
}  // namespace lacq::platform
