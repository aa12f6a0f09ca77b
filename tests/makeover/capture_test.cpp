// The capture that ends a makeover, on the shipped makeover scene: the play counter and the
// unlock, the picture of the screen without the menu buttons in "abc.png", the picture panel
// 0.5 s later, a picture that cannot be read, and the rectangle capture `shooting` on a small
// scene file of its own.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/automation/screen_rect.h"
#include "engine/core/log.h"
#include "engine/render/image.h"
#include "engine/render/texture.h"
#include "engine/scene/scene_file.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/makeover/GameManager.h"
#include "game/makeover/shooting.h"
#include "tests/makeover/makeover_fixture.h"
#include "platform/gallery/gallery.h"
#include "tests/support/temp_dir.h"

namespace lacq::test {
namespace {

namespace fs = std::filesystem;
using game::GameManager;

const char* const kMenuButtons[] = {"settingBtn", "homeBtn", "replayBtn", "storeBtn", "soundBtn", "captureBtn"};

class CaptureTest : public MakeoverSceneTest {
protected:
    static void SetUpTestSuite() { open_host(540, 960); }

    void SetUp() override {
        MakeoverSceneTest::SetUp();
        world->application().set_persistent_data_path(folder.path().string());
    }

    // The makeover scene after the tutorial, at play count `count`.
    GameManager& start(int count) {
        first_run_state(1);
        world->prefs().set_int("playingvalue", count);
        world->load_scene_now(game::kMakeoverScene);
        world->step();
        return *at("GameManager").get<GameManager>();
    }
    fs::path picture_file() const { return folder.path() / "abc.png"; }
    const Sprite& shown_picture() { return at("capimg").get<ui::Image>()->sprite; }
    std::vector<std::string> hidden_menu_buttons() {
        std::vector<std::string> hidden;
        for (const char* b : kMenuButtons)
            if (!shown(b)) hidden.push_back(b);
        return hidden;
    }
    // The window pixel at the centre of an object's rectangle, read from a picture.
    Color32 pixel_at_centre(const Image& picture, const char* path) {
        std::optional<Rect> r = automation::window_rect(*world, at(path));
        if (!r) {
            ADD_FAILURE() << path << " has no rectangle on screen";
            return {};
        }
        int x = static_cast<int>(r->x + r->width / 2);
        int y_from_top = static_cast<int>(r->y + r->height / 2);
        return picture.pixel(x, picture.height() - 1 - y_from_top);
    }

    TempDir folder;
};

TEST_F(CaptureTest, ACaptureCountsTheMakeoverUnlocksTheNextItemAndShowsThePictureHalfASecondLater) {
    struct Case {
        int count_before, count_after;
        const char* unlocked;  // nullptr: nothing unlocks
        int unlock_picture;    // element of unlockingobj on the unlock panel, -1 unchanged
    } cases[] = {
        {0, 1, "skin2", 0},
        {4, 5, "nail_des3", 4},
        {71, 71, nullptr, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("play count " + std::to_string(c.count_before));
        GameManager& gm = start(c.count_before);
        std::string panel_picture = at("panelimg").get<ui::Image>()->sprite.name;
        std::vector<std::pair<std::string, int>> locks;
        for (const char* key : {"skin2", "nail_des3", "color19"}) locks.push_back({key, world->prefs().get_int(key)});

        gm.screenShot();
        EXPECT_EQ(effect(), "camera");
        EXPECT_EQ(world->prefs().get_int("playingvalue"), c.count_after);
        for (const auto& [key, before] : locks)
            EXPECT_EQ(world->prefs().get_int(key), c.unlocked && key == c.unlocked ? 0 : before) << key;
        std::string expected_panel = c.unlock_picture < 0 ? panel_picture : gm.unlockingobj[c.unlock_picture].name;
        EXPECT_EQ(at("panelimg").get<ui::Image>()->sprite.name, expected_panel);

        // The menu goes while the picture is taken and the waiting overlay is up.
        world->run_frames(3);
        EXPECT_EQ(hidden_menu_buttons().size(), 6u);
        EXPECT_TRUE(fs::exists(picture_file()));
        world->run_frames(24);  // 0.45 s after the request
        EXPECT_FALSE(gm.load_s01_texture) << "the picture is shown before its 0.5 s";
        EXPECT_TRUE(shown("waitingscreen"));
        world->run_frames(6);  // 0.55 s
        ASSERT_TRUE(gm.load_s01_texture);
        EXPECT_EQ(gm.load_s01_texture->width(), 540);
        EXPECT_EQ(gm.load_s01_texture->height(), 960);
        EXPECT_EQ(shown_picture().texture, gm.load_s01_texture);
        EXPECT_EQ(shown_picture().rect.width, 540);
        EXPECT_FALSE(shown("waitingscreen"));
        EXPECT_TRUE(shown("screenshotpanel"));
        EXPECT_TRUE(hidden_menu_buttons().empty());
        EXPECT_TRUE(shown("footer"));
        EXPECT_EQ(world->prefs().get_int("playingvalue"), c.count_after) << "counted once";
    }
}

TEST_F(CaptureTest, ThePictureShowsTheHandAndTheFooterButNotTheMenuButtons) {
    GameManager& gm = start(2);
    render().capture_screenshot((folder.path() / "before.png").string());
    world->step();
    std::optional<Image> before = Image::load_file((folder.path() / "before.png").string());
    ASSERT_TRUE(before);
    gm.screenShot();
    world->step();
    std::optional<Image> picture = Image::load_file(picture_file().string());
    ASSERT_TRUE(picture);
    ASSERT_EQ(picture->width(), 540);
    ASSERT_EQ(picture->height(), 960);
    // Where the capture and settings buttons sit, the picture shows what lies behind them.
    for (const char* button : {"captureBtn", "settingBtn"})
        EXPECT_NE(pixel_at_centre(*picture, button), pixel_at_centre(*before, button)) << button;
    for (const char* kept : {"footersliderSelection_0", "footersliderSelection_4", "maincanvas/hand/defaultnails2"})
        EXPECT_EQ(pixel_at_centre(*picture, kept), pixel_at_centre(*before, kept)) << kept;
}

TEST_F(CaptureTest, ASecondCaptureReplacesTheFileAndThePictureAndLeavesNothingBeside) {
    GameManager& gm = start(2);
    gm.screenShot();
    wait(0.6);
    std::shared_ptr<Texture> first = gm.load_s01_texture;
    ASSERT_TRUE(first);
    std::uintmax_t first_size = fs::file_size(picture_file());
    gm.bg_img_change(1);  // a different picture
    gm.screenShot();
    wait(0.6);
    ASSERT_TRUE(gm.load_s01_texture);
    EXPECT_NE(gm.load_s01_texture, first);
    EXPECT_EQ(shown_picture().texture, gm.load_s01_texture);
    EXPECT_NE(fs::file_size(picture_file()), first_size);
    EXPECT_EQ(world->prefs().get_int("playingvalue"), 4);
    EXPECT_EQ(listing(folder.path()), std::vector<std::string>{"abc.png"});
}

TEST_F(CaptureTest, APictureThatCannotBeReadKeepsThePreviousOneAndGivesTheMenuBack) {
    // A file cut short (a disk that filled up, say) and one that is not a picture at all, each
    // after a good capture and on a panel that never had one.
    struct Case {
        const char* name;
        bool earlier_picture;
        bool truncate;  // else not a PNG at all
    } cases[] = {{"truncated after a good capture", true, true},
                 {"not a picture, nothing shown before", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameManager& gm = start(3);
        if (c.earlier_picture) {
            gm.screenShot();
            wait(0.6);
        }
        std::shared_ptr<Texture> previous = gm.load_s01_texture;
        Sprite previous_sprite = shown_picture();
        gm.screenShot();
        world->step();  // the new picture is written at the end of this frame
        std::uintmax_t size = fs::file_size(picture_file());
        if (c.truncate) fs::resize_file(picture_file(), size / 2);
        else write_text(picture_file(), "not a picture");
        size_t first = Log::line_count();
        wait(0.6);
        std::string log = log_since(first);
        EXPECT_NE(log.find(picture_file().string() + ": the captured picture cannot be read"), std::string::npos) << log;
        EXPECT_EQ(gm.load_s01_texture, previous);
        EXPECT_EQ(shown_picture().texture, previous_sprite.texture);
        EXPECT_TRUE(hidden_menu_buttons().empty());
        EXPECT_TRUE(shown("footer"));
        EXPECT_FALSE(shown("waitingscreen"));
        gm.sharetohome();  // the player carries on
        EXPECT_TRUE(shown("unlockpanel"));
    }
}

TEST_F(CaptureTest, TheUnlockPanelOpensAfterEveryCaptureAndItsOkLeadsToTheMenu) {
    // What the panel says, shows and offers after a capture at each count: the item unlocked
    // and one more for a rewarded ad while any is left; at the end, that everything is.
    struct Case {
        int count;
        const char* words;
        const char* picture;
        bool one_more;
    };
    for (const Case& c : {Case{0, "You unlocked a new item!", "skin2", true},
                          Case{69, "You unlocked a new item!", "color18", true},
                          Case{70, "You unlocked a new item!", "color19", false},
                          Case{71, "Everything is unlocked!", "all_unlocked", false}}) {
        SCOPED_TRACE(c.count);
        GameManager& gm = start(c.count);
        gm.screenShot();
        wait(0.6);
        EXPECT_FALSE(shown("unlockpanel"));
        gm.sharetohome();
        EXPECT_EQ(effect(), "button");
        EXPECT_TRUE(shown("unlockpanel"));
        EXPECT_EQ(at("unlockwords").get<ui::Text>()->text(), c.words);
        EXPECT_EQ(at("panelimg").get<ui::Image>()->sprite.name, c.picture);
        EXPECT_EQ(shown("unlockmorebtn"), c.one_more);
        if (c.count == 70) {
            EXPECT_EQ(world->prefs().get_int("color19"), 0);
        }
    }
    call(*at("GameManager").get<GameManager>(), "unlockok");
    world->step();
    world->step();
    EXPECT_EQ(world->scene_index(), game::kMainMenuScene);
}

TEST_F(CaptureTest, SaveKeepsEachCaptureOnceInTheAlbumAndSaysWhereItWent) {
    TempDir pictures;
    platform::Gallery gallery(platform::GallerySettings{(pictures.path() / "Photos").string()});
    world->provide(gallery);
    GameManager& gm = start(5);
    fs::path album = pictures.path() / "Photos" / "Lacqueria";
    auto note = [&] { return shown("savenote") ? at("savenote").get<ui::Text>()->text() : std::string(); };
    // The gallery's answer reaches the panel at the next frame.
    auto press_save = [&] {
        call(gm, "shareBtn");
        gallery.wait_idle();
        world->step();
    };
    for (int background : {1, 2}) {
        SCOPED_TRACE(background);
        gm.bg_img_change(background);
        gm.screenShot();
        wait(0.6);
        EXPECT_EQ(note(), "") << "a new picture is not saved yet";
        press_save();
        EXPECT_EQ(effect(), "button");
        EXPECT_EQ(note(), "Saved to Photos › Lacqueria");
        press_save();
        EXPECT_EQ(note(), "Already saved to Photos › Lacqueria");
    }
    // One file a capture, never one over another, each the keepsake at the layout's size.
    ASSERT_EQ(listing(album), (std::vector<std::string>{"My Art 2.png", "My Art.png"}));
    std::optional<Image> first = Image::load_file((album / "My Art.png").string());
    std::optional<Image> second = Image::load_file((album / "My Art 2.png").string());
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->width(), 1080);
    EXPECT_EQ(first->height(), 1920);
    EXPECT_FALSE(first->pixels() == second->pixels()) << "two backgrounds, two pictures";
}

TEST_F(CaptureTest, ASaveThatFailsSaysWhyAndMayBeTriedAgain) {
    TempDir pictures;
    // The pictures folder's name is taken by a file, so no album can be made in it.
    write_text(pictures.path() / "taken", "not a folder");
    platform::Gallery gallery(platform::GallerySettings{(pictures.path() / "taken").string()});
    world->provide(gallery);
    GameManager& gm = start(5);
    gm.screenShot();
    wait(0.6);
    for (int attempt : {1, 2}) {
        SCOPED_TRACE(attempt);
        call(gm, "shareBtn");
        gallery.wait_idle();
        world->step();
        EXPECT_TRUE(shown("savenote"));
        EXPECT_EQ(at("savenote").get<ui::Text>()->text(), "Could not save: the picture could not be written");
    }
}

// --- the rectangle capture ---------------------------------------------------------------

class ShootingTest : public MakeoverSceneTest {
protected:
    static void SetUpTestSuite() { open_host(540, 960); }
};

TEST_F(ShootingTest, CapturesTheRoundedRectangleCentredOnItsPositionIntoTheDataPathAsItIs) {
    EXPECT_EQ(game::shooting::pixel_count(301.5f), 302);
    EXPECT_EQ(game::shooting::pixel_count(300.5f), 300);
    EXPECT_EQ(game::shooting::pixel_count(200.49f), 200);
    EXPECT_EQ(game::shooting::pixel_count(200.51f), 201);

    TempDir folder;
    // The data path is used as it is: a trailing part of a name, not a folder.
    std::string data_path = (folder.path() / "pictures-").string();
    Application& app = world->application();
    std::string assets_data_path = app.data_path();
    app.set_data_path(data_path);
    auto errors = scene::load_scene_file(*world, std::string(LACQ_TEST_ASSETS) + "/scenes/shooting_fixture.json",
                                         {app.assets_path(), app.sounds_path()});
    ASSERT_TRUE(errors.empty()) << errors.front().line();
    world->step();
    auto* shooter = world->find("Frame")->get<game::shooting>();
    ASSERT_NE(shooter, nullptr);
    EXPECT_EQ(shooter->width, 302);
    EXPECT_EQ(shooter->height, 200);
    EXPECT_EQ(shooter->picture_path(), data_path + "ScreenShot.png");

    render().capture_screenshot((folder.path() / "whole.png").string());
    call(*shooter, "btn");
    world->step();
    std::optional<Image> part = Image::load_file(data_path + "ScreenShot.png");
    std::optional<Image> whole = Image::load_file((folder.path() / "whole.png").string());
    ASSERT_TRUE(part);
    ASSERT_TRUE(whole);
    ASSERT_EQ(part->width(), 302);
    ASSERT_EQ(part->height(), 200);
    // The frame sits at (300, 500) of the screen: its picture starts 151 pixels left of that
    // and 100 below.
    int left = 300 - 151, bottom = 500 - 100;
    for (int y = 0; y < 200; y += 7)
        for (int x = 0; x < 302; x += 5)
            ASSERT_EQ(part->pixel(x, y), whole->pixel(left + x, bottom + y)) << x << "," << y;
    // And not one pixel further: red ends at x = 150 and green at y = 400.
    const Color32 red{255, 0, 0, 255}, green{0, 255, 0, 255}, blue{0, 0, 255, 255};
    EXPECT_EQ(part->pixel(0, 10), red);
    EXPECT_EQ(part->pixel(1, 10), blue);
    EXPECT_EQ(part->pixel(10, 0), blue);
    EXPECT_EQ(whole->pixel(left + 10, bottom - 1), green);
    app.set_data_path(assets_data_path);
}

}  // namespace
}  // namespace lacq::test
