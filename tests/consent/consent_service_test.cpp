// The consent service without a screen: where consent is required, the debug settings of a
// test device, damaged answer files, completions, and the settings section.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "platform/consent/consent_service.h"
#include "tests/render/gl_fixture.h"
#include "tests/support/temp_dir.h"

namespace lacq::platform {
namespace {

namespace fs = std::filesystem;

// Drives ConsentService in a World whose data path is a temporary folder, so an answer file can be
// planted beforehand and the folder listed afterwards. The constructor reads consent.json, so a
// test must write that file before it builds the service. Completions are queued rather than run
// inside the call, and stepping the world delivers them to a Calls object, which counts them and
// keeps the last result. An empty result means success; a filled one carries an error code. The
// settings test at the end needs no world and checks JSON parsing alone.
const std::string kThisDevice = "0123456789ABCDEF0123456789ABCDEF";
const std::string kOtherDevice = "FEDCBA9876543210FEDCBA9876543210";

// The recorded lambda holds a pointer to this object, so a Calls must stay in place and outlive
// the last possible delivery.
struct Calls {
    int count = 0;
    ConsentResult last;
    ConsentService::Completion record() {
        return [this](const ConsentResult& r) {
            ++count;
            last = r;
        };
    }
};

// The folder is declared before the world, so it exists when the constructor passes its path on
// and is destroyed after the world.
struct ConsentServiceTest : ::testing::Test {
    test::TempDir dir;
    World world;

    ConsentServiceTest() { world.application().set_persistent_data_path(dir.path().string()); }

    // Runs one update to its end and returns the status it leaves. The count must read 0 after the
    // call, 1 after the first step and still 1 after the second, so an early or repeated
    // completion fails here. The result's error is not checked.
    ConsentStatus status_after_update(ConsentService& service, const ConsentRequestParameters& request) {
        Calls update;
        service.request_consent_info_update(request, update.record());
        EXPECT_EQ(update.count, 0) << "never inside the call";
        world.step();
        EXPECT_EQ(update.count, 1);
        world.step();
        EXPECT_EQ(update.count, 1);
        return service.status();
    }
    void write(const std::string& name, const std::string& text) { std::ofstream(dir.file(name)) << text; }
    // Directory iteration has no fixed order, so the names are sorted before a test compares them
    // with a list.
    std::vector<std::string> files() {
        std::vector<std::string> out;
        for (auto& e : fs::directory_iterator(dir.path())) out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }
};

TEST_F(ConsentServiceTest, DebugGeographyAppliesOnlyOnAListedTestDevice) {
    struct Case {
        const char* geography;  // the settings'
        std::string device_id;
        DebugGeography debug;
        std::vector<std::string> test_devices;
        ConsentStatus expected;
    };
    // The debug geography wins only if the device's id is among the request's test devices. Row
    // three finds it second in the list, so EEA overrides "other" and gives Required; row four
    // differs only in lacking that id and stays NotRequired. In the last row the device is listed,
    // but Disabled leaves the settings' "eea" in force.
    const Case cases[] = {
        {"eea", "", DebugGeography::Disabled, {}, ConsentStatus::Required},
        {"other", "", DebugGeography::Disabled, {}, ConsentStatus::NotRequired},
        {"other", kThisDevice, DebugGeography::EEA, {kOtherDevice, kThisDevice}, ConsentStatus::Required},
        {"other", kThisDevice, DebugGeography::EEA, {kOtherDevice}, ConsentStatus::NotRequired},
        {"other", "", DebugGeography::EEA, {kThisDevice}, ConsentStatus::NotRequired},
        {"other", kThisDevice, DebugGeography::EEA, {}, ConsentStatus::NotRequired},
        {"eea", kThisDevice, DebugGeography::NotEEA, {kThisDevice}, ConsentStatus::NotRequired},
        {"eea", kThisDevice, DebugGeography::NotEEA, {kOtherDevice}, ConsentStatus::Required},
        {"eea", kThisDevice, DebugGeography::Disabled, {kThisDevice}, ConsentStatus::Required},
    };
    for (const Case& c : cases) {
        ConsentSettings settings;
        settings.geography = c.geography;
        settings.device_id = c.device_id;
        ConsentService service(world, settings);
        ConsentRequestParameters request;
        request.debug_settings.geography = c.debug;
        request.debug_settings.test_device_hashed_ids = c.test_devices;
        EXPECT_EQ(status_after_update(service, request), c.expected)
            << c.geography << " device '" << c.device_id << "' debug " << static_cast<int>(c.debug) << " among "
            << c.test_devices.size();
        // No row has a stored answer, so ads are allowed exactly where consent is not required.
        EXPECT_EQ(service.can_request_ads(), c.expected == ConsentStatus::NotRequired);
    }
}

TEST_F(ConsentServiceTest, ADamagedAnswerIsMovedAsideLoggedAndCountsAsNotYetKnown) {
    // The texts fail at different depths: some do not parse, one parses to an array, and others
    // are objects whose answer is missing, of the wrong type or an unknown word.
    const char* damaged[] = {"", "{\"answer\":", "[\"consent\"]", "{\"answer\":true}", "{\"answer\":\"maybe\"}",
                             "{\"time\":\"2025-01-01T00:00:00Z\"}", "\x89PNG\r\n"};
    for (const char* text : damaged) {
        // Clears the file moved aside in the previous pass, or the single-file check below would
        // fail. The folder itself goes too and must be recreated before writing.
        fs::remove_all(dir.path());
        fs::create_directories(dir.path());
        write("consent.json", text);
        // Marks the log's position before construction, so the search below sees only lines
        // written from here on.
        size_t first = Log::line_count();
        std::unique_ptr<ConsentService> service;
        {
            test::QuietLog quiet;
            service = std::make_unique<ConsentService>(world, ConsentSettings{});
        }
        EXPECT_EQ(service->status(), ConsentStatus::Unknown) << text;
        EXPECT_FALSE(service->can_request_ads()) << text;
        std::vector<std::string> left = files();
        ASSERT_EQ(left.size(), 1u) << text;
        // Searching backwards from position 0 can match only at the start, which makes this a
        // prefix test; the rest of the name is left open.
        EXPECT_EQ(left[0].rfind("consent.json.damaged-", 0), 0u) << left[0];
        std::string log;
        for (auto& line : Log::lines_since(first)) log += line + "\n";
        EXPECT_NE(log.find(dir.file("consent.json")), std::string::npos) << log;
        EXPECT_NE(log.find(dir.file(left[0])), std::string::npos) << log;
        EXPECT_EQ(status_after_update(*service, {}), ConsentStatus::Required);
    }
    // Two damaged files in the same second keep both.
    write("consent.json", "x");
    { test::QuietLog quiet; ConsentService again(world, ConsentSettings{}); }
    // The last pass of the loop left one moved file here, so this one makes 1 + 1 = 2. Reusing its
    // name would leave 1.
    EXPECT_EQ(files().size(), 2u);
}

TEST_F(ConsentServiceTest, AStoredAnswerIsReadBackWhateverElseTheFolderHolds) {
    write("consent.json", "{\"answer\":\"consent\",\"time\":\"2025-01-01T00:00:00Z\"}\n");
    ConsentService service(world, ConsentSettings{});
    // No update has been requested, so this status comes from the constructor's reading alone.
    EXPECT_EQ(service.status(), ConsentStatus::Obtained);
    EXPECT_TRUE(service.can_request_ads());
    EXPECT_EQ(files(), (std::vector<std::string>{"consent.json"}));
}

TEST_F(ConsentServiceTest, WithoutAUserInterfaceTheRequiredFormFailsOnce) {
    ConsentService service(world, ConsentSettings{});
    status_after_update(service, {});
    Calls dismissed;
    {
        test::QuietLog quiet;
        service.load_and_show_consent_form_if_required(dismissed.record());
    }
    // Even an immediate failure is reported on a later frame, never inside the call. Three frames
    // leave room for a wrongly repeated completion to show.
    EXPECT_EQ(dismissed.count, 0);
    world.run_frames(3);
    ASSERT_EQ(dismissed.count, 1);
    ASSERT_TRUE(dismissed.last.has_value());
    EXPECT_EQ(dismissed.last->code, ConsentErrorCode::FormUnavailable);
    EXPECT_FALSE(dismissed.last->message.empty());
    EXPECT_FALSE(service.is_form_showing());
}

TEST_F(ConsentServiceTest, NoFormIsNeededWhereConsentIsNotRequired) {
    ConsentSettings settings;
    settings.geography = "other";
    ConsentService service(world, settings);
    status_after_update(service, {});
    Calls dismissed;
    service.load_and_show_consent_form_if_required(dismissed.record());
    world.step();
    EXPECT_EQ(dismissed.count, 1);
    EXPECT_FALSE(dismissed.last.has_value());
}

TEST_F(ConsentServiceTest, AnUpdateStillQueuedWhenTheServiceGoesFailsOnce) {
    // Declared outside the service's block because the completion may run during or after the
    // service's destruction. The frames that follow prove the queued update does not complete it
    // again.
    Calls update;
    {
        ConsentService service(world, ConsentSettings{});
        service.request_consent_info_update({}, update.record());
    }
    world.run_frames(2);
    ASSERT_EQ(update.count, 1);
    ASSERT_TRUE(update.last.has_value());
    EXPECT_EQ(update.last->code, ConsentErrorCode::ServiceStopped);
}

TEST(ConsentSettingsTest, TheShippedDefaultsAreTheCodesDefaultsAndBadValuesKeepThem) {
    std::ifstream in(std::string(LACQ_SOURCE_ASSETS) + "/settings.json");
    ASSERT_TRUE(in) << "assets/settings.json";
    nlohmann::json doc = nlohmann::json::parse(in);
    ConsentSettings shipped = ConsentSettings::from_json(doc.at("consent"));
    ConsentSettings code;
    EXPECT_EQ(shipped.geography, code.geography);
    EXPECT_EQ(shipped.device_id, code.device_id);
    EXPECT_EQ(shipped.test_device_id, code.test_device_id);
    EXPECT_EQ(shipped.privacy_url, code.privacy_url);
    // Matches the four fields compared above. A new key in the shipped section needs a field, a
    // comparison and a new count here.
    EXPECT_EQ(doc.at("consent").size(), 4u) << "every key of the section is read";

    ConsentSettings read = ConsentSettings::from_json(
        {{"geography", "other"}, {"device_id", kThisDevice}, {"privacy_url", "https://x.example/p"}});
    EXPECT_EQ(read.geography, "other");
    EXPECT_FALSE(read.consent_required_here());
    EXPECT_EQ(read.device_id, kThisDevice);
    EXPECT_EQ(read.privacy_url, "https://x.example/p");

    test::QuietLog quiet;
    // Each bad value falls back on its own: an unknown geography becomes "eea", and a number given
    // as the device id leaves it empty.
    ConsentSettings bad = ConsentSettings::from_json({{"geography", "mars"}, {"device_id", 7}, {"test_device_id", "abc"}});
    EXPECT_EQ(bad.geography, "eea");
    EXPECT_TRUE(bad.device_id.empty());
    EXPECT_EQ(bad.test_device_id, code.test_device_id);
}

}  // namespace
}  // namespace lacq::platform
