#pragma once
// What the game knows of the application around it: its folders, the platform it runs on,
// its identifier, quitting, going to the background and the screen settings. The app fills it
// in at start-up; engine modules (display, links) attach the hooks that act on the settings.

#include <functional>
#include <string>

#include "engine/core/event.h"
#include "engine/core/picture.h"

namespace lacq {

enum class RuntimePlatform { Android, IPhone, Other };

const char* platform_name(RuntimePlatform platform);
// "android", "ios" or "other"; returns false for anything else.
bool parse_platform(const std::string& text, RuntimePlatform* out);

enum class ScreenOrientation { Portrait, Landscape, AutoRotation };

class Application {
public:
    // The game's read-only assets (sprites, shaders, brushes, scenes, settings.json). Game code
    // finds its files here and nowhere else: it knows no build paths.
    const std::string& assets_path() const { return m_assets_path; }
    void set_assets_path(std::string path) { m_assets_path = std::move(path); }
    // The sounds, which the build synthesises into <build>/assets/sounds (an installed game
    // carries them in its assets folder).
    const std::string& sounds_path() const { return m_sounds_path; }
    void set_sounds_path(std::string path) { m_sounds_path = std::move(path); }
    // The application's data path (read-only game data, as a phone build has it); the host sets it to the
    // assets folder.
    const std::string& data_path() const { return m_data_path; }
    void set_data_path(std::string path) { m_data_path = std::move(path); }
    // The folder for everything the game writes: preferences, pictures, the log.
    const std::string& persistent_data_path() const { return m_persistent_data_path; }
    void set_persistent_data_path(std::string path) { m_persistent_data_path = std::move(path); }

    RuntimePlatform platform() const { return m_platform; }
    void set_platform(RuntimePlatform platform) { m_platform = platform; }
    const std::string& identifier() const { return m_identifier; }
    void set_identifier(std::string id) { m_identifier = std::move(id); }

    // Asks the main loop to save and stop after the current frame.
    void quit() { m_quit_requested = true; }
    bool quit_requested() const { return m_quit_requested; }

    // Raised with true when the app goes to the background, false when it comes back.
    Event<bool>& pause_changed() { return m_pause_changed; }
    bool is_paused() const { return m_paused; }
    void set_paused(bool paused);

    // Keeps the screen from sleeping while true.
    bool keep_awake() const { return m_keep_awake; }
    void set_keep_awake(bool keep);
    void set_keep_awake_hook(std::function<void(bool)> hook) { m_keep_awake_hook = std::move(hook); }

    // The game's screen: the picture in the window (engine/core/picture.h), in pixels. The
    // display keeps it current; every layout, camera and input point of the game is in it.
    int screen_width() const { return m_picture.width; }
    int screen_height() const { return m_picture.height; }
    const PictureFrame& picture() const { return m_picture; }
    void set_picture(const PictureFrame& picture) { m_picture = picture; }
    // A picture that fills a window of that size.
    void set_screen_size(int width, int height) { m_picture = PictureFrame::fit(width, height); }

    ScreenOrientation orientation() const { return m_orientation; }
    void set_orientation(ScreenOrientation o) { m_orientation = o; }

    // Opens a link in the browser or store; does nothing (with a log line) until a link
    // opener is attached.
    void open_url(const std::string& url);
    void set_url_opener(std::function<void(const std::string&)> opener) { m_url_opener = std::move(opener); }

private:
    std::string m_assets_path;
    std::string m_sounds_path;
    std::string m_data_path;
    std::string m_persistent_data_path;
    RuntimePlatform m_platform = RuntimePlatform::Android;
    std::string m_identifier = "com.lacqueria.nailart";
    bool m_quit_requested = false;
    bool m_paused = false;
    bool m_keep_awake = false;
    PictureFrame m_picture = PictureFrame::fit(1080, 1920);
    ScreenOrientation m_orientation = ScreenOrientation::Portrait;
    Event<bool> m_pause_changed;
    std::function<void(bool)> m_keep_awake_hook;
    std::function<void(const std::string&)> m_url_opener;
};

}  // namespace lacq
