#include "app/host.h"


#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "app/sdl_events.h"
#include "engine/audio/audio_system.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/prefs/pref_store.h"
#include "engine/render/display.h"
#include "engine/render/render_system.h"
#include "engine/render/sprite_library.h"
#include "engine/ui/back_key.h"
#include "engine/ui/event_system.h"
#include "engine/ui/ui_renderer.h"
#include "platform/ads/primary_ad_network.h"
#include "platform/ads/secondary_ad_network.h"
#include "platform/analytics/analytics_service.h"
#include "platform/gallery/gallery.h"
#include "platform/links/links.h"
#include "platform/consent/consent_service.h"
#include "platform/remote_config/remote_config.h"

namespace lacq::app {
namespace {

namespace fs = std::filesystem;

// The build's folders are known to the app (and the tests) only; the game asks Application.
std::string find_assets() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        fs::path beside = exe.parent_path() / "assets";
        if (fs::is_directory(beside / "sprites", ec)) return beside.string();
    }
    return LACQ_SOURCE_ASSETS;
}

std::string find_sounds(const std::string& assets) {
    std::error_code ec;
    fs::path installed = fs::path(assets) / "sounds";
    if (fs::is_directory(installed, ec)) return installed.string();
    return LACQ_BUILD_ASSETS "/sounds";
}

// The bars beside the picture on a window of another shape: a quiet, dark plum that sits with
// the pastel screens without drawing the eye off them.
constexpr Color kLetterbox{0.20f, 0.16f, 0.22f, 1};

}  // namespace

std::string shader_cache_folder(const std::string& cache_folder) {
    return cache_folder.empty() ? std::string() : cache_folder + "/shaders";
}

std::string picture_cache_folder(const std::string& cache_folder) {
    return cache_folder.empty() ? std::string() : cache_folder + "/pictures";
}

std::string Host::assets_folder(const HostOptions& options) {
    return options.assets_dir.empty() ? find_assets() : options.assets_dir;
}

std::string Host::sounds_folder(const HostOptions& options) {
    return options.sounds_dir.empty() ? find_sounds(assets_folder(options)) : options.sounds_dir;
}

Settings::Loaded Host::read_settings(const HostOptions& options) {
    return Settings::load(assets_folder(options) + "/settings.json", options.settings_file);
}

Host::Created Host::create(const HostOptions& options) {
    Settings::Loaded loaded = read_settings(options);
    if (!loaded) return {nullptr, loaded.error, loaded.defaults_at_fault ? 1 : 2};
    return create(options, std::move(*loaded.settings));
}

Host::Created Host::create(const HostOptions& options, Settings settings) {
    auto host = std::make_unique<Host>(Key{}, options, std::move(settings));
    host->m_assets = assets_folder(options);
    host->m_sounds = options.sounds_dir.empty() ? find_sounds(host->m_assets) : options.sounds_dir;
    if (std::string error = host->start(); !error.empty()) return {nullptr, error, 1};
    return {std::move(host), {}, 0};
}

Host::Host(const Key&, const HostOptions& options, Settings settings)
    : m_options(options), m_settings(std::move(settings)) {}

Host::~Host() { drop_world(); }

Application& Host::application() { return m_world->application(); }

std::string Host::start() {
    if (!m_options.data_dir.empty()) {
        std::error_code ec;
        fs::create_directories(m_options.data_dir, ec);
        if (ec || !fs::is_directory(m_options.data_dir))
            return "cannot create the data folder '" + m_options.data_dir +
                   "': " + (ec ? ec.message() : std::string("not a folder"));
    }
    // Headless runs are silent and repeatable: no sound device, whatever the machine has.
    if (m_options.headless) setenv("SDL_AUDIODRIVER", "dummy", 0);

    if (m_options.graphics) {
        m_sprites = std::make_unique<SpriteLibrary>(m_assets + "/sprites");
        if (!m_options.early_sprites.empty()) {
            m_sprites->keep_on_disk(picture_cache_folder(m_options.cache_dir), m_options.early_sprites);
            PictureFrame picture = PictureFrame::fit(m_options.width, m_options.height, m_options.picture_shape);
            m_sprites->set_screen_size(picture.width, picture.height);
            m_sprites->warm_for_screen(m_options.early_sprites);
        }
        DisplayOptions display;
        display.width = m_options.width;
        display.height = m_options.height;
        display.headless = m_options.headless;
        display.picture_shape = m_options.picture_shape;
        display.letterbox_color = kLetterbox;
        Display::Created created = Display::create(display);
        if (!created) return created.error;
        m_display = std::move(created.display);
        m_render = std::make_unique<RenderSystem>(*m_display, m_assets + "/shaders", shader_cache_folder(m_options.cache_dir));
    }
    // Opened before any scene is built, so its clips decode for the open mixer.
    m_audio = std::make_unique<AudioSystem>();
    make_world();
    return {};
}

World& Host::reset_world() {
    drop_world();
    make_world();
    return *m_world;
}

void Host::drop_world() {
    m_secondary_ads.reset();
    m_primary_ads.reset();
    m_gallery.reset();
    m_analytics.reset();
    m_consent.reset();
    m_remote_config.reset();
    // Pictures decoded from now on wait in the library for the next world's queue.
    if (m_sprites) m_sprites->attach_main_thread(nullptr);
    m_world.reset();
    m_links.reset();
    m_ui_renderer.reset();
    m_back_keys.reset();
    m_ui_events.reset();
    m_event_pump.reset();
    m_input.reset();
}

void Host::make_world() {
    m_input = std::make_unique<Input>();
    m_ui_events = std::make_unique<ui::EventSystem>();
    m_back_keys = std::make_unique<ui::BackKeySystem>();
    if (m_display) {
        // A driver may feed input before the first frame has told Input where the picture is.
        m_input->set_picture(m_display->picture());
        m_event_pump = std::make_unique<SdlEventPump>(*m_display, *m_input);
        m_ui_renderer = std::make_unique<ui::UiRenderer>(*m_render);
    }

    m_world = std::make_unique<World>(m_options.headless || m_options.virtual_clock ? Time::Clock::Virtual
                                                                                      : Time::Clock::Real);
    World& world = *m_world;
    Application& app = world.application();
    app.set_persistent_data_path(m_options.data_dir);
    app.set_temporary_cache_path(m_options.cache_dir);
    app.set_assets_path(m_assets);
    app.set_sounds_path(m_sounds);
    app.set_data_path(m_assets);
    app.set_platform(m_options.platform);
    if (m_display) {
        app.set_picture(m_display->picture());
        Display* display = m_display.get();
        app.set_keep_awake_hook([display](bool keep) { display->set_keep_awake(keep); });
    } else {
        app.set_picture(PictureFrame::fit(m_options.width, m_options.height, m_options.picture_shape));
    }
    if (!m_options.data_dir.empty()) world.set_prefs(std::make_unique<PrefStore>(m_options.data_dir + "/prefs.db"));
    // Going to the background may be the last the game hears of the process.
    app.pause_changed().subscribe([&world](bool paused) {
        if (paused) world.prefs().save();
    });
    world.time().set_target_frame_rate(60);

    world.provide(m_settings);
    if (m_sprites) {
        // Pictures are rasterised for this screen and uploaded from this world's queue.
        m_sprites->set_screen_size(app.screen_width(), app.screen_height());
        m_sprites->attach_main_thread(&world.main_thread());
        world.provide(*m_sprites);
    }
    create_platform_services();

    // The frame's order: SDL events into Input, Input applies them, widgets get their
    // presses and the back key its closer, audio follows the pause state, then the cameras and the overlay canvases draw.
    if (m_event_pump) world.add_system(*m_event_pump);
    world.add_system(*m_input);
    world.add_system(*m_ui_events);
    world.add_system(*m_back_keys);
    world.add_system(*m_audio);
    if (m_render) world.add_system(*m_render);
    if (m_ui_renderer) world.add_system(*m_ui_renderer);
}

void Host::create_platform_services() {
    // Each keeps its files in the data folder; a host without one (most test fixtures) runs
    // without services, as a game whose services never answered.
    World& world = *m_world;
    // Links are opened by the desktop's opener, checked first; a headless run only logs them.
    m_links = std::make_unique<platform::Links>(m_options.headless);
    platform::Links* links = m_links.get();
    world.application().set_url_opener([links](const std::string& url) { links->open(url); });
    const std::string& data = m_options.data_dir;
    if (data.empty()) return;
    m_remote_config = std::make_unique<platform::RemoteConfig>(
        world, platform::RemoteConfigSettings::from_settings(m_settings.json("remote_config"), data));
    world.provide(*m_remote_config);
    Application* app = &world.application();
    m_consent = std::make_unique<platform::ConsentService>(
        world, platform::ConsentSettings::from_json(m_settings.json("consent")),
        [app](const std::string& url) { app->open_url(url); });
    world.provide(*m_consent);
    m_analytics = std::make_unique<platform::AnalyticsService>(
        world, platform::AnalyticsSettings::from_json(m_settings.json("analytics")));
    world.provide(*m_analytics);
    m_gallery = std::make_unique<platform::Gallery>(platform::GallerySettings::from_json(m_settings.json("gallery")));
    world.provide(*m_gallery);
    platform::HouseAdsSettings house_ads = platform::HouseAdsSettings::from_json(m_settings.json("house_ads"));
    m_primary_ads = std::make_unique<platform::PrimaryAdNetwork>(world, house_ads);
    m_primary_ads->set_link_opener([app](const std::string& url) { app->open_url(url); });
    world.provide(*m_primary_ads);
    m_secondary_ads = std::make_unique<platform::SecondaryAdNetwork>(world, house_ads);
    m_secondary_ads->set_link_opener([app](const std::string& url) { app->open_url(url); });
    world.provide(*m_secondary_ads);
}

}  // namespace lacq::app
