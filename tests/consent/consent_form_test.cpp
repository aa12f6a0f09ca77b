// The consent form on a real offscreen GL screen, answered through real taps (input -> event
// system -> buttons), the answer kept in the data folder and read back by the next launch.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/automation/screen_rect.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/render/display.h"
#include "engine/render/render_system.h"
#include "engine/render/sprite_library.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_renderer.h"
#include "platform/consent/consent_form.h"
#include "platform/consent/consent_service.h"
#include "tests/render/gl_fixture.h"
#include "tests/support/frame_keeper.h"
#include "tests/support/temp_dir.h"

namespace lacq::platform {
namespace {

// What a completion saw, each time it was called.
struct Calls {
    int count = 0;
    ConsentResult last;
    bool on_test_thread = true;
    ConsentService::Completion record() {
        auto main = std::this_thread::get_id();
        return [this, main](const ConsentResult& r) {
            ++count;
            last = r;
            on_test_thread = on_test_thread && std::this_thread::get_id() == main;
        };
    }
};

std::string read_file(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A 540x960 offscreen screen (the window's default size, half the reference layout) with the
// engine's input, UI and render systems and the game's sprites, as the game runs them.
class ConsentFormTest : public ::testing::Test {
protected:
    static constexpr int kWidth = 540, kHeight = 960;

    static void SetUpTestSuite() {
        Display::Created created = Display::create_headless(kWidth, kHeight);
        ASSERT_TRUE(created) << created.error;
        s_display = std::move(created.display);
        s_render = std::make_unique<RenderSystem>(*s_display, std::string(LACQ_SOURCE_ASSETS) + "/shaders");
        s_ui = std::make_unique<ui::UiRenderer>(*s_render);
        s_sprites = std::make_unique<SpriteLibrary>(std::string(LACQ_SOURCE_ASSETS) + "/sprites");
    }
    static void TearDownTestSuite() {
        s_sprites.reset();
        s_ui.reset();
        s_render.reset();
        s_display.reset();
    }

    void SetUp() override {
        ASSERT_TRUE(s_display) << "no display";
        start_launch();
    }
    void TearDown() override {
        service.reset();
        world.reset();
    }

    // A fresh world on the same data folder: the next launch of the game.
    void start_launch(ConsentSettings settings = {}) {
        service.reset();
        world.reset();
        world = std::make_unique<World>();
        world->application().set_persistent_data_path(dir.path().string());
        world->application().set_screen_size(kWidth, kHeight);
        input.set_picture(PictureFrame::fit(kWidth, kHeight));
        for (FrameSystem* s : std::initializer_list<FrameSystem*>{&input, &events, s_render.get(), s_ui.get(), &keeper})
            world->add_system(*s);
        keeper.render = s_render.get();
        world->provide(*s_sprites);
        settings.privacy_url = "https://lacqueria.example/privacy";
        service = std::make_unique<ConsentService>(*world, settings, [this](const std::string& url) { opened.push_back(url); });
    }

    void update_and_wait() {
        Calls update;
        service->request_consent_info_update({}, update.record());
        world->step();
        ASSERT_EQ(update.count, 1);
        ASSERT_FALSE(update.last.has_value());
    }

    // A press and a release at the centre of the object, through Input as a mouse gives them,
    // after a frame has laid it out and drawn it (a player sees it before tapping).
    void tap(const std::string& path) {
        world->step();
        SceneObject* o = world->find_path(path);
        ASSERT_NE(o, nullptr) << path;
        auto rect = automation::window_rect(*world, *o);
        ASSERT_TRUE(rect.has_value()) << path;
        tap_at({rect->x + rect->width / 2, rect->y + rect->height / 2});
    }
    // Window pixels, top-left origin.
    void tap_at(Vec2 point) {
        input.pointer_down(point);
        input.pointer_up(point);
        world->run_frames(2);
    }

    SceneObject* form() { return world->find(ConsentForm::kObjectName); }
    std::string stored_answer() {
        std::string text = read_file(dir.file("consent.json"));
        auto doc = nlohmann::json::parse(text, nullptr, false);
        return doc.is_object() && doc.contains("answer") ? doc["answer"].get<std::string>() : "(" + text + ")";
    }

    static inline std::unique_ptr<Display> s_display;
    static inline std::unique_ptr<RenderSystem> s_render;
    static inline std::unique_ptr<ui::UiRenderer> s_ui;
    static inline std::unique_ptr<SpriteLibrary> s_sprites;
    test::TempDir dir;
    Input input;
    ui::EventSystem events;
    test::FrameKeeper keeper;
    std::unique_ptr<World> world;
    std::unique_ptr<ConsentService> service;
    std::vector<std::string> opened;
};

TEST_F(ConsentFormTest, ConsentTappedOnTheFormAllowsAdsAndIsKeptForTheNextLaunch) {
    EXPECT_EQ(service->status(), ConsentStatus::Unknown);
    EXPECT_FALSE(service->can_request_ads());
    update_and_wait();
    EXPECT_EQ(service->status(), ConsentStatus::Required);

    Calls dismissed;
    service->load_and_show_consent_form_if_required(dismissed.record());
    ASSERT_NE(form(), nullptr) << "the form is on screen at once";
    EXPECT_TRUE(service->is_form_showing());
    tap("ConsentForm/ConsentCard/consentPrivacyLink");
    EXPECT_EQ(opened, (std::vector<std::string>{"https://lacqueria.example/privacy"}));
    EXPECT_NE(form(), nullptr) << "the privacy link leaves the form open";
    EXPECT_EQ(dismissed.count, 0);

    tap("ConsentForm/ConsentCard/consentAccept");
    world->step();
    EXPECT_EQ(dismissed.count, 1);
    EXPECT_FALSE(dismissed.last.has_value()) << dismissed.last->message;
    EXPECT_TRUE(dismissed.on_test_thread);
    EXPECT_EQ(form(), nullptr);
    EXPECT_EQ(service->status(), ConsentStatus::Obtained);
    EXPECT_TRUE(service->can_request_ads());
    EXPECT_EQ(stored_answer(), "consent");

    // The next launch may request ads before its first update, and asks nothing.
    start_launch();
    EXPECT_EQ(service->status(), ConsentStatus::Obtained);
    EXPECT_TRUE(service->can_request_ads());
    update_and_wait();
    Calls again;
    service->load_and_show_consent_form_if_required(again.record());
    EXPECT_EQ(form(), nullptr);
    world->step();
    EXPECT_EQ(again.count, 1);
    EXPECT_FALSE(again.last.has_value());
    EXPECT_TRUE(service->can_request_ads());
}

TEST_F(ConsentFormTest, RefusalTappedOnTheFormAllowsNoAdsAndTheNextLaunchAsksAgain) {
    update_and_wait();
    Calls dismissed;
    service->load_and_show_consent_form_if_required(dismissed.record());
    tap("ConsentForm/ConsentCard/consentDecline");
    world->step();
    EXPECT_EQ(dismissed.count, 1);
    EXPECT_FALSE(dismissed.last.has_value());
    EXPECT_EQ(form(), nullptr);
    EXPECT_EQ(service->status(), ConsentStatus::Required);
    EXPECT_FALSE(service->can_request_ads());
    EXPECT_EQ(stored_answer(), "refusal");

    // Not again in this launch...
    Calls same_launch;
    service->load_and_show_consent_form_if_required(same_launch.record());
    world->step();
    EXPECT_EQ(form(), nullptr);
    EXPECT_EQ(same_launch.count, 1);

    // ...but at the next one.
    start_launch();
    EXPECT_EQ(service->status(), ConsentStatus::Required);
    EXPECT_FALSE(service->can_request_ads());
    update_and_wait();
    Calls next_launch;
    service->load_and_show_consent_form_if_required(next_launch.record());
    EXPECT_NE(form(), nullptr);
    tap("ConsentForm/ConsentCard/consentAccept");
    world->step();
    EXPECT_EQ(next_launch.count, 1);
    EXPECT_TRUE(service->can_request_ads());
    EXPECT_EQ(stored_answer(), "consent");
}

// A scene's own button under the form: the dimmed screen takes the tap, the scene sees nothing.
TEST_F(ConsentFormTest, FormTakesEveryTapAboveHighCanvasesAndSurvivesSceneLoads) {
    int scene_clicks = 0;
    world->register_scene(0, "behind", [&scene_clicks](World& w) {
        SceneObject& canvas = w.create("SceneCanvas");
        canvas.add<ui::RectTransform>();
        canvas.add<ui::Canvas>().sort_order = 10000;
        SceneObject& b = w.create("BigButton", &canvas);
        b.add<ui::RectTransform>().set_stretch();
        b.add<ui::Image>();
        b.add<ui::Button>().on_click().subscribe([&scene_clicks] { ++scene_clicks; });
    });
    world->load_scene_now(0);
    update_and_wait();
    Calls dismissed;
    service->load_and_show_consent_form_if_required(dismissed.record());
    tap("SceneCanvas/BigButton");  // the middle of the screen: the card
    tap_at({12, 12});               // a corner: the dimmed screen
    EXPECT_EQ(scene_clicks, 0);

    world->load_scene(0);
    world->step();
    ASSERT_NE(form(), nullptr) << "kept across the scene load";
    tap("ConsentForm/ConsentCard/consentAccept");
    world->step();
    EXPECT_EQ(scene_clicks, 0);
    EXPECT_EQ(dismissed.count, 1);
    tap("SceneCanvas/BigButton");
    EXPECT_EQ(scene_clicks, 1) << "with the form gone the scene takes taps again";
}

TEST_F(ConsentFormTest, EveryWayTheFormEndsCompletesItsCallerExactlyOnce) {
    update_and_wait();
    // Double answers: two taps in one frame and one after.
    Calls answered;
    service->load_and_show_consent_form_if_required(answered.record());
    Calls second;
    service->load_and_show_consent_form_if_required(second.record());
    auto* accept = world->find_path("ConsentForm/ConsentCard/consentAccept")->get<ui::Button>();
    auto* decline = world->find_path("ConsentForm/ConsentCard/consentDecline")->get<ui::Button>();
    accept->click();
    decline->click();
    world->run_frames(3);
    EXPECT_EQ(answered.count, 1);
    EXPECT_EQ(service->status(), ConsentStatus::Obtained) << "the first answer counts";
    ASSERT_EQ(second.count, 1);
    ASSERT_TRUE(second.last.has_value());
    EXPECT_EQ(second.last->code, ConsentErrorCode::FormAlreadyShowing);

    // The form's object destroyed by someone else.
    std::filesystem::remove(dir.file("consent.json"));
    start_launch();
    update_and_wait();
    Calls destroyed;
    service->load_and_show_consent_form_if_required(destroyed.record());
    world->destroy(*form());
    world->run_frames(3);
    ASSERT_EQ(destroyed.count, 1);
    ASSERT_TRUE(destroyed.last.has_value());
    EXPECT_EQ(destroyed.last->code, ConsentErrorCode::FormClosed);
    EXPECT_FALSE(service->is_form_showing());
    EXPECT_EQ(service->status(), ConsentStatus::Required);

    // The service destroyed while its form is on screen.
    Calls stopped;
    service->load_and_show_consent_form_if_required(stopped.record());
    ASSERT_NE(form(), nullptr);
    service.reset();
    EXPECT_EQ(form(), nullptr);
    world->run_frames(3);
    ASSERT_EQ(stopped.count, 1);
    ASSERT_TRUE(stopped.last.has_value());
    EXPECT_EQ(stopped.last->code, ConsentErrorCode::ServiceStopped);
}

// The picture a player sees: the form over the splash backdrop. Written to the build folder for
// a person to look at; the test checks the dimming and the card.
TEST_F(ConsentFormTest, FormOverTheSplashIsACentredCardOnADimmedScreen) {
    SceneObject& canvas = world->create("SplashCanvas");
    canvas.add<ui::RectTransform>();
    canvas.add<ui::Canvas>();
    SceneObject& bg = world->create("bg", &canvas);
    bg.add<ui::RectTransform>().set_stretch();
    bg.add<ui::Image>().sprite = s_sprites->get("splash/bg");
    SceneObject& logo = world->create("logo", &canvas);
    logo.add<ui::RectTransform>().set_fixed({0.5f, 0.5f}, {980, 460}, {0, 620});
    logo.add<ui::Image>().sprite = s_sprites->get("splash/logo");
    world->step();
    Image before = keeper.frame;

    update_and_wait();
    service->load_and_show_consent_form_if_required({});
    world->run_frames(2);
    std::string shot = std::string(LACQ_TEST_BINARY_DIR) + "/consent_form.png";
    s_render->capture_screenshot(shot);
    world->step();
    ASSERT_EQ(s_render->last_screenshot(), shot);
    Image after = keeper.frame;

    // A corner is the backdrop, dimmed; the card's middle is light whatever was behind it.
    Color32 corner_before = before.pixel(10, 10), corner_after = after.pixel(10, 10);
    EXPECT_LT(corner_after.r + corner_after.g + corner_after.b, (corner_before.r + corner_before.g + corner_before.b) * 2 / 3);
    Color32 card = after.pixel(kWidth / 2 + 150, kHeight / 2 + 20);
    EXPECT_GT(card.r + card.g + card.b, 3 * 200);
    // The two buttons are drawn at least 120 reference pixels (60 screen pixels) tall.
    for (const char* path : {"ConsentForm/ConsentCard/consentAccept", "ConsentForm/ConsentCard/consentDecline"}) {
        auto rect = automation::window_rect(*world, *world->find_path(path));
        ASSERT_TRUE(rect.has_value());
        EXPECT_GE(rect->height, 60) << path;
    }
}

}  // namespace
}  // namespace lacq::platform
