#pragma once
// The one place that wires the game's process together, used alike by run_game, the test
// fixtures and the benchmarks. A Host owns, created in this order and destroyed in reverse:
//
//   the settings    assets/settings.json with the --settings file merged over it
//   SpriteLibrary   first, so that the pictures of early_sprites decode while the display opens
//   the display     window or offscreen surface with its GL context
//   RenderSystem, AudioSystem                           (for the host's whole life)
//   Input, SdlEventPump, ui::EventSystem, ui::BackKeySystem, ui::UiRenderer
//                                                       (for one world: they keep its state)
//   the platform services                               (for one world: links always; remote configuration,
//                                                        consent, analytics, both ad networks
//                                                        and the gallery with a data folder)
//   the World
//
// so the world, and every texture and clip its objects hold, goes before the GL context and
// the mixer. At creation it sets up Application (folders, platform, screen size, the keep-awake
// hook), opens the preference store in the data folder, provides the services
// (world.service<Settings>(), world.service<SpriteLibrary>()) and registers the frame systems
// in the frame's order: SdlEventPump, Input, ui::EventSystem, ui::BackKeySystem, AudioSystem,
// RenderSystem, ui::UiRenderer. Scenes are not registered here: that is game::register_scenes(world). It also
// holds the allocator's mmap threshold at 128 KiB for the process, so that the memory of large
// pictures goes back to the system when they are freed (host.cpp says why).

#include <memory>
#include <string>
#include <vector>

#include "engine/core/application.h"
#include "engine/core/math.h"
#include "engine/core/settings.h"

namespace lacq {
class AudioSystem;
class Display;
class Input;
class RenderSystem;
class SpriteLibrary;
class World;
namespace ui {
class BackKeySystem;
class EventSystem;
class UiRenderer;
}  // namespace ui
}  // namespace lacq

namespace lacq::platform {
class AnalyticsService;
class Links;
class PrimaryAdNetwork;
class SecondaryAdNetwork;
class ConsentService;
class Gallery;
class RemoteConfig;
}  // namespace lacq::platform

namespace lacq::app {

class SdlEventPump;

struct HostOptions {
    // Offscreen display, virtual 1/60 s clock and SDL's dummy audio driver (unless
    // SDL_AUDIODRIVER is set). The game passes --headless; tests and benchmarks keep the default.
    bool headless = true;
    // The virtual 1/60 s clock with a window too: a page played by a script runs as the same
    // script does headless, frame for frame.
    bool virtual_clock = false;
    // False: no display and none of the drawing systems (render, sprites, UI renderer, event
    // pump), for measuring the engine's own cost of a frame. The world still has input, the UI
    // event system and audio.
    bool graphics = true;
    // The window (or offscreen surface), in pixels.
    int width = 540;
    int height = 960;
    // The proportions of the game's picture, centred and scaled to fit the window whatever its
    // shape (engine/core/picture.h): the reference layout's 9:16. A side of zero: the picture
    // is the whole window (engine tests that draw into odd shapes).
    Vec2 picture_shape{1080, 1920};
    // The persistent data folder (prefs.db, pictures); created if missing. Empty: the
    // preferences live in memory and the folder is unset.
    std::string data_dir;
    // The assets folder. Empty: beside the executable when installed, else the source tree's.
    std::string assets_dir;
    // The sounds folder. Empty: <assets>/sounds if it exists, else the build's.
    std::string sounds_dir;
    // The cache folder, Application's temporary_cache_path: what can be made again, kept
    // across launches to save time (linked shader programs under shaders/, see
    // engine/render/program_cache.h; the decoded pictures of early_sprites under pictures/,
    // see engine/render/picture_cache.h); made when first written. Empty: no cache, every
    // shader is compiled from source and every picture decoded at every start.
    std::string cache_dir;
    RuntimePlatform platform = RuntimePlatform::Android;
    // A settings file merged over <assets>/settings.json. Empty: the defaults.
    std::string settings_file;
    // Pictures to start decoding before the display opens (what the first scene shows), at
    // the scale of width x height: opening it keeps one core busy a good while.
    std::vector<std::string> early_sprites;
};

// Where linked shader programs are kept under a cache folder; empty for none.
std::string shader_cache_folder(const std::string& cache_folder);
// Where the decoded pictures of early_sprites are kept under a cache folder; empty for none.
std::string picture_cache_folder(const std::string& cache_folder);

class Host {
public:
    struct Created;
    // The host, or one line saying why not and the exit status that goes with it: 2 for a bad
    // settings file (a mistake on the command line), 1 for anything else.
    [[nodiscard]] static Created create(const HostOptions& options);
    // The same with settings read beforehand by read_settings(), so that a caller can report a
    // bad settings file before it touches anything (the log, the data folder).
    [[nodiscard]] static Created create(const HostOptions& options, Settings settings);
    // <assets>/settings.json with the options' settings file merged over it.
    [[nodiscard]] static Settings::Loaded read_settings(const HostOptions& options);
    // The assets folder the options name or imply.
    static std::string assets_folder(const HostOptions& options);
    // The sounds folder the options name, or the one found for that assets folder.
    static std::string sounds_folder(const HostOptions& options);
    ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    const HostOptions& options() const { return m_options; }
    Settings& settings() { return m_settings; }
    World& world() { return *m_world; }
    Application& application();
    Input& input() { return *m_input; }
    ui::EventSystem& ui_events() { return *m_ui_events; }
    AudioSystem& audio() { return *m_audio; }
    // Only with graphics.
    Display& display() { return *m_display; }
    RenderSystem& render() { return *m_render; }
    SpriteLibrary& sprites() { return *m_sprites; }
    ui::UiRenderer& ui_renderer() { return *m_ui_renderer; }

    // Replaces the world, and what belongs to one world (input, event pump, UI events and
    // renderer, platform services), with fresh ones set up as at creation: a test suite shares
    // one host and gives each test a new world. The old world is destroyed first, unsaved.
    World& reset_world();

    struct Key;  // only create() makes hosts
    Host(const Key&, const HostOptions& options, Settings settings);

private:
    std::string start();
    void drop_world();
    void make_world();
    void create_platform_services();

    HostOptions m_options;
    std::string m_assets;
    std::string m_sounds;
    // Declared in the order of creation; members are destroyed in reverse.
    Settings m_settings;
    std::unique_ptr<Display> m_display;
    std::unique_ptr<RenderSystem> m_render;
    std::unique_ptr<SpriteLibrary> m_sprites;
    std::unique_ptr<AudioSystem> m_audio;
    // --- one world's ---------------------------------------------------------------------
    std::unique_ptr<Input> m_input;
    std::unique_ptr<SdlEventPump> m_event_pump;
    std::unique_ptr<ui::EventSystem> m_ui_events;
    std::unique_ptr<ui::BackKeySystem> m_back_keys;
    std::unique_ptr<ui::UiRenderer> m_ui_renderer;
    std::unique_ptr<World> m_world;
    // The platform services post their completions into the world's queue and keep overlays
    // in it, so they are made after the world and released before it (create_platform_services).
    std::unique_ptr<platform::Links> m_links;
    std::unique_ptr<platform::RemoteConfig> m_remote_config;
    std::unique_ptr<platform::ConsentService> m_consent;
    std::unique_ptr<platform::AnalyticsService> m_analytics;
    std::unique_ptr<platform::Gallery> m_gallery;
    std::unique_ptr<platform::PrimaryAdNetwork> m_primary_ads;
    std::unique_ptr<platform::SecondaryAdNetwork> m_secondary_ads;
};

struct Host::Key {
private:
    friend class Host;
    Key() = default;
};

struct Host::Created {
    std::unique_ptr<Host> host;
    std::string error;
    int exit_status = 0;
    explicit operator bool() const { return host != nullptr; }
};

}  // namespace lacq::app
