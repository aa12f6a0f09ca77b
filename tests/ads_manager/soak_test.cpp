// Seeded random sequences of ad calls over random fills, load times, failures, closes at random
// moments and trips to the background, checked after every frame:
//
//   - no loading panel stays up with no ad on screen for longer than the longest wait (7.5 s)
//     since something last put it up;
//   - while no ad, no panel and no consent form is up, a tap on the game reaches the game;
//   - at most one load per full-screen format is in flight;
//   - the reward flag rises only when a rewarded ad's countdown has run out, and never lasts
//     beyond its frame.
//
// CI runs a few sequences; LACQ_SOAK_SEQUENCES=1000 runs the thousand by hand (and under
// ./test.sh --sanitize the same way).
#include <cstdlib>
#include <random>

#include "engine/ui/event_system.h"
#include "platform/consent/consent_service.h"
#include "tests/ads_manager/ads_manager_fixture.h"

namespace lacq::test {
namespace {

// LACQ_SOAK_FIRST=N starts at sequence N, to replay one that failed.
int first_sequence() {
    const char* text = std::getenv("LACQ_SOAK_FIRST");
    return text ? std::atoi(text) : 0;
}

int sequence_count() {
    const char* text = std::getenv("LACQ_SOAK_SEQUENCES");
    int n = text ? std::atoi(text) : 0;
    return n > 0 ? n : 10;
}

json random_settings(std::mt19937& rng) {
    auto pick = [&](std::initializer_list<double> values) {
        std::vector<double> v(values);
        return v[std::uniform_int_distribution<size_t>(0, v.size() - 1)(rng)];
    };
    auto format = [&](bool full_screen) {
        // The shipped settings hold the rates as whole numbers, so a settings file may only
        // give 0 or 1; the mix comes from drawing them per format and per sequence.
        auto rate = [&](std::initializer_list<double> v) { return static_cast<int>(pick(v)); };
        json f = {{"fill_rate", rate({0, 1, 1})},
                  {"load_time", pick({0.1, 0.5, 2, 7, 9})},
                  {"load_failure_rate", rate({0, 0, 0, 1})}};
        if (full_screen) f["show_failure_rate"] = rate({0, 0, 0, 1});
        return f;
    };
    int seed = static_cast<int>(rng() % 100000);
    return {{"house_ads",
             {{"close_button_delay", static_cast<int>(pick({0, 1, 2}))},
              {"reward_countdown", static_cast<int>(pick({1, 3, 5}))},
              {"primary",
               {{"seed", seed},
                {"banner", format(false)},
                {"mrec", format(false)},
                {"interstitial", format(true)},
                {"rewarded", format(true)},
                {"app_open", format(true)}}},
              {"secondary",
               {{"seed", seed + 1},
                {"initialization_fails", pick({0, 0, 0, 1}) > 0},
                {"interstitial", format(true)},
                {"rewarded", format(true)}}}}}};
}

class SoakTest : public AdsManagerTest {
protected:
    // A small screen: the checks look at objects, not pixels.
    SoakTest() {
        screen_width = 180;
        screen_height = 320;
    }

    // What the checks keep between frames.
    struct Watch {
        double stuck = 0;          // seconds the loading panel has been up with no ad over it
        bool reward_ready = false; // a rewarded overlay had run its countdown out
        int rewards = 0;
        size_t log_next = 0;
        int in_flight[3] = {0, 0, 0};  // interstitial, rewarded, app-open
    };

    // The panels' raise: a fresh wait starts now.
    void raised(Watch& w) { w.stuck = 0; }

    void check_frame(Watch& w, int sequence) {
        SCOPED_TRACE("sequence " + std::to_string(sequence) + " at " + std::to_string(now()) + " s");
        platform::detail::HouseFullScreenAd* ad = overlay();
        double dt = world().time().unscaled_delta_time();
        w.stuck = (panel_up() && !ad) ? w.stuck + dt : 0;
        EXPECT_LE(w.stuck, 7.5 + 0.05) << "the loading panel is up over the game with no ad";

        auto* consent = world().service<platform::ConsentService>();
        bool mrec_drawn = ads->bannerMREC && ads->bannerMREC->is_drawn();
        if (!ad && !panel_up() && !no_ad_panel_up() && !(consent && consent->is_form_showing()) && !mrec_drawn) {
            SceneObject* button = world().find_path("GameCanvas/playButton");
            if (!button) return;  // another scene
            Vec3 c[4];
            button->get<ui::RectTransform>()->world_corners(c);
            SceneObject* hit = host->ui_events().raycast(world(), {(c[0].x + c[2].x) * 0.5f, (c[0].y + c[2].y) * 0.5f});
            EXPECT_EQ(hit, button) << "the game's input is blocked with nothing up";
        }

        // Loads in flight, from the manager's own lines (it runs with IsDebuging).
        static const char* const kStarts[] = {"DEBUG: Interstitial load to request", "DEBUG: Rewarded Ad Load Request",
                                              "DEBUG: AppOpenAd-Request To Load"};
        static const char* const kAnswers[3][2] = {{"DEBUG: Interstitial Ad Loaded", "DEBUG: Interstitial Ad Fail To Load"},
                                                   {"DEBUG: Rewarded Ad Loaded", "DEBUG: Rewarded Ad Failed To Load"},
                                                   {"DEBUG: AppOpenAd-Loaded", "DEBUG: AppOpenAd-Fail To Load"}};
        for (const std::string& line : Log::lines_since(w.log_next, &w.log_next)) {
            for (int f = 0; f < 3; ++f) {
                if (line == kStarts[f]) ++w.in_flight[f];
                if (line == kAnswers[f][0] || line == kAnswers[f][1]) --w.in_flight[f];
                EXPECT_LE(w.in_flight[f], 1) << kStarts[f];
                EXPECT_GE(w.in_flight[f], 0) << kStarts[f];
            }
        }
        EXPECT_FALSE(ads->isSecondaryInterstitialLoading && ads->isSecondaryInterstitialLoaded);
        EXPECT_FALSE(ads->isSecondaryRewardedLoading && ads->isSecondaryRewardedLoaded);

        // A reward only for a rewarded overlay whose countdown has run out (now, or in the
        // frame before, when its close completed a secondary show).
        bool ready_now = ad && ad->content().kind == platform::detail::FullScreenContent::Kind::Rewarded && ad->reward_granted();
        if (ads->rewardsEarned != w.rewards) {
            EXPECT_EQ(ads->rewardsEarned, w.rewards + 1);
            EXPECT_TRUE(ready_now || w.reward_ready) << "a reward with no rewarded ad watched to its end";
            w.rewards = ads->rewardsEarned;
        }
        w.reward_ready = ready_now;
        EXPECT_FALSE(ads->userGrantedReward) << "the reward flag outlived its frame";
    }

    void run_sequence(int sequence) {
        std::mt19937 rng(static_cast<uint32_t>(sequence) * 7919u + 17u);
        host.reset();
        launch(random_settings(rng), rng() % 4 == 0 ? Consent::NotRequired : Consent::Stored);
        Watch w;
        w.log_next = Log::line_count();
        std::uniform_real_distribution<double> gap(0.05, 2.5);
        double next_action = now() + gap(rng);
        double end = now() + 45;
        Application& app = world().application();
        while (now() < end && !HasFailure()) {
            world().step();
            check_frame(w, sequence);
            if (now() < next_action) continue;
            next_action = now() + gap(rng);
            switch (rng() % 14) {
            case 0: ads->RequestInterstitial(); break;
            case 1: case 2: raised(w); ads->ShowInterstitial(); break;
            case 3: ads->ShowBanner(); break;
            case 4: ads->HideBanner(); break;
            case 5: raised(w); ads->ShowAppOpenAd(); break;
            case 6: case 7: raised(w); ads->FetchAndCheckRewardedAd("hint"); break;
            case 8:
                if (ads->usingMREC) ads->ShowMREC(); else { ads->usingMREC = true; ads->show_mrec_ad = true; ads->RequestMREC(); }
                break;
            case 9: ads->HideMREC(); break;
            case 10:
                app.set_paused(!app.is_paused());
                if (!app.is_paused()) raised(w);  // the foreground asks for an app-open ad
                break;
            case 11: case 12:
                if (auto* ad = overlay(); ad && ad->can_close()) ad->close();
                break;
            case 13: world().load_scene(world().scene_index() == 1 ? kFixtureScene : 1); break;
            }
        }
        if (app.is_paused()) app.set_paused(false);
    }
};

TEST_F(SoakTest, RandomSequencesKeepTheGamePlayable) {
    Log::set_stderr_enabled(false);
    int n = sequence_count();
    int first = first_sequence();
    for (int s = first; s < first + n && !HasFailure(); ++s) run_sequence(s);
    Log::set_stderr_enabled(true);
    RecordProperty("sequences", n);
}

}  // namespace
}  // namespace lacq::test
