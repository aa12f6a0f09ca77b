// Pictures of the house ads over a game screen, as a player sees them: an interstitial, a
// rewarded ad counting down and a banner at the bottom. Written to
// <build>/tests/ads_screenshots/ for people to look at; the test checks they were written and
// that the ad, not the game, fills the frame where it should.
#include <filesystem>

#include "engine/ui/image.h"
#include "tests/ads/ads_fixture.h"

namespace lacq::test {
namespace {

class AdsScreenshotTest : public AdsTest {
protected:
    void SetUp() override {
        AdsTest::SetUp();
        folder = std::string(LACQ_TEST_BINARY_DIR) + "/ads_screenshots";
        std::filesystem::create_directories(folder);
        game_screen();
    }
    // A makeover screen in the 1080 × 1920 reference: backdrop, the hand, the top buttons and
    // the footer, leaving the bottom strip for the banner.
    void game_screen() {
        SceneObject& canvas = world->create("GameCanvas");
        canvas.add<ui::RectTransform>();
        canvas.add<ui::Canvas>();
        auto image = [&](const std::string& sprite, Vec2 anchor, Vec2 size, Vec2 pos) {
            SceneObject& o = world->create(sprite, &canvas);
            o.add<ui::RectTransform>().set_fixed(anchor, size, pos);
            auto& img = o.add<ui::Image>();
            img.sprite = sprites.get(sprite);
            img.preserve_aspect = true;
        };
        SceneObject& bg = world->create("bg", &canvas);
        bg.add<ui::RectTransform>().set_stretch();
        bg.add<ui::Image>().sprite = sprites.get("bg/bg0");
        image("skin/skin0", {0.5f, 0.5f}, {1080, 1400}, {0, 120});
        image("ui/btn_settings", {0, 1}, {180, 180}, {130, -130});
        image("ui/btn_capture", {1, 1}, {180, 180}, {-130, -130});
        image("panel/footer", {0.5f, 0}, {1080, 260}, {0, 130 + 130});
    }
    std::string shoot(const std::string& name) {
        std::string path = folder + "/" + name;
        std::filesystem::remove(path);
        s_render->capture_screenshot(path);
        frames(1);
        EXPECT_EQ(s_render->last_screenshot(), path);
        EXPECT_TRUE(std::filesystem::exists(path));
        std::printf("screenshot: %s\n", path.c_str());
        return path;
    }
    std::string folder;
};

TEST_F(AdsScreenshotTest, HouseInterstitialWithItsCloseButton) {
    make_primary();
    std::unique_ptr<InterstitialAd> ad;
    InterstitialAd::load(*primary, "interstitial", AdRequest{},
                         [&](std::unique_ptr<InterstitialAd> a, std::optional<AdError>) { ad = std::move(a); });
    ASSERT_TRUE(run_until([&] { return ad != nullptr; }, 2));
    ad->show();
    run_for(2.2);
    ASSERT_TRUE(overlay_part("CloseButton")->active_self());
    shoot("house_interstitial.png");
}

TEST_F(AdsScreenshotTest, RewardedAdCountingDown) {
    make_primary();
    std::unique_ptr<RewardedAd> ad;
    RewardedAd::load(*primary, "rewarded", AdRequest{},
                     [&](std::unique_ptr<RewardedAd> a, std::optional<AdError>) { ad = std::move(a); });
    ASSERT_TRUE(run_until([&] { return ad != nullptr; }, 2));
    ad->show([](const Reward&) {});
    run_for(1.3);
    shoot("house_rewarded_countdown.png");
}

TEST_F(AdsScreenshotTest, BannerAtTheBottomOfTheScreen) {
    keeper.keep = true;
    make_primary();
    BannerView banner(*primary, "banner", AdSize::banner(), AdPosition::Bottom);
    banner.load_ad(AdRequest{});
    run_for(0.6);
    ASSERT_TRUE(banner.is_drawn());
    shoot("house_banner_bottom.png");
    // Adaptive, at the full width, for comparison.
    BannerView adaptive(*primary, "banner",
                        primary->current_orientation_anchored_adaptive_banner_size(AdSize::kFullWidth), AdPosition::Bottom);
    banner.hide();
    adaptive.load_ad(AdRequest{});
    run_for(0.6);
    shoot("house_banner_adaptive_bottom.png");
}

// A taller phone (19.5 : 9): the creative keeps its shape between black bars, the badge and the
// close button sit at the screen's corners, and the bars take taps without opening the link;
// only the creative's button does.
class TallPhoneScreenshotTest : public AdsScreenshotTest {
protected:
    static void SetUpTestSuite() { open_display(540, 1170); }
};

TEST_F(TallPhoneScreenshotTest, InterstitialBetweenBlackBars) {
    make_primary();
    std::unique_ptr<InterstitialAd> ad;
    InterstitialAd::load(*primary, "interstitial", AdRequest{},
                         [&](std::unique_ptr<InterstitialAd> a, std::optional<AdError>) { ad = std::move(a); });
    ASSERT_TRUE(run_until([&] { return ad != nullptr; }, 2));
    ad->show();
    run_for(2.2);
    shoot("house_interstitial_tall_phone.png");
    Vec2 close = centre_of(*overlay_part("CloseButton"));
    EXPECT_GT(close.y, 1170 - 60) << "at the screen's corner, in the bar above the creative";
    tap(Vec2{270, 20});
    EXPECT_TRUE(links.empty()) << "the bars are not the creative";
    tap(Vec2{270, 585});
    EXPECT_TRUE(links.empty()) << "beside its button the creative opens nothing";
    tap(centre_of(overlay_part("Creative")->transform().find_child("CallToAction")->object()));
    EXPECT_EQ(links.size(), 1u);
}

}  // namespace
}  // namespace lacq::test
