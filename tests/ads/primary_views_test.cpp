// Banner and MREC views of the primary network drawn at their anchor, sized as on a phone of
// the window's shape; their load, show, hide, destroy, refresh and failure paths; and the
// network's initialisation and app-state notifications.
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "tests/ads/ads_fixture.h"

namespace lacq::test {
namespace {

// Checks banner views by comparing what they report with what the event system hits and what the
// offscreen display shows. A test builds the network first, creates a view on it with recording
// handlers, starts a load and steps the clock past the half-second load time. Placement is
// tabulated: expected rectangles are worked out here from dp sizes and the scale of 540 / 411,
// about 1.314 pixels per dp, independently of the view's own layout. Later parts cover the network
// itself: adaptive sizes, outliving views, initialisation and pause events.
constexpr float kPpd = static_cast<float>(kScreenW) / 411.0f;  // pixels per dp on the 540-wide screen

class PrimaryViewsTest : public AdsTest {
protected:
    // Needs make_primary() to have run, since the view is built on `*primary`. The handlers are
    // attached before any load starts, so the recorder sees the view's events from the first one.
    // The caller owns the view, and dropping the pointer ends it.
    std::unique_ptr<BannerView> view(AdSize size, AdPosition position, const std::string& id = "banner-unit") {
        auto v = std::make_unique<BannerView>(*primary, id, size, position);
        v->on_loaded().subscribe([this] { rec.add("loaded"); });
        v->on_load_failed().subscribe([this](const AdError& e) {
            rec.add("failed to load");
            error = e;
        });
        v->on_paid().subscribe([this](const AdValue&) { rec.add("paid"); });
        v->on_impression_recorded().subscribe([this] { rec.add("impression"); });
        v->on_clicked().subscribe([this] { rec.add("clicked"); });
        v->on_full_screen_content_opened().subscribe([this] { rec.add("opened"); });
        v->on_full_screen_content_closed().subscribe([this] { rec.add("closed"); });
        return v;
    }
    // The colour the screen is cleared to, where nothing is drawn.
    Color32 empty_pixel() const { return screen_pixel(kScreenW / 2.0f, kScreenH / 2.0f); }
    // Keeps only the last load failure; a later success doesn't clear it.
    std::optional<AdError> error;
};

struct PlacementCase {
    const char* name;
    AdSize size;
    AdPosition position;
    Rect expected;  // screen pixels, lower-left origin
};

// Named in test listings by its name, not its bytes.
void PrintTo(const PlacementCase& c, std::ostream* out) { *out << c.name; }

// Works out the expected rectangle by sharing out the free space: a factor of 0 puts it against
// the left or bottom edge, 1 against the right or top, and 0.5 in the middle. Positions not named
// in a condition fall through to its last value, so Top gets 0.5 across and 1 up.
Rect at(AdPosition p, float w, float h) {
    float ax = p == AdPosition::TopLeft || p == AdPosition::BottomLeft    ? 0
               : p == AdPosition::TopRight || p == AdPosition::BottomRight ? 1
                                                                           : 0.5f;
    float ay = p == AdPosition::Bottom || p == AdPosition::BottomLeft || p == AdPosition::BottomRight ? 0
               : p == AdPosition::Center                                                             ? 0.5f
                                                                                                     : 1;
    // For a standard banner of about 420.4 × 65.7 pixels at the bottom, x is (540 − 420.4) × 0.5,
    // about 59.8, and y is 0. At the top, y becomes 960 − 65.7, about 894.3.
    return {(kScreenW - w) * ax, (kScreenH - h) * ay, w, h};
}

// Its width is a marker for the full window and not a number of dp, which is why the adaptive rows
// of the table expect kScreenW and don't multiply the width by the scale.
const AdSize kAdaptive{AdSize::kFullWidth, 64, AdSize::Type::AnchoredAdaptive};
// A banner is 320 × 50 dp and a medium rectangle 300 × 250 dp, here turned into pixels: about
// 420.4 × 65.7 and 394.2 × 328.5.
const float kBannerW = 320 * kPpd, kBannerH = 50 * kPpd, kMrecW = 300 * kPpd, kMrecH = 250 * kPpd;
// 411 dp wide: 64 dp high, as phone SDKs make it.
const float kAdaptiveH = 64 * kPpd;

class ViewPlacementTest : public PrimaryViewsTest, public ::testing::WithParamInterface<PlacementCase> {};

TEST_P(ViewPlacementTest, IsDrawnAtItsAnchorAtPhoneSize) {
    const PlacementCase& c = GetParam();
    // Frames are kept only on request, and screen_pixel() reads the kept one, so this has to be on
    // before the frames that draw the view.
    keeper.keep = true;
    make_primary();
    // An adaptive row asks the network for its size, as a caller would, and the height it gives is
    // then compared with the table's 64 dp. Other rows use their size unchanged.
    AdSize size = c.size.type == AdSize::Type::AnchoredAdaptive
                      ? primary->current_orientation_anchored_adaptive_banner_size(AdSize::kFullWidth)
                      : c.size;
    EXPECT_EQ(size.height, c.size.height);
    auto v = view(size, c.position);
    v->load_ad(AdRequest{});
    // Half a second for the load, and the rest for frames in which the view is laid out and drawn
    // before anything is measured.
    run_for(0.6);
    ASSERT_TRUE(v->is_drawn());
    Rect r = v->screen_rect();
    EXPECT_NEAR(r.x, c.expected.x, 0.5f);
    EXPECT_NEAR(r.y, c.expected.y, 0.5f);
    EXPECT_NEAR(r.width, c.expected.width, 0.5f);
    EXPECT_NEAR(r.height, c.expected.height, 0.5f);
    EXPECT_NEAR(v->width_in_pixels(), c.expected.width, 0.5f);
    EXPECT_NEAR(v->height_in_pixels(), c.expected.height, 0.5f);

    // Really on screen there: the object the event system hits and the pixels drawn.
    SceneObject* hit = events.raycast(*world, r.center());
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->name(), c.size == AdSize::medium_rectangle() ? "MRECView" : "BannerView");
    // Two pixels down and left of the lower-left corner. For a view in that corner of the screen
    // the point is (−2, −2), off the screen, where the view must not be hit either.
    EXPECT_NE(events.raycast(*world, {r.x - 2, r.y - 2}), hit) << "nothing of it beyond its corner";
    Color32 inside = screen_pixel(r.x + r.width * 0.5f, r.y + r.height * 0.5f);
    // The comparison point is the view's centre mirrored top to bottom: a bottom banner is sampled
    // at y 32.8 and the empty area at about 926. A centred view would mirror onto itself, 480
    // against 479, so it is compared with a spot near the corner.
    Color32 outside = screen_pixel(c.position == AdPosition::Center ? 4.0f : r.x + r.width * 0.5f,
                                   c.position == AdPosition::Center ? 4.0f : kScreenH - 1.0f - r.y - r.height * 0.5f);
    EXPECT_NE(inside, outside) << "the creative is drawn inside its rectangle";
}

// The rectangles come from at() and never from the view, so an error in the layout can't hide in
// its own expectation. The names become part of the test names and must be unique.
INSTANTIATE_TEST_SUITE_P(
    Placements, ViewPlacementTest,
    ::testing::Values(
        PlacementCase{"BannerTop", AdSize::banner(), AdPosition::Top, at(AdPosition::Top, kBannerW, kBannerH)},
        PlacementCase{"BannerBottom", AdSize::banner(), AdPosition::Bottom, at(AdPosition::Bottom, kBannerW, kBannerH)},
        PlacementCase{"BannerTopLeft", AdSize::banner(), AdPosition::TopLeft, at(AdPosition::TopLeft, kBannerW, kBannerH)},
        PlacementCase{"BannerTopRight", AdSize::banner(), AdPosition::TopRight, at(AdPosition::TopRight, kBannerW, kBannerH)},
        PlacementCase{"BannerBottomLeft", AdSize::banner(), AdPosition::BottomLeft,
                      at(AdPosition::BottomLeft, kBannerW, kBannerH)},
        PlacementCase{"BannerBottomRight", AdSize::banner(), AdPosition::BottomRight,
                      at(AdPosition::BottomRight, kBannerW, kBannerH)},
        PlacementCase{"BannerCentre", AdSize::banner(), AdPosition::Center, at(AdPosition::Center, kBannerW, kBannerH)},
        PlacementCase{"AdaptiveBottom", kAdaptive, AdPosition::Bottom, at(AdPosition::Bottom, kScreenW, kAdaptiveH)},
        PlacementCase{"AdaptiveTop", kAdaptive, AdPosition::Top, at(AdPosition::Top, kScreenW, kAdaptiveH)},
        PlacementCase{"MrecCentre", AdSize::medium_rectangle(), AdPosition::Center, at(AdPosition::Center, kMrecW, kMrecH)},
        PlacementCase{"MrecBottomRight", AdSize::medium_rectangle(), AdPosition::BottomRight,
                      at(AdPosition::BottomRight, kMrecW, kMrecH)}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// The "PLAY" button of a standard banner's creative (320 x 50, the button centred at 281, 25)
// on a view of that size.
Vec2 play_button(Rect view) { return {view.x + view.width * 281 / 320, view.y + view.height * 0.5f}; }

TEST_F(PrimaryViewsTest, LoadShowHideClickAndDestroyABanner) {
    keeper.keep = true;
    make_primary();
    auto v = view(AdSize::banner(), AdPosition::Bottom);
    // An empty string stands for no creative until a load has succeeded.
    EXPECT_EQ(v->creative(), "");
    v->load_ad(AdRequest{});
    EXPECT_TRUE(rec.events.empty());
    run_for(0.45);
    EXPECT_FALSE(v->is_loaded());
    EXPECT_FALSE(v->is_drawn());
    run_for(0.1);
    ASSERT_TRUE(v->is_loaded());
    EXPECT_TRUE(v->is_drawn()) << "a view is shown from its creation, as on a phone";
    frames(1);
    EXPECT_EQ(rec.events, (std::vector<std::string>{"loaded", "impression", "paid"}));
    EXPECT_EQ(v->creative(), "ads/banner0");
    Rect r = v->screen_rect();
    Vec2 centre = r.center();
    // Remembered as the reference colour: it has to differ once the view is hidden and return when
    // it is shown again.
    Color32 drawn = screen_pixel(centre.x, centre.y);

    v->hide();
    EXPECT_FALSE(v->is_drawn());
    // A view that isn't drawn reports an empty rectangle, so the position needed for the later
    // taps was saved before hiding it.
    EXPECT_EQ(v->screen_rect(), Rect{});
    // The kept picture is still the one with the banner in it; a frame has to be rendered before
    // the pixel can change.
    frames(1);
    EXPECT_NE(screen_pixel(centre.x, centre.y), drawn) << "hidden: nothing drawn there";
    EXPECT_FALSE(events.raycast(*world, centre));
    v->show();
    frames(2);
    EXPECT_EQ(screen_pixel(centre.x, centre.y), drawn);
    EXPECT_EQ(rec.count("impression"), 1u) << "one impression per loaded creative";

    // The middle of the banner is x 270, while the button's centre lies at 59.8 + 420.4 × 281 /
    // 320, about 429.
    tap(centre);
    EXPECT_TRUE(links.empty()) << "beside the creative's button a tap is taken and opens nothing";
    EXPECT_FALSE(rec.has("clicked"));
    tap(play_button(r));
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(links[0], "https://play.google.com/store/apps/details?id=com.lacqueria.bubblebakery");
    // A click also raises opened and closed, in that order and within the two frames tap() steps,
    // though the link opener set by the fixture only notes the address.
    EXPECT_EQ(std::vector<std::string>(rec.events.end() - 3, rec.events.end()),
              (std::vector<std::string>{"clicked", "opened", "closed"}));

    v->load_ad(AdRequest{});  // a load in flight, then destroy: it never answers
    v->destroy();
    EXPECT_TRUE(v->is_destroyed());
    EXPECT_FALSE(world->find("BannerView"));
    // Counted after destroy(), so the comparisons below cover both the answer still due from the
    // load in flight and the calls made on the destroyed view.
    size_t seen = rec.events.size();
    run_for(1);
    EXPECT_EQ(rec.events.size(), seen);
    v->show();
    v->load_ad(AdRequest{});
    run_for(1);
    EXPECT_EQ(rec.events.size(), seen) << "a destroyed view stays silent";
    EXPECT_FALSE(rec.off_main_thread);
}

TEST_F(PrimaryViewsTest, HiddenBeforeItLoadsItStaysHiddenUntilShown) {
    make_primary();
    auto v = view(AdSize::medium_rectangle(), AdPosition::Center, "mrec-unit");
    // Hiding is remembered by the view and isn't undone by a load that completes later: it ends up
    // loaded but not drawn. The impression waits for show(), so it counts what was seen and not
    // what was loaded.
    v->hide();
    v->load_ad(AdRequest{});
    run_for(0.6);
    EXPECT_TRUE(v->is_loaded());
    EXPECT_FALSE(v->is_drawn());
    EXPECT_FALSE(rec.has("impression")) << "no impression while nobody sees it";
    v->show();
    frames(2);
    EXPECT_TRUE(v->is_drawn());
    EXPECT_TRUE(rec.has("impression"));
    EXPECT_EQ(v->creative(), "ads/mrec0");
}

// The two rates are set so that only one cause is possible. The no-fill rows have a fill rate and
// a failure rate of 0; the network-error rows fill for certain, so only the failure rate of 1 can
// make them fail.
struct ViewFailureCase {
    const char* name;
    bool mrec;
    double fill_rate;
    double load_failure_rate;
    int code;
};

// Named in test listings by its name, not its bytes.
void PrintTo(const ViewFailureCase& c, std::ostream* out) { *out << c.name; }

class ViewFailureTest : public PrimaryViewsTest, public ::testing::WithParamInterface<ViewFailureCase> {};

TEST_P(ViewFailureTest, AFailedLoadIsReportedAfterTheLoadTimeAndNothingIsDrawn) {
    const ViewFailureCase& c = GetParam();
    HouseAdsSettings s = settings();
    // Refers into `s`, so the changes are in the settings by the time make_primary() receives
    // them. Banners and medium rectangles have separate settings, and changing the wrong set would
    // leave the load to succeed.
    AdFormatSettings& f = c.mrec ? s.primary.mrec : s.primary.banner;
    f.fill_rate = c.fill_rate;
    f.load_failure_rate = c.load_failure_rate;
    make_primary(s);
    auto v = view(c.mrec ? AdSize::medium_rectangle() : AdSize::banner(), AdPosition::Bottom);
    v->load_ad(AdRequest{});
    run_for(0.45);
    EXPECT_TRUE(rec.events.empty());
    run_for(0.1);
    ASSERT_EQ(rec.events, (std::vector<std::string>{"failed to load"}));
    EXPECT_EQ(error->code, c.code);
    EXPECT_FALSE(v->is_loaded());
    EXPECT_FALSE(v->is_drawn());
    // Twice the load time, so a retry started by the view itself would have been answered by the
    // end of it.
    run_for(1);
    EXPECT_EQ(rec.events.size(), 1u) << "no retry of its own";
}

INSTANTIATE_TEST_SUITE_P(Failures, ViewFailureTest,
                         ::testing::Values(ViewFailureCase{"BannerNoFill", false, 0, 0, load_error::kNoFill},
                                           ViewFailureCase{"BannerNetworkError", false, 1, 1, load_error::kNetwork},
                                           ViewFailureCase{"MrecNoFill", true, 0, 0, load_error::kNoFill},
                                           ViewFailureCase{"MrecNetworkError", true, 1, 1, load_error::kNetwork}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

TEST_F(PrimaryViewsTest, AnEmptyAdUnitIdIsAnInvalidRequest) {
    make_primary();
    auto v = view(AdSize::banner(), AdPosition::Bottom, "");
    v->load_ad(AdRequest{});
    // One frame is enough: the empty id is turned down at the next update and doesn't wait out the
    // half-second load time.
    frames(1);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, load_error::kInvalidRequest);
}

TEST_F(PrimaryViewsTest, AVisibleViewRefreshesWithTheNextCreative) {
    HouseAdsSettings s = settings();
    s.primary.banner.refresh_interval = 1;
    make_primary(s);
    auto v = view(AdSize::banner(), AdPosition::Bottom);
    v->load_ad(AdRequest{});
    // The checks fall just after the moments that matter. The load is answered at 0.5 s, and one
    // interval later, at 1.5 s, a refresh starts that takes another half second. At 1.55 s it is
    // still in flight, so the count stays at 1; at 2.05 s it is 2.
    run_for(0.55);
    EXPECT_EQ(v->creative(), "ads/banner0");
    run_for(1.0);  // refresh due at 1.5 s, answered at 2.0 s
    EXPECT_EQ(rec.count("loaded"), 1u);
    run_for(0.5);
    EXPECT_EQ(rec.count("loaded"), 2u);
    EXPECT_EQ(v->creative(), "ads/banner1");
    frames(1);
    EXPECT_EQ(rec.count("impression"), 2u);
    // Hidden soon after 2 s, before the next refresh falls due at about 3 s. The three seconds
    // that follow would have room for it and its answer.
    v->hide();
    run_for(3);
    EXPECT_EQ(rec.count("loaded"), 2u) << "a hidden view does not refresh";
}

TEST_F(PrimaryViewsTest, TapsBesideABannerReachTheGame) {
    int game_clicks = 0;
    SceneObject& canvas = world->create("GameCanvas");
    canvas.add<ui::RectTransform>();
    canvas.add<ui::Canvas>();
    SceneObject& button = world->create("GameButton", &canvas);
    // The game button covers the whole canvas, so it also lies under the banner. A tap there that
    // leaves the count at 0 was taken by the banner and did not merely miss the button.
    button.add<ui::RectTransform>().set_stretch();
    button.add<ui::Image>();
    button.add<ui::Button>().on_click().subscribe([&] { ++game_clicks; });
    make_primary();
    auto v = view(AdSize::banner(), AdPosition::Bottom);
    v->load_ad(AdRequest{});
    run_for(0.6);
    tap(v->screen_rect().center());
    EXPECT_EQ(game_clicks, 0) << "the banner is above the game";
    EXPECT_FALSE(rec.has("clicked"));
    tap(play_button(v->screen_rect()));
    EXPECT_TRUE(rec.has("clicked"));
    // Far above the banner, which reaches up to about y 66, so only the game button is under this
    // point.
    tap(Vec2{270, 600});
    EXPECT_EQ(game_clicks, 1);
}

TEST_F(PrimaryViewsTest, AdaptiveSizeFollowsTheWindowsShape) {
    make_primary();
    AdSize portrait = primary->current_orientation_anchored_adaptive_banner_size(AdSize::kFullWidth);
    EXPECT_EQ(portrait.width, AdSize::kFullWidth);
    EXPECT_EQ(portrait.height, 64);
    EXPECT_NEAR(primary->screen_size_dp().x, 411, 1e-3);
    world->application().set_screen_size(960, 540);  // landscape: the short side is still 411 dp
    EXPECT_NEAR(primary->pixels_per_dp(), kPpd, 1e-4);
    AdSize landscape = primary->current_orientation_anchored_adaptive_banner_size(AdSize::kFullWidth);
    // The short side stays at 411 dp and is now the height; 15 % of that is 61.65, rounded to 62.
    // In portrait the height is about 731 dp and 15 % of it nearly 110, so the limit doesn't come
    // into play and the size stays 64.
    EXPECT_EQ(landscape.height, 62) << "at most 15 % of the screen's height";
    EXPECT_EQ(primary->current_orientation_anchored_adaptive_banner_size(320).height, 50);
    world->application().set_screen_size(kScreenW, kScreenH);
}

TEST_F(PrimaryViewsTest, DestroyingTheNetworkTakesItsViewsAndLeavesThemInert) {
    make_primary();
    auto v = view(AdSize::banner(), AdPosition::Bottom);
    v->load_ad(AdRequest{});
    run_for(0.6);
    ASSERT_TRUE(world->find("BannerView"));
    // Reverses the usual order, in which a test's local view goes before TearDown() drops the
    // network. The scene objects of both must go at once, while `v` remains as an object that can
    // still be called.
    primary.reset();
    EXPECT_FALSE(world->find("BannerView"));
    EXPECT_FALSE(world->find("PrimaryAdNetwork"));
    v->show();
    v->load_ad(AdRequest{});
    frames(2);
    // Destroyed here on purpose, with the world still alive but the network gone, so the view's
    // destructor also runs without its network.
    v.reset();
}

// --- initialisation and app state ------------------------------------------------------------

class PrimaryNetworkTest : public AdsTest {};

TEST_F(PrimaryNetworkTest, InitialisationCompletesWithTheSettingsAdapters) {
    HouseAdsSettings s = settings();
    // The checks at 0.2 s and 0.3 s bracket the quarter second. Until the callback has run,
    // is_initialized() stays false.
    s.primary.initialization_time = 0.25;
    s.primary.adapters = {{"HouseAdapter", {AdapterState::Ready, "house", 12}},
                          {"OtherAdapter", {AdapterState::NotReady, "off", 0}}};
    make_primary(s);
    std::optional<InitializationStatus> status;
    primary->initialize([&](const InitializationStatus& st) {
        rec.add("initialised");
        status = st;
    });
    EXPECT_FALSE(primary->is_initialized());
    run_for(0.2);
    EXPECT_FALSE(status);
    run_for(0.1);
    ASSERT_TRUE(status);
    EXPECT_TRUE(primary->is_initialized());
    ASSERT_EQ(status->adapters.size(), 2u);
    EXPECT_EQ(status->adapters.at("HouseAdapter").state, AdapterState::Ready);
    EXPECT_EQ(status->adapters.at("HouseAdapter").latency_ms, 12);
    EXPECT_EQ(status->adapters.at("OtherAdapter").state, AdapterState::NotReady);

    primary->initialize([&](const InitializationStatus&) { rec.add("initialised"); });
    // Still 1 straight after the call: even when the network is already initialised, the callback
    // isn't run inside initialize(). It comes with the next frame, without waiting the quarter
    // second again.
    EXPECT_EQ(rec.count("initialised"), 1u);
    frames(1);
    EXPECT_EQ(rec.count("initialised"), 2u) << "a second call completes again";
    EXPECT_FALSE(rec.off_main_thread);

    primary->set_raise_ad_events_on_main_thread(true);
    primary->set_ios_app_pause_on_background(true);
    EXPECT_TRUE(primary->raise_ad_events_on_main_thread());
    EXPECT_TRUE(primary->ios_app_pause_on_background());
}

TEST_F(PrimaryNetworkTest, AppStateFollowsTheApplicationsPauseEvent) {
    make_primary();
    std::vector<AppState> states;
    primary->app_state_changed().subscribe([&](AppState st) {
        rec.add(app_state_name(st));
        states.push_back(st);
    });
    // No frame is stepped before the results are compared, so the handler has to run inside
    // set_paused() itself. That differs from the ad events, which come with an update.
    world->application().set_paused(true);
    world->application().set_paused(false);
    EXPECT_EQ(states, (std::vector<AppState>{AppState::Background, AppState::Foreground}));
    EXPECT_EQ(rec.events, (std::vector<std::string>{"Background", "Foreground"}));
    // The application outlives the network here, so the network has to stop listening to the pause
    // event when it is destroyed; a leftover subscription would call into a deleted object at the
    // next pause.
    primary.reset();
    world->application().set_paused(true);  // no network any more: nobody is told
    EXPECT_EQ(states.size(), 2u);
}

}  // namespace
}  // namespace lacq::test
