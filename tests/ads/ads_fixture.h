#pragma once
// The house ad networks' tests run on real parts: a World stepped frame by frame on the virtual
// clock, with real input, the event system, rendering on an offscreen GL display of a phone's
// shape (540 × 960, half the 1080 × 1920 reference), the UI renderer and the game's sprites.
// Taps go through Input exactly as a player's mouse does.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/render/display.h"
#include "engine/render/graphics_device.h"
#include "engine/render/render_system.h"
#include "engine/render/sprite_library.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_renderer.h"
#include "platform/ads/house_ads_settings.h"
#include "platform/ads/house_full_screen_ad.h"
#include "platform/ads/primary_ad_network.h"
#include "platform/ads/secondary_ad_network.h"
#include "tests/support/frame_keeper.h"
#include "tests/support/temp_dir.h"

namespace lacq::test {

using namespace lacq::platform;

inline constexpr int kScreenW = 540;
inline constexpr int kScreenH = 960;

// What arrived, in order, and whether every call came on the test's (main) thread.
struct Recorder {
    std::vector<std::string> events;
    std::vector<int64_t> frames;
    std::thread::id main = std::this_thread::get_id();
    bool off_main_thread = false;
    World* world = nullptr;

    void add(std::string what) {
        if (std::this_thread::get_id() != main) off_main_thread = true;
        events.push_back(std::move(what));
        frames.push_back(world ? world->time().frame_count() : -1);
    }
    bool has(const std::string& what) const {
        for (auto& e : events)
            if (e == what) return true;
        return false;
    }
    size_t count(const std::string& what) const {
        size_t n = 0;
        for (auto& e : events) n += e == what;
        return n;
    }
};

class AdsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { open_display(kScreenW, kScreenH); }
    // Suites of another screen shape open their own display.
    static void open_display(int width, int height) {
        s_width = width;
        s_height = height;
        Display::Created created = Display::create_headless(width, height);
        ASSERT_TRUE(created) << created.error;
        s_display = std::move(created.display);
        s_render = std::make_unique<RenderSystem>(*s_display, std::string(LACQ_SOURCE_ASSETS) + "/shaders");
        s_ui = std::make_unique<ui::UiRenderer>(*s_render);
    }
    static void TearDownTestSuite() {
        s_ui.reset();
        s_render.reset();
        s_display.reset();
    }

    void SetUp() override {
        ASSERT_TRUE(s_display);
        world = std::make_unique<World>();
        Application& app = world->application();
        app.set_screen_size(s_width, s_height);
        app.set_data_path(LACQ_SOURCE_ASSETS);
        app.set_persistent_data_path(dir.path().string());
        input.set_picture(PictureFrame::fit(s_width, s_height));
        keeper.render = s_render.get();
        keeper.keep = false;  // tests that look at pixels switch it on
        for (FrameSystem* s : std::vector<FrameSystem*>{&input, &events, s_render.get(), s_ui.get(), &keeper})
            world->add_system(*s);
        world->provide(sprites);
        rec.world = world.get();
    }
    void TearDown() override {
        secondary.reset();
        primary.reset();
        world.reset();
        sprites.clear();
    }

    // Settings that fill at once unless a test changes them.
    static HouseAdsSettings settings() { return HouseAdsSettings{}; }

    PrimaryAdNetwork& make_primary(const HouseAdsSettings& s = settings()) {
        primary = std::make_unique<PrimaryAdNetwork>(*world, s);
        primary->set_link_opener([this](const std::string& url) { links.push_back(url); });
        return *primary;
    }
    SecondaryAdNetwork& make_secondary(const HouseAdsSettings& s = settings()) {
        secondary = std::make_unique<SecondaryAdNetwork>(*world, s);
        secondary->set_link_opener([this](const std::string& url) { links.push_back(url); });
        return *secondary;
    }

    double now() const { return world->time().time(); }
    void frames(int n) { world->run_frames(n); }
    // Steps whole frames until `seconds` more of game time have passed.
    void run_for(double seconds) {
        double until = now() + seconds - 1e-9;
        while (now() < until) world->step();
    }
    template <typename Pred>
    bool run_until(Pred pred, double max_seconds) {
        double until = now() + max_seconds;
        while (!pred()) {
            if (now() > until) return false;
            world->step();
        }
        return true;
    }

    // A press and release at a screen point (pixels, lower-left origin), as a mouse gives it.
    void tap(Vec2 screen) {
        Vec2 window{screen.x, static_cast<float>(s_height) - screen.y};
        input.pointer_down(window);
        input.pointer_up(window);
        frames(2);
    }
    static Vec2 centre_of(SceneObject& o) {
        Vec3 c[4];
        o.get<ui::RectTransform>()->world_corners(c);
        return {(c[0].x + c[2].x) * 0.5f, (c[0].y + c[2].y) * 0.5f};
    }
    void tap(SceneObject& o) { tap(centre_of(o)); }

    detail::HouseFullScreenAd* overlay() const {
        return detail::HouseFullScreenAd::on_screen(*world);
    }
    SceneObject* overlay_part(const std::string& name) const {
        auto* o = overlay();
        if (!o) return nullptr;
        Transform* t = o->object().transform().find_child(name);
        return t ? &t->object() : nullptr;
    }

    Color32 screen_pixel(float x, float y) const {
        return keeper.frame.pixel(static_cast<int>(x), static_cast<int>(y));
    }

    std::string log_since(size_t first) const {
        std::string all;
        for (const std::string& line : Log::lines_since(first)) all += line + "\n";
        return all;
    }

    static inline int s_width = kScreenW, s_height = kScreenH;
    static inline std::unique_ptr<Display> s_display;
    static inline std::unique_ptr<RenderSystem> s_render;
    static inline std::unique_ptr<ui::UiRenderer> s_ui;

    TempDir dir;
    Input input;
    ui::EventSystem events;
    test::FrameKeeper keeper;
    SpriteLibrary sprites{std::string(LACQ_SOURCE_ASSETS) + "/sprites"};
    std::unique_ptr<World> world;
    // Declared after the world, so they go first.
    std::unique_ptr<PrimaryAdNetwork> primary;
    std::unique_ptr<SecondaryAdNetwork> secondary;
    Recorder rec;
    std::vector<std::string> links;
};

// Mutes standard error while a test provokes a warning it expects.
class QuietLog {
public:
    QuietLog() { Log::set_stderr_enabled(false); }
    ~QuietLog() { Log::set_stderr_enabled(true); }
    QuietLog(const QuietLog&) = delete;
    QuietLog& operator=(const QuietLog&) = delete;
};

}  // namespace lacq::test
