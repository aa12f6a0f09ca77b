// Interstitial, rewarded and app-open ads of the primary network: load, show, close and every
// failure path, with the events arriving on the main thread, in order, inside frames.
#include <optional>

#include "engine/core/component.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "tests/ads/ads_fixture.h"
#include "tests/support/coarse_steps.h"

namespace lacq::test {
namespace {

// Runs one set of checks against three ad formats by hiding their different load and show
// signatures behind a common fixture. A test edits a copy of the settings, builds the network from
// it, loads, and steps the virtual clock until the answer has landed in the fixture's members;
// only then does it show the ad and tap. Answers, ad events and rewards go into the recorder as
// short strings, which is where order, absence and thread are checked. Two smaller suites at the
// end cover the reward countdown and the repeatability of seeded fills.
enum class Kind { Interstitial, Rewarded, AppOpen };

struct FullScreenCase {
    const char* name;
    Kind kind;
};

// Named in test listings by its name, not its bytes.
void PrintTo(const FullScreenCase& c, std::ostream* out) { *out << c.name; }

class PrimaryFullScreenTest : public AdsTest, public ::testing::WithParamInterface<FullScreenCase> {
protected:
    Kind kind() const { return GetParam().kind; }
    // Returns a reference into the caller's settings, so a test can change one format without
    // naming it. The edits come before make_primary(), which takes the settings to build the
    // network.
    AdFormatSettings& format(HouseAdsSettings& s) const {
        switch (kind()) {
        case Kind::Interstitial: return s.primary.interstitial;
        case Kind::Rewarded: return s.primary.rewarded;
        case Kind::AppOpen: return s.primary.app_open;
        }
        return s.primary.interstitial;
    }

    // Starts a load; the answer lands in `ad` / `error` and is recorded as "loaded" or
    // "load failed".
    void load(const std::string& id = "house-unit", const Component* owner = nullptr) {
        // Only the flag is reset here. `ad` and `error` keep the previous load's result until the
        // new answer overwrites them, so a test has to wait for `answered` before it reads either.
        answered = false;
        // Generic because each format hands over a unique_ptr to its own class. The result is
        // tested for null and recorded before the move, since `loaded` is empty afterwards; the
        // move also destroys the ad held from an earlier load.
        auto done = [this](auto loaded, std::optional<AdError> e) {
            rec.add(loaded ? "loaded" : "load failed");
            answered = true;
            error = std::move(e);
            ad = std::move(loaded);
            if (ad) watch(*ad);
        };
        switch (kind()) {
        case Kind::Interstitial: InterstitialAd::load(*primary, id, AdRequest{}, done, owner); break;
        case Kind::Rewarded: RewardedAd::load(*primary, id, AdRequest{}, done, owner); break;
        case Kind::AppOpen:
            AppOpenAd::load(*primary, id, ScreenOrientation::Portrait, AdRequest{}, done, owner);
            break;
        }
    }
    // Handlers are attached inside the load answer, before a test can call show(), so no event of
    // the ad is missed. The reward is not among them: it arrives through the callback that show()
    // passes.
    void watch(FullScreenAd& a) {
        a.on_paid().subscribe([this](const AdValue&) { rec.add("paid"); });
        a.on_impression_recorded().subscribe([this] { rec.add("impression"); });
        a.on_clicked().subscribe([this] { rec.add("clicked"); });
        a.on_full_screen_content_opened().subscribe([this] { rec.add("opened"); });
        a.on_full_screen_content_closed().subscribe([this] { rec.add("closed"); });
        a.on_full_screen_content_failed().subscribe([this](const AdError& e) {
            rec.add("failed to show");
            show_error = e;
        });
    }
    // The downcasts are unchecked. They hold because load() made the ad under the same kind(),
    // which is fixed for the whole test. `ad` must not be null here, though it may already be
    // shown, expired or destroyed.
    void show() {
        switch (kind()) {
        case Kind::Interstitial: static_cast<InterstitialAd&>(*ad).show(); break;
        case Kind::Rewarded:
            static_cast<RewardedAd&>(*ad).show([this](const Reward& r) {
                rec.add("reward");
                reward = r;
            });
            break;
        case Kind::AppOpen: static_cast<AppOpenAd&>(*ad).show(); break;
        }
    }
    // Loads with the given settings and runs until the answer.
    void load_ready(const HouseAdsSettings& s = settings()) {
        // The two-second limit is game time, four times the default load time. A test that sets a
        // longer load_time cannot use this helper and has to step the clock itself.
        make_primary(s);
        load();
        ASSERT_TRUE(run_until([this] { return answered; }, 2));
        ASSERT_TRUE(ad) << (error ? error->message : "no answer");
    }

    // Still alive when TearDown() drops the network and the world, because fixture members are
    // destroyed only after it. An ad therefore has to cope with outliving its network.
    std::unique_ptr<FullScreenAd> ad;
    std::optional<AdError> error;
    // Kept apart from the load error, and not cleared between shows, so a test that provokes
    // several failures tells them apart by the changing code. The member does not get in the way
    // of `show_error::kNotReady` and its like: a name before `::` is looked up only among
    // namespaces and types.
    std::optional<AdError> show_error;
    std::optional<Reward> reward;
    bool answered = false;
};

TEST_P(PrimaryFullScreenTest, LoadsAfterHalfASecondShowsAndClosesWithEventsOnTheMainThread) {
    make_primary();
    load();
    EXPECT_TRUE(rec.events.empty()) << "the answer never comes inside the call";
    // The checks at 0.45 s and 0.55 s bracket the half second. The margin on both sides leaves
    // room for run_for() stepping whole frames and so overshooting a little.
    run_for(0.45);
    EXPECT_FALSE(answered) << "the default load time is half a second of game time";
    run_for(0.1);
    ASSERT_TRUE(answered);
    ASSERT_TRUE(ad);
    EXPECT_FALSE(error);
    EXPECT_TRUE(ad->can_show_ad());
    EXPECT_EQ(ad->ad_unit_id(), "house-unit");
    // rfind with position 0 can only match at the very start, which makes this a prefix check that
    // doesn't depend on which creative was picked.
    EXPECT_EQ(ad->creative().rfind("ads/full", 0), 0u) << ad->creative();

    show();
    // The one entry is "loaded". show() puts the overlay up synchronously but leaves its events to
    // the next update, so the ad's state can be read before any handler has run.
    EXPECT_EQ(rec.events.size(), 1u) << "opened comes from the network's next update";
    ASSERT_TRUE(overlay()) << "the overlay is up at once";
    EXPECT_TRUE(ad->is_showing());
    EXPECT_FALSE(ad->can_show_ad()) << "one show per ad";
    frames(1);
    EXPECT_EQ(rec.events, (std::vector<std::string>{"loaded", "opened", "impression", "paid"}));

    auto* canvas = overlay()->object().get<ui::Canvas>();
    EXPECT_GE(canvas->sort_order, 30000) << "above every scene canvas";
    EXPECT_EQ(overlay()->object().scene_index(), SceneObject::kPersistent) << "kept across scene loads";

    // Before the close delay the corner counts down and a tap there does nothing.
    SceneObject* countdown = overlay_part("Countdown");
    ASSERT_TRUE(countdown);
    EXPECT_TRUE(countdown->active_self());
    // The number is rounded up: one frame in, slightly under 2 s remain and it reads 2. After the
    // tap's two frames and another second, slightly under 1 s remains and it reads 1.
    EXPECT_EQ(countdown->transform().child(0)->object().get<ui::Text>()->text(), "2");
    EXPECT_FALSE(overlay_part("CloseButton")->active_self());
    tap(*countdown);
    EXPECT_FALSE(rec.has("clicked"));
    EXPECT_TRUE(links.empty());
    run_for(1.0);
    EXPECT_EQ(countdown->transform().child(0)->object().get<ui::Text>()->text(), "1");
    run_for(1.0);
    SceneObject* close = overlay_part("CloseButton");
    ASSERT_TRUE(close->active_self()) << "the close button after two seconds";
    EXPECT_FALSE(countdown->active_self());

    // A little over 2 s have passed by now, so 3.1 s more goes just beyond the five needed. The
    // other formats skip this and close as soon as the button is there.
    if (kind() == Kind::Rewarded) {
        EXPECT_FALSE(rec.has("reward"));
        run_for(3.1);
        EXPECT_TRUE(rec.has("reward")) << "five seconds on screen grant the reward";
        ASSERT_TRUE(reward);
        EXPECT_EQ(reward->type, "reward");
        EXPECT_EQ(reward->amount, 1);
    }
    tap(*close);
    EXPECT_FALSE(overlay());
    EXPECT_FALSE(ad->is_showing());
    EXPECT_EQ(rec.events.back(), "closed");
    EXPECT_EQ(rec.count("closed"), 1u);
    EXPECT_FALSE(rec.off_main_thread);
    // Equal neighbours are allowed, since one update can deliver several events in the same frame;
    // only a step backwards would be wrong.
    for (size_t i = 1; i < rec.frames.size(); ++i) EXPECT_GE(rec.frames[i], rec.frames[i - 1]);
}

TEST_P(PrimaryFullScreenTest, FillZeroAnswersNoFillAfterTheLoadTime) {
    HouseAdsSettings s = settings();
    format(s).fill_rate = 0;
    make_primary(s);
    load();
    run_for(0.45);
    EXPECT_FALSE(answered);
    run_for(0.1);
    ASSERT_TRUE(answered);
    EXPECT_FALSE(ad);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, load_error::kNoFill);
    EXPECT_EQ(error->domain, kHouseAdsDomain);
    EXPECT_FALSE(rec.off_main_thread);
}

TEST_P(PrimaryFullScreenTest, LoadFailureIsANetworkErrorAndAnEmptyIdAnInvalidRequest) {
    HouseAdsSettings s = settings();
    format(s).load_failure_rate = 1;
    // A load time other than the default shows that a failure waits for the configured time too:
    // silent at 1.9 s, answered by 2.1 s.
    format(s).load_time = 2;
    make_primary(s);
    load();
    run_for(1.9);
    EXPECT_FALSE(answered);
    run_for(0.2);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, load_error::kNetwork);

    // The failure rate is still 1, so getting the invalid-request code shows that the empty id
    // takes precedence over the network error. `error` holds the old failure until the new answer,
    // hence the check of `answered` first.
    load("");
    EXPECT_FALSE(answered);
    frames(1);
    ASSERT_TRUE(answered) << "an invalid request is answered at the next update";
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, load_error::kInvalidRequest);
}

TEST_P(PrimaryFullScreenTest, ShowFailureRaisesFailedToShowAndPutsNothingOnScreen) {
    HouseAdsSettings s = settings();
    format(s).show_failure_rate = 1;
    load_ready(s);
    show();
    EXPECT_FALSE(overlay());
    EXPECT_FALSE(rec.has("failed to show")) << "not inside the call";
    frames(1);
    ASSERT_TRUE(show_error);
    EXPECT_EQ(show_error->code, show_error::kShowFailure);
    EXPECT_FALSE(rec.has("opened"));
    // A failed show uses the ad up just as a successful one does. The three seconds that follow
    // reach past the close delay, when a wrongly started ad could have been closed.
    EXPECT_FALSE(ad->can_show_ad());
    run_for(3);
    EXPECT_FALSE(rec.has("closed"));
}

TEST_P(PrimaryFullScreenTest, ASecondShowOfTheSameAdFailsAsReused) {
    load_ready();
    show();
    run_for(2.1);
    tap(*overlay_part("CloseButton"));
    ASSERT_TRUE(rec.has("closed"));
    show();
    frames(1);
    ASSERT_TRUE(show_error);
    EXPECT_EQ(show_error->code, show_error::kAdReused);
    EXPECT_FALSE(overlay());
}

TEST_P(PrimaryFullScreenTest, DestroyEndsTheAdOnScreenAndNoEventOfItFiresAfterwards) {
    load_ready();
    show();
    ad->destroy();  // opened, impression and paid are already queued
    EXPECT_FALSE(overlay()) << "off the screen at once";
    EXPECT_TRUE(ad->is_destroyed());
    EXPECT_FALSE(ad->can_show_ad());
    run_for(3);
    EXPECT_EQ(rec.events, (std::vector<std::string>{"loaded"}));
    // Unlike a second show of a closed ad, which reports kAdReused, showing a destroyed one raises
    // no failure event at all.
    show();
    frames(2);
    EXPECT_EQ(rec.events, (std::vector<std::string>{"loaded"})) << "a destroyed ad stays silent";

    // Dropping the object ends it too: its closed handler never runs.
    load();
    ASSERT_TRUE(run_until([this] { return answered; }, 2));
    show();
    run_for(2.1);
    ad.reset();
    EXPECT_FALSE(overlay());
    frames(3);
    EXPECT_FALSE(rec.has("closed"));
}

TEST_P(PrimaryFullScreenTest, TheClosedHandlerMayDestroyTheAd) {
    load_ready();
    // The handler deletes the ad while that ad is still raising the event. The frames stepped at
    // the end give the network a chance to run updates with the object gone.
    ad->on_full_screen_content_closed().subscribe([this] { ad.reset(); });  // as the game does
    show();
    run_for(2.1);
    tap(*overlay_part("CloseButton"));
    EXPECT_FALSE(ad);
    EXPECT_EQ(rec.count("closed"), 1u);
    frames(2);
}

// Only the creative's own button is a click, and not in the ad's first second: a tap meant
// for the game that lands on an ad as it comes up opens no store page.
TEST_P(PrimaryFullScreenTest, OnlyATapOnTheCallToActionAfterTheFirstSecondOpensItsLink) {
    load_ready();
    show();
    frames(1);
    SceneObject* creative = overlay_part("Creative");
    ASSERT_TRUE(creative);
    Transform* cta = creative->transform().find_child("CallToAction");
    ASSERT_TRUE(cta);
    tap(cta->object());
    EXPECT_TRUE(links.empty()) << "the first second takes no input";
    // Pressed within the first second, released after it: still no click.
    Vec2 button = centre_of(cta->object());
    // tap() would press and release together, so the two halves are sent by hand. The flip is the
    // same as there: centre_of() measures y from the bottom and Input from the top, so 100 becomes
    // 860 on the 960-pixel screen.
    input.pointer_down({button.x, static_cast<float>(s_height) - button.y});
    run_for(0.9);
    input.pointer_up({button.x, static_cast<float>(s_height) - button.y});
    frames(2);
    EXPECT_TRUE(links.empty()) << "a press made in the first second counts for nothing";
    EXPECT_FALSE(rec.has("clicked"));

    // tap() aims at a part's centre, so this relies on the call to action not lying under the
    // middle of the creative or of the badge.
    for (const char* part : {"Creative", "AdBadge"}) {
        tap(*overlay_part(part));
        EXPECT_TRUE(links.empty()) << "a tap on " << part << " beside the button opens nothing";
    }
    tap(cta->object());
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(links[0].rfind("https://play.google.com/store/apps/details?id=com.lacqueria.", 0), 0u) << links[0];
    EXPECT_EQ(rec.count("clicked"), 1u);
    EXPECT_TRUE(overlay()) << "the ad stays up after a click";
}

TEST_P(PrimaryFullScreenTest, TheOverlayTakesEveryTapAndOutlivesASceneLoad) {
    int game_clicks = 0;
    world->register_scene(0, "game", [&](World& w) {
        SceneObject& canvas = w.create("GameCanvas");
        canvas.add<ui::RectTransform>();
        canvas.add<ui::Canvas>().sort_order = 100;
        SceneObject& button = w.create("GameButton", &canvas);
        button.add<ui::RectTransform>().set_fixed({0.5f, 0.5f}, {400, 400});
        button.add<ui::Image>();
        button.add<ui::Button>().on_click().subscribe([&] { ++game_clicks; });
    });
    world->register_scene(1, "next", [](World&) {});
    world->load_scene_now(0);
    load_ready();
    // The point is the middle of the 540 × 960 screen, inside the 400 × 400 button. This first tap
    // proves that the game button works, so a count that stays at 1 later can only mean the ad
    // took the tap.
    tap(Vec2{270, 480});
    EXPECT_EQ(game_clicks, 1);
    show();
    frames(1);
    tap(Vec2{270, 480});
    EXPECT_EQ(game_clicks, 1) << "the ad is above the game and takes the tap";
    EXPECT_FALSE(rec.has("clicked")) << "as it comes up, and beside its button, a tap is no click";
    world->load_scene(1);
    frames(2);
    ASSERT_TRUE(overlay()) << "a scene change does not take the ad down";
    run_for(2);
    tap(*overlay_part("CloseButton"));
    EXPECT_TRUE(rec.has("closed"));
}

TEST_P(PrimaryFullScreenTest, ShowIsRefusedWhileAnotherAdIsUpInTheBackgroundOrAfterExpiry) {
    HouseAdsSettings s = settings();
    format(s).expires_after = 60;
    load_ready(s);
    // show() acts on `ad` alone, so two ads are juggled by swapping: the first is moved out while
    // the second loads, swapped in to be shown, then swapped back so that the second show meets an
    // occupied screen.
    std::unique_ptr<FullScreenAd> first = std::move(ad);
    load();
    ASSERT_TRUE(run_until([this] { return answered; }, 2));
    std::swap(first, ad);
    show();  // the first ad is up
    std::swap(first, ad);
    show();
    frames(1);
    ASSERT_TRUE(show_error);
    EXPECT_EQ(show_error->code, show_error::kInternal) << show_error->message;
    // Frees the screen; otherwise the later shows would meet an ad still up and not the condition
    // they are after.
    first->destroy();

    load();
    ASSERT_TRUE(run_until([this] { return answered; }, 2));
    world->application().set_paused(true);
    show();
    frames(1);
    EXPECT_EQ(show_error->code, show_error::kAppNotForeground);
    world->application().set_paused(false);

    load();
    ASSERT_TRUE(run_until([this] { return answered; }, 2));
    // 59 s and then 1.1 s more bracket the 60 s expiry set above. The ad is never shown in
    // between, so it expires from waiting alone.
    run_coarse(*world, 59);
    EXPECT_TRUE(ad->can_show_ad());
    run_for(1.1);
    EXPECT_FALSE(ad->can_show_ad()) << "expired";
    show();
    frames(1);
    EXPECT_EQ(show_error->code, show_error::kNotReady);
    EXPECT_FALSE(overlay());
}

// Carries no behaviour; it only gives the load a component whose object can be destroyed.
struct Owner : Behaviour {};

TEST_P(PrimaryFullScreenTest, AnAnswerForAnOwnerThatIsGoneIsDroppedAndLogged) {
    make_primary();
    SceneObject& o = world->create("Owner");
    Owner& owner = o.add<Owner>();
    load("house-unit", &owner);
    world->destroy(o);
    // Taken before the clock runs, so the search below sees only lines logged from here on and not
    // those of earlier tests. The owner is already gone, well before the load time is up.
    size_t first = Log::line_count();
    QuietLog quiet;
    run_for(1);
    EXPECT_FALSE(answered);
    EXPECT_NE(log_since(first).find("its object is gone"), std::string::npos);
}

// Runs each TEST_P above once per row. A new format needs an enumerator, a case in format(),
// load() and show(), and a row here whose name is unique and made of letters and digits, as the
// test names are built from it.
INSTANTIATE_TEST_SUITE_P(Formats, PrimaryFullScreenTest,
                         ::testing::Values(FullScreenCase{"Interstitial", Kind::Interstitial},
                                           FullScreenCase{"Rewarded", Kind::Rewarded},
                                           FullScreenCase{"AppOpen", Kind::AppOpen}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// --- rewarded only ----------------------------------------------------------------------------

class RewardedTest : public AdsTest {};

TEST_F(RewardedTest, ClosingBeforeTheCountdownEndsGrantsNothing) {
    make_primary();
    std::unique_ptr<RewardedAd> ad;
    RewardedAd::load(*primary, "rewarded", AdRequest{},
                     [&](std::unique_ptr<RewardedAd> a, std::optional<AdError>) { ad = std::move(a); });
    ASSERT_TRUE(run_until([&] { return ad != nullptr; }, 2));
    bool rewarded = false, closed = false;
    ad->on_full_screen_content_closed().subscribe([&] { closed = true; });
    ad->show([&](const Reward&) { rewarded = true; });
    frames(1);
    auto* pill = overlay_part("RewardTimer");
    ASSERT_TRUE(pill);
    // Rounded up like the close countdown: one frame in, just under 5 s remain and it reads 5;
    // after 2.5 s more, just under 2.5 s remain and it reads 3. The close button is up from 2 s,
    // so the ad can be closed before the reward is due.
    EXPECT_EQ(pill->transform().child(0)->object().get<ui::Text>()->text(), "Reward in 5 s");
    run_for(2.5);
    EXPECT_EQ(pill->transform().child(0)->object().get<ui::Text>()->text(), "Reward in 3 s");
    tap(*overlay_part("CloseButton"));
    EXPECT_TRUE(closed);
    EXPECT_FALSE(rewarded);
    EXPECT_EQ(ad->reward_item().type, "reward");
}

// --- repeatability ---------------------------------------------------------------------------

class RepeatabilityTest : public AdsTest {
protected:
    // Builds a fresh network from the seed and issues 24 loads in the same frame, then steps past
    // their load time. The string holds one letter per answer in the order they arrive, F for a
    // fill and - for none. Each ad is dropped as its callback returns.
    std::string outcomes(uint64_t seed) {
        HouseAdsSettings s = settings();
        s.primary.seed = seed;
        s.primary.interstitial.fill_rate = 0.5;
        make_primary(s);
        std::string out;
        for (int i = 0; i < 24; ++i)
            InterstitialAd::load(*primary, "unit", AdRequest{},
                                 [&out](std::unique_ptr<InterstitialAd> ad, std::optional<AdError>) { out += ad ? 'F' : '-'; });
        run_for(1);
        primary.reset();
        return out;
    }
};

TEST_F(RepeatabilityTest, TheSameSeedAndCallsGiveTheSameFills) {
    std::string a = outcomes(7), b = outcomes(7), c = outcomes(8);
    EXPECT_EQ(a.size(), 24u);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    // Without both letters present, the equality above could pass on a run of identical outcomes
    // and say nothing about the seed.
    EXPECT_NE(a.find('F'), std::string::npos);
    EXPECT_NE(a.find('-'), std::string::npos);
}

}  // namespace
}  // namespace lacq::test
