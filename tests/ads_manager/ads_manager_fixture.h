#pragma once
// AdsManager as the game runs it: the game's own host (offscreen display, input, UI, audio)
// with a data folder in a temporary directory, so the host makes the real services (remote
// configuration with no server, consent, analytics, both house ad networks), and the services
// prefab loaded through a scene file over a plain game screen. The world is stepped on the
// virtual clock; real-time waits count the same 1/60 s a frame. Faults come from the
// settings' "house_ads" section, exactly as a person would set them.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/host.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/scene/scene_file.h"
#include "engine/ui/rect_transform.h"
#include "game/ads/AdsManager.h"
#include "game/scenes/types.h"
#include "platform/ads/house_full_screen_ad.h"
#include "platform/ads/primary_ad_network.h"
#include "tests/support/temp_dir.h"

namespace lacq::test {

using nlohmann::json;

inline const std::string kServicesFixture = std::string(LACQ_TEST_ASSETS) + "/scenes/services_fixture.json";
inline constexpr int kFixtureScene = 100;

// House ads that never fill, for either network.
inline json no_fill() {
    json none = {{"fill_rate", 0}};
    return {{"house_ads",
             {{"primary", {{"banner", none}, {"mrec", none}, {"interstitial", none}, {"rewarded", none}, {"app_open", none}}},
              {"secondary", {{"interstitial", none}, {"rewarded", none}}}}}};
}

// Merges `b` into `a` key by key.
inline json merged(json a, const json& b) {
    a.merge_patch(b);
    return a;
}

class AdsManagerTest : public ::testing::Test {
protected:
    enum class Consent { Stored, Required, NotRequired };

    void TearDown() override {
        host.reset();
        Log::set_stderr_enabled(true);
    }

    // One launch. `overrides` go over the shipped settings; consent decides whether the player
    // answered in an earlier launch, must be asked, or lives where no one asks.
    void launch(const json& overrides = json::object(), Consent consent = Consent::Stored,
                RuntimePlatform platform = RuntimePlatform::Android) {
        // Every launch a fresh installation, unless the test goes on with the same one.
        if (!keep_data) ++m_installation;
        std::filesystem::create_directories(data());
        json settings_overrides = overrides.is_null() ? json::object() : overrides;
        if (consent == Consent::NotRequired) settings_overrides = merged(settings_overrides, {{"consent", {{"geography", "other"}}}});
        if (consent == Consent::Stored)
            std::ofstream(data() + "/consent.json") << R"({"answer":"consent","time":"2025-06-01T10:00:00Z"})";
        app::HostOptions options;
        options.data_dir = data();
        options.platform = platform;
        options.width = screen_width;
        options.height = screen_height;
        Settings::Loaded loaded = app::Host::read_settings(options);
        ASSERT_TRUE(loaded) << loaded.error;
        std::string fault = loaded.settings->merge(settings_overrides);
        ASSERT_EQ(fault, "") << settings_overrides.dump();
        app::Host::Created created = app::Host::create(options, std::move(*loaded.settings));
        ASSERT_TRUE(created) << created.error;
        host = std::move(created.host);
        game::register_types();
        scene::AssetFolders folders{host->world().application().assets_path(), host->world().application().sounds_path()};
        scene::register_scene_file(world(), kFixtureScene, "fixture", kServicesFixture, folders);
        world().register_scene(1, "next", [](World& w) { w.create("NextScene"); });
        if (before_first_frame) before_first_frame(world());
        world().load_scene_now(kFixtureScene);
        ads = game::AdsManager::instance;
        ASSERT_NE(ads, nullptr);
    }

    std::string data() const { return dir.file("data" + std::to_string(m_installation)); }
    World& world() { return host->world(); }
    PrefStore& prefs() { return world().prefs(); }
    double now() { return world().time().real_time(); }

    void frames(int n) { world().run_frames(n); }
    void run_for(double seconds) {
        double until = now() + seconds - 1e-9;
        while (now() < until) world().step();
    }
    bool run_until(const std::function<bool()>& done, double max_seconds = 30) {
        double until = now() + max_seconds;
        while (!done()) {
            if (now() > until) return false;
            world().step();
        }
        return true;
    }
    // Consent stored and both networks ready, with the first loads answered.
    void launch_ready(const json& overrides = json::object()) {
        launch(overrides);
        ASSERT_TRUE(run_until([&] { return ads->isPrimaryInitialized; }));
        run_for(1.0);
    }

    bool panel_up() { return ads->loadingAdPanel && ads->loadingAdPanel->active_self(); }
    bool no_ad_panel_up() { return ads->noAdAvailablePanel && ads->noAdAvailablePanel->active_self(); }
    platform::detail::HouseFullScreenAd* overlay() { return platform::detail::HouseFullScreenAd::on_screen(world()); }
    bool ad_on_screen() { return overlay() != nullptr; }
    bool banner_drawn() { return ads->bannerView && ads->bannerView->is_drawn(); }

    // The player's close, once the close button is there.
    void close_ad() {
        ASSERT_TRUE(run_until([&] { return overlay() && overlay()->can_close(); }, 20)) << "no closable ad";
        overlay()->close();
        frames(2);
    }
    // Waits until the overlay has gone by itself or a reward was granted and closes it.
    void watch_to_the_end() {
        ASSERT_TRUE(run_until([&] { return overlay() && overlay()->reward_granted(); }, 20)) << "no reward";
        close_ad();
    }

    // A press and release at an object's centre, as a mouse gives it.
    void tap(const std::string& path) {
        SceneObject* o = world().find_path(path);
        ASSERT_NE(o, nullptr) << path;
        Vec3 c[4];
        o->get<ui::RectTransform>()->world_corners(c);
        float h = static_cast<float>(world().application().screen_height());
        Vec2 window{(c[0].x + c[2].x) * 0.5f, h - (c[0].y + c[2].y) * 0.5f};
        host->input().pointer_down(window);
        host->input().pointer_up(window);
        frames(2);
    }

    int log_count(size_t first, const std::string& text) {
        int n = 0;
        for (const std::string& line : Log::lines_since(first)) n += line == text;
        return n;
    }
    bool log_has(size_t first, const std::string& text) {
        for (const std::string& line : Log::lines_since(first))
            if (line.find(text) != std::string::npos) return true;
        return false;
    }

    TempDir dir;
    std::unique_ptr<app::Host> host;
    game::AdsManager* ads = nullptr;
    std::function<void(World&)> before_first_frame;
    bool keep_data = false;
    int screen_width = 540, screen_height = 960;  // the next launch is a later launch of the same installation

private:
    int m_installation = 0;
};

}  // namespace lacq::test
