// The player's privacy choice: the consent form again over a running game, answered with a tap
// as a player answers it. Withdrawing stops every request and takes the banner off at once;
// consenting again brings them back. The answer is stored as the first one was.
#include <fstream>
#include <sstream>

#include "tests/ads_manager/ads_manager_fixture.h"
#include "tests/support/coarse_steps.h"

namespace lacq::test {
namespace {

class PrivacyTest : public AdsManagerTest {
protected:
    std::string stored_answer() {
        std::ifstream in(data() + "/consent.json");
        std::stringstream text;
        text << in.rdbuf();
        return json::parse(text.str(), nullptr, false).value("answer", "");
    }
    // What the house networks did since `first`: loads, fills and shows.
    int network_activity(size_t first) {
        int n = 0;
        for (const std::string& line : Log::lines_since(first))
            n += line.rfind("house ads:", 0) == 0 &&
                 (line.find(" loaded") != std::string::npos || line.find("showing") != std::string::npos ||
                  line.find("no fill") != std::string::npos || line.find("failed to load") != std::string::npos);
        return n;
    }
    // Every way the game asks for an ad.
    void ask_for_every_ad() {
        ads->RequestInterstitial();
        ads->ShowInterstitial();
        ads->RequestBanner();
        ads->ShowBanner();
        ads->RequestAppOpenAd();
        ads->FetchAndCheckRewardedAd("coins");
    }
};

TEST_F(PrivacyTest, WithdrawingStopsEveryRequestAndHidesTheBannerAndConsentingBringsThemBack) {
    launch_ready();
    ads->ShowBanner();
    ASSERT_TRUE(run_until([&] { return banner_drawn(); }));
    ASSERT_TRUE(run_until([&] { return ads->interstitial && ads->interstitial->can_show_ad(); }));
    // An interstitial on its way (the loading panel's second) when the player withdraws.
    ads->ShowInterstitial();

    ads->PrivacyOptions();
    frames(2);
    ASSERT_NE(world().find("ConsentForm"), nullptr) << "the form shows again, though consent is stored";
    tap("ConsentForm/ConsentCard/consentDecline");
    frames(2);
    EXPECT_TRUE(ads->consentWithdrawn);
    EXPECT_FALSE(banner_drawn());
    EXPECT_EQ(world().find("BannerView"), nullptr) << "the banner is gone, not only hidden";
    EXPECT_EQ(stored_answer(), "refusal");
    run_for(2);
    EXPECT_FALSE(ad_on_screen()) << "the interstitial on its way is not shown";
    EXPECT_FALSE(panel_up());

    size_t from = Log::line_count();
    ask_for_every_ad();
    run_coarse(world(), 30);  // three banner refreshes
    ask_for_every_ad();
    run_for(5);
    EXPECT_EQ(network_activity(from), 0);
    EXPECT_FALSE(ad_on_screen());
    EXPECT_FALSE(banner_drawn());

    // As easy the other way: the same form, one tap.
    ads->PrivacyOptions();
    frames(2);
    tap("ConsentForm/ConsentCard/consentAccept");
    frames(2);
    EXPECT_FALSE(ads->consentWithdrawn);
    EXPECT_EQ(stored_answer(), "consent");
    ASSERT_TRUE(run_until([&] { return banner_drawn(); })) << "the menu's banner comes back";
    EXPECT_TRUE(run_until([&] { return ads->interstitial && ads->interstitial->can_show_ad(); }));
}

TEST_F(PrivacyTest, ConsentingFromThePrivacyChoiceStartsTheNetworksAtOnce) {
    // A player who said no thanks at the first launch and changes their mind.
    launch({}, Consent::Required);
    ASSERT_TRUE(run_until([&] { return world().find("ConsentForm") != nullptr; }));
    tap("ConsentForm/ConsentCard/consentDecline");
    run_for(2);
    ASSERT_FALSE(ads->isPrimaryInitialized);

    ads->PrivacyOptions();
    frames(2);
    tap("ConsentForm/ConsentCard/consentAccept");
    EXPECT_TRUE(run_until([&] { return ads->isPrimaryInitialized; }));
    ads->ShowBanner();
    EXPECT_TRUE(run_until([&] { return banner_drawn(); }));
    EXPECT_EQ(stored_answer(), "consent");
}

// The form the player opened only to look at their answer closes with the back key and keeps the
// answer; the first launch's form wants an answer, so there the key does nothing.
TEST_F(PrivacyTest, TheBackKeyClosesTheReopenedFormKeepingTheAnswerButNotTheFirstOne) {
    launch({}, Consent::Required);
    ASSERT_TRUE(run_until([&] { return world().find("ConsentForm") != nullptr; }));
    host->input().back_key_down();
    frames(3);
    ASSERT_NE(world().find("ConsentForm"), nullptr) << "the first form waits for its answer";
    tap("ConsentForm/ConsentCard/consentAccept");
    ASSERT_TRUE(run_until([&] { return ads->isPrimaryInitialized; }));
    ads->ShowBanner();
    ASSERT_TRUE(run_until([&] { return banner_drawn(); }));

    ads->PrivacyOptions();
    frames(2);
    ASSERT_NE(world().find("ConsentForm"), nullptr);
    host->input().back_key_down();
    frames(3);
    EXPECT_EQ(world().find("ConsentForm"), nullptr) << "the back key closes the privacy choice";
    EXPECT_EQ(stored_answer(), "consent");
    EXPECT_FALSE(ads->consentWithdrawn);
    run_for(1);
    EXPECT_TRUE(banner_drawn()) << "the ads go on as they were";

    // And it can be opened again.
    ads->PrivacyOptions();
    frames(2);
    EXPECT_NE(world().find("ConsentForm"), nullptr);
}

}  // namespace
}  // namespace lacq::test
