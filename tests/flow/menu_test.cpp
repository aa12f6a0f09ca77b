// The main menu as the game ships it: the first frame's ads and mute switch, the music button,
// play through the loading panel to the makeover scene, the links and the exit button.
#include "tests/flow/flow_fixture.h"

#include <optional>

#include "engine/core/settings.h"
#include "engine/prefs/pref_store.h"

namespace lacq::game::test_flow {
namespace {

// The stored switch on the menu's first frame. "Image" absent reads 0; any value but 0 and 1
// leaves the button's scene look and the players' flags as they were.
TEST_F(FlowTest, TheMenusFirstFrameAppliesTheMuteSwitch) {
    struct Case {
        const char* what;
        std::optional<int> image;
        bool muted_before;
        std::string sprite;
        bool muted_after;
    };
    const Case cases[] = {
        {"absent", std::nullopt, true, "ui/btn_music_on", false},
        {"muted", 1, false, "ui/btn_music_off", true},
        {"a value the game never writes", 7, true, "ui/btn_music_on", true},
        {"a value the game never writes, players on", 7, false, "ui/btn_music_on", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        start_at(0);
        if (c.image) world.prefs().set_int("Image", *c.image);
        music().set_mute(c.muted_before);
        effects().set_mute(c.muted_before);
        clear_ads();
        world.load_scene(2);
        world.step();
        ASSERT_EQ(world.scene_index(), 2);
        world.step();
        EXPECT_EQ(sprite_of("soundBtn"), c.sprite);
        EXPECT_EQ(music().mute(), c.muted_after);
        EXPECT_EQ(effects().mute(), c.muted_after);
        EXPECT_EQ(count("ShowBanner"), 1);
        EXPECT_EQ(count("RequestInterstitial"), 1);
        EXPECT_EQ(world.time().time_scale(), 1.0f);
    }
}

// From muted, one press unmutes both players, shows the sound-on picture and stores 0 for
// the next launch; the click was asked for before the flags changed, so it is heard. The
// next press mutes again and cuts the click off.
TEST_F(FlowTest, TheMusicButtonTogglesTheSwitchAndSavesItAtOnce) {
    start_at(0);
    world.prefs().set_int("Image", 1);
    world.load_scene(2);
    world.step();
    world.step();
    ASSERT_TRUE(music().mute());

    press("soundBtn");
    EXPECT_EQ(saved_int("Image"), 0) << "stored durably, not only in memory";
    EXPECT_TRUE(saved_has("Image"));
    EXPECT_EQ(sprite_of("soundBtn"), "ui/btn_music_on");
    EXPECT_FALSE(music().mute());
    EXPECT_FALSE(effects().mute());
    EXPECT_TRUE(effects().is_playing());
    EXPECT_EQ(effects().clip()->name(), "button");

    run_for(0.5);
    press("soundBtn");
    EXPECT_EQ(saved_int("Image"), 1);
    EXPECT_EQ(sprite_of("soundBtn"), "ui/btn_music_off");
    EXPECT_TRUE(music().mute());
    EXPECT_TRUE(effects().mute()) << "the click plays on silently";
    EXPECT_TRUE(effects().is_playing());
    EXPECT_TRUE(music().is_playing()) << "muting keeps the music running";

    // A value the game never writes: the press clicks and changes nothing else.
    world.prefs().set_int("Image", 5);
    press("soundBtn");
    EXPECT_EQ(world.prefs().get_int("Image"), 5);
    EXPECT_EQ(sprite_of("soundBtn"), "ui/btn_music_off");
    EXPECT_TRUE(music().mute());
}

TEST_F(FlowTest, PlayShowsTheLoadingPanelThenAnInterstitialAndTheMakeoverSceneAfterThreeSeconds) {
    reach_menu();
    EXPECT_FALSE(active("loadingpanel"));
    press("playbtn");
    EXPECT_EQ(effects().clip()->name(), "button");
    EXPECT_TRUE(active("loadingpanel"));
    run_for(2.9);
    EXPECT_EQ(count("ShowInterstitial"), 0);
    EXPECT_EQ(world.scene_index(), 2);
    run_for(0.2);
    EXPECT_EQ(count("ShowInterstitial"), 1);
    EXPECT_EQ(world.scene_index(), 3);
    // The makeover scene's menu leads home: the settings button slides it out.
    world.step();
    press("settingBtn");
    run_for(0.5);
    press("homeBtn");
    world.step();
    EXPECT_EQ(world.scene_index(), 2);
}

TEST_F(FlowTest, TheLinkButtonsClickAndCallTheirAdManagerOperations) {
    struct Case {
        const char* button;
        const char* call;
    };
    const Case cases[] = {{"P_policy", "PrivacyOptions"}, {"more", "MoreGames"}};
    reach_menu();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        clear_ads();
        effects().stop();
        press(c.button);
        EXPECT_EQ(ad_calls(), std::vector<std::string>{c.call});
        EXPECT_EQ(effects().clip()->name(), "button");
        EXPECT_TRUE(effects().is_playing());
        EXPECT_EQ(world.scene_index(), 2);
    }
}

// The splash's privacy link goes to the address the settings give, through the engine's link
// opener.
TEST_F(FlowTest, TheSplashPrivacyLinkOpensTheAddressOfTheSettings) {
    Settings settings(nlohmann::json{{"links", {{"privacy_policy", "https://publisher.example/privacy"}}}});
    world.provide(settings);
    std::vector<std::string> opened;
    world.application().set_url_opener([&opened](const std::string& url) { opened.push_back(url); });
    start_at(0);
    press("privacyPolicyClicked");
    EXPECT_EQ(opened, std::vector<std::string>{"https://publisher.example/privacy"});
    EXPECT_EQ(world.scene_index(), 0);
}

TEST_F(FlowTest, TheExitButtonShowsTheQuitPopUpWithoutAClickAndYesSavesAndQuits) {
    reach_menu();
    run_for(1);
    ASSERT_FALSE(effects().is_playing());
    press("EXIT");
    EXPECT_FALSE(effects().is_playing()) << "no click sound for the exit button";
    EXPECT_EQ(effects().clip(), nullptr);
    EXPECT_TRUE(active("PopupCanvas/popUpCanvas"));
    EXPECT_EQ(text_of("popUpHeadingText"), "Alert");
    EXPECT_EQ(text_of("popUpMessageText"), "Are you sure you want to quit this game?");

    world.prefs().set_int("playingvalue", 9);  // written, not yet saved
    press("appQuitYesButton");
    EXPECT_TRUE(world.application().quit_requested());
    EXPECT_EQ(saved_int("playingvalue"), 9) << "quitting saves first";
}

}  // namespace
}  // namespace lacq::game::test_flow
