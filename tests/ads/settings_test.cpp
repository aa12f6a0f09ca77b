// The "house_ads" section of the settings: the shipped file holds exactly the defaults, overrides
// apply per network and format, and a bad key is one log line naming it.
#include <gtest/gtest.h>

#include <ostream>

#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "platform/ads/house_ads_settings.h"

namespace lacq::platform {
namespace {

using nlohmann::json;

// Returns the log lines from_json() wrote, and the parsed settings through out if it is given.
// Turning stderr off only keeps expected warnings out of the test output: the log still holds
// them, counted from first, which must be taken before the parse.
std::vector<std::string> warnings_of(const json& section, HouseAdsSettings* out = nullptr) {
    size_t first = Log::line_count();
    Log::set_stderr_enabled(false);
    HouseAdsSettings s = HouseAdsSettings::from_json(section);
    Log::set_stderr_enabled(true);
    if (out) *out = s;
    return Log::lines_since(first);
}

TEST(AdsSettingsTest, TheShippedFileHoldsTheDefaults) {
    std::ifstream in(std::string(LACQ_SOURCE_ASSETS) + "/settings.json");
    ASSERT_TRUE(in);
    json file = json::parse(in);
    ASSERT_TRUE(file.contains("house_ads"));
    HouseAdsSettings s;
    // No warnings here means the parser accepts each key and value in the file.
    EXPECT_TRUE(warnings_of(file["house_ads"], &s).empty());
    // Named rather than temporaries: g++ 12 at -O3 takes a temporary's strings in a comparison
    // for uninitialised.
    const HouseAdsSettings defaults;
    // A default changed in code must be changed in the shipped file as well, or this fails.
    EXPECT_TRUE(s == defaults) << "assets/settings.json and the defaults in code agree";
    EXPECT_TRUE(HouseAdsSettings::from_json(json()) == defaults) << "no section: the defaults";
}

TEST(AdsSettingsTest, AllThenEachFormatOverridesTheDefaults) {
    // The banner shows the layering: "all" gives it fill_rate 0 and load_time 1.5, then its own
    // entry raises fill_rate to 0.5 and leaves 1.5 alone. The adapters use both accepted forms, a
    // bare state and an object with a latency.
    json section = json::parse(R"({
        "close_button_delay": 3,
        "reward": {"type": "coins", "amount": 25},
        "primary": {"seed": 42, "all": {"fill_rate": 0, "load_time": 1.5, "refresh_interval": 0},
                    "banner": {"fill_rate": 0.5},
                    "adapters": {"B": "not_ready", "A": {"state": "ready", "latency_ms": 7}}},
        "secondary": {"all": {"show_failure_rate": 1}, "placements": {"video": "rewarded"}},
        "creatives": [{"game": "Only", "banner": "ads/banner2", "mrec": "ads/mrec2", "full": "ads/full2", "link": "x"}]
    })");
    HouseAdsSettings s;
    EXPECT_TRUE(warnings_of(section, &s).empty());
    EXPECT_EQ(s.presentation.close_button_delay, 3);
    // The extra parentheses keep the preprocessor from splitting the braces at their comma into
    // two macro arguments.
    EXPECT_EQ(s.presentation.reward, (Reward{"coins", 25}));
    EXPECT_EQ(s.primary.seed, 42u);
    EXPECT_EQ(s.primary.banner.fill_rate, 0.5);
    EXPECT_EQ(s.primary.banner.load_time, 1.5);
    EXPECT_EQ(s.primary.banner.refresh_interval, 0);
    EXPECT_EQ(s.primary.interstitial.fill_rate, 0);
    EXPECT_EQ(s.primary.interstitial.expires_after, 3600) << "\"all\" leaves what it does not name";
    ASSERT_EQ(s.primary.adapters.size(), 2u);
    // The section names B first, but nlohmann::json keeps an object's keys sorted, so A comes out
    // first.
    EXPECT_EQ(s.primary.adapters[0].first, "A");
    EXPECT_EQ(s.primary.adapters[0].second.state, AdapterState::Ready);
    EXPECT_EQ(s.primary.adapters[0].second.latency_ms, 7);
    EXPECT_EQ(s.primary.adapters[1].second.state, AdapterState::NotReady);
    EXPECT_EQ(s.secondary.rewarded.show_failure_rate, 1);
    EXPECT_EQ(s.secondary.format_of("video"), SecondaryFormat::Rewarded);
    EXPECT_EQ(s.secondary.format_of("Interstitial_Android"), SecondaryFormat::Interstitial) << "by its name";
    // A creatives list replaces the default one; nothing is added to it.
    ASSERT_EQ(s.creatives.size(), 1u);
    EXPECT_EQ(s.creatives[0].game, "Only");
}

TEST(AdsSettingsTest, APlacementOfAnUnknownFormatIsLeftOut) {
    HouseAdsSettings s;
    std::vector<std::string> lines =
        warnings_of(json::parse(R"({"secondary": {"placements": {"x": "banner", "y": "rewarded"}}})"), &s);
    // ASSERT rather than EXPECT, since lines[0] is read next and must exist.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("house_ads.secondary.placements.x"), std::string::npos) << lines[0];
    ASSERT_EQ(s.secondary.placements.size(), 1u) << "a placements object replaces the default list";
    EXPECT_EQ(s.secondary.placements[0].first, "y");
}

struct BadCase {
    // The contents of the section without the "house_ads" key itself, which the parser puts in
    // front of the path it logs.
    const char* json;
    // Searched for anywhere in the log line, so a case may give just the key's path or the reason
    // too.
    const char* warning;
};

// Named in test listings by the settings it tries, not its bytes.
void PrintTo(const BadCase& c, std::ostream* out) { *out << c.json; }

class AdsSettingsBadKeyTest : public ::testing::TestWithParam<BadCase> {};

TEST_P(AdsSettingsBadKeyTest, IsOneLineNamingItAndTheDefaultStays) {
    HouseAdsSettings s;
    std::vector<std::string> lines = warnings_of(json::parse(GetParam().json), &s);
    ASSERT_EQ(lines.size(), 1u) << (lines.empty() ? "" : lines[0]);
    EXPECT_NE(lines[0].find(GetParam().warning), std::string::npos) << lines[0];
    const HouseAdsSettings defaults;
    // Compares the whole object, so a bad key must neither take effect nor disturb another
    // setting.
    EXPECT_TRUE(s == defaults);
}

// Give each case one mistake only, as the test demands a single log line. A key can be good in one
// place and bad in another: expires_after belongs to a primary interstitial but is refused for a
// secondary one.
INSTANTIATE_TEST_SUITE_P(
    Cases, AdsSettingsBadKeyTest,
    ::testing::Values(BadCase{R"({"primary": {"banner": {"fill_rate": 2}}})", "house_ads.primary.banner.fill_rate should be a number from 0 to 1"},
                      BadCase{R"({"primary": {"banner": {"load_time": "fast"}}})", "house_ads.primary.banner.load_time"},
                      BadCase{R"({"primary": {"seed": -1}})", "house_ads.primary.seed"},
                      BadCase{R"({"primary": {"banner": {"fill": 1}}})", "house_ads.primary.banner.fill is not a setting"},
                      BadCase{R"({"secondary": {"interstitial": {"expires_after": 5}}})", "house_ads.secondary.interstitial.expires_after is not"},
                      BadCase{R"({"secondary": {"initialization_fails": "yes"}})", "house_ads.secondary.initialization_fails should be true or false"},
                      BadCase{R"({"creatives": []})", "house_ads.creatives should be a list"},
                      BadCase{R"({"views_sort_order": 1.5})", "house_ads.views_sort_order should be a whole number"},
                      BadCase{R"({"primary": []})", "house_ads.primary should be an object"},
                      BadCase{R"({"colour": "pink"})", "house_ads.colour is not a setting"}));

}  // namespace
}  // namespace lacq::platform
