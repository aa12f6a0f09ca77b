#include "app/game_app.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <system_error>
#include <thread>
#include <vector>

#include "app/host.h"
#include "engine/automation/driver.h"
#include "engine/automation/prefs_json.h"
#include "engine/automation/probe.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/render/display.h"
#include "engine/render/render_system.h"
#include "engine/render/sprite_library.h"
#include "game/scenes/scenes.h"
#include "game/scenes/types.h"

namespace lacq::app {

void hold_the_allocators_mmap_threshold() {
#ifdef __GLIBC__
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
}

namespace {

std::atomic<bool> g_stop_signal{false};

// Taken while the program starts up, before main: the start-up time the log reports counts
// from here.
const std::chrono::steady_clock::time_point g_process_start = std::chrono::steady_clock::now();

void on_stop_signal(int) { g_stop_signal = true; }

// Without SA_RESTART, so a driver waiting for its next line wakes up and stops too.
void catch_stop_signals() {
    struct sigaction action {};
    action.sa_handler = on_stop_signal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

// Absolute, so a relative --data-dir names the same folder for every path built from it (the
// engine joins file names onto it, and a relative capture path would be joined twice).
// The game's types and the probes that driven and test scenes use.
void register_scene_types() {
    game::register_types();
    automation::register_probes();
}

std::string data_dir_of(const Options& o) {
    std::string dir = o.data_dir.empty() ? default_data_dir() : o.data_dir;
    std::error_code ec;
    std::filesystem::path absolute = std::filesystem::absolute(dir, ec);
    return ec ? dir : absolute.lexically_normal().string();
}

// Holds an advisory lock on the data folder for the process's life, so a second instance on
// the same folder stops instead of racing the first one's saves.
class DataFolderLock {
public:
    // False if another process holds the folder; a folder that cannot be locked at all (a file
    // system without locks) is used unlocked.
    bool acquire(const std::string& dir) {
        m_fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (m_fd < 0) return true;
        if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0) return true;
        return errno != EWOULDBLOCK;
    }
    ~DataFolderLock() {
        if (m_fd >= 0) ::close(m_fd);
    }

private:
    int m_fd = -1;
};

bool make_data_dir(const std::string& dir) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec || !std::filesystem::is_directory(dir)) {
        std::fprintf(stderr, "lacqueria: cannot create the data folder '%s': %s\n", dir.c_str(),
                     ec ? ec.message().c_str() : "not a folder");
        return false;
    }
    return true;
}

// What the first scene shows, to be decoded while the display opens; nothing if that scene is
// not to be found (the start says so later).
std::vector<std::string> first_scene_sprites(const Options& options, const HostOptions& host_options) {
    register_scene_types();
    scene::AssetFolders folders{Host::assets_folder(host_options), Host::sounds_folder(host_options)};
    std::string file = options.scene_file;
    if (file.empty()) {
        std::vector<scene::SceneError> errors;
        for (const scene::BuildEntry& e : scene::read_build_list(folders, errors))
            if (e.index == options.scene) file = e.file;
    }
    std::error_code ec;
    if (file.empty() || !std::filesystem::is_regular_file(file, ec)) return {};
    // Read and checked once: the scene's first load builds from this reading.
    return scene::read_scene_file_ahead(file, folders);
}

// The driver owns the loop: one answer line for each command line, frames only as the
// commands ask for them. Blank lines are skipped, so a script may be spaced out. Commands from
// standard input go on after a refusal (the one sending them reads the answer); a script stops
// at its first refused command, since every later one counts on it, and the answer is the
// line number. Returns 0, or that line number.
int drive(automation::Driver& driver, std::istream& in, bool stop_at_refusal) {
    std::string line;
    int number = 0;
    while (!driver.quit_requested() && !g_stop_signal && std::getline(in, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.find_first_not_of(" \t") == std::string::npos) continue;
        std::string answer = driver.handle(line);
        bool refused = answer.rfind(R"({"ok":false)", 0) == 0;
        answer += '\n';
        std::fwrite(answer.data(), 1, answer.size(), stdout);
        std::fflush(stdout);
        if (refused && stop_at_refusal) return number;
    }
    return 0;
}

}  // namespace

int print_prefs(const Options& options) {
    // A command that only reads writes nothing: with no saved state there is nothing to open,
    // and neither the folder nor the file is made.
    std::string dir = data_dir_of(options);
    std::error_code ec;
    if (!std::filesystem::exists(dir + "/prefs.db", ec)) {
        std::printf("{}\n");
        return 0;
    }
    PrefStore::Options read_only;
    read_only.read_only = true;
    PrefStore prefs(dir + "/prefs.db", read_only);
    std::printf("%s\n", automation::prefs_text(prefs).c_str());
    return 0;
}

int check_scenes(const Options& options) {
    register_scene_types();
    HostOptions host_options;
    scene::AssetFolders folders{Host::assets_folder(host_options), Host::sounds_folder(host_options)};
    scene::CheckedFiles checked;
    std::vector<scene::SceneError> errors = scene::check_scene_files(folders, &checked);
    if (!options.scene_file.empty()) {
        scene::SceneDocument doc = scene::read_scene_file(options.scene_file, folders, errors);
        scene::check_scene(doc, folders, errors);
        checked.add(doc);
    }
    for (const scene::SceneError& e : errors) std::printf("%s\n", e.line().c_str());
    if (!errors.empty()) return 1;
    // A check that finds nothing says so, and how much it read.
    std::printf("%zu scene files (%zu scenes, %zu prefabs), no faults\n", checked.scenes.size() + checked.prefabs.size(),
                checked.scenes.size(), checked.prefabs.size());
    return 0;
}

int run_game(const Options& options) {
    // A script that is not there is a mistake on the command line: say so before anything starts.
    std::ifstream script;
    if (!options.script.empty()) {
        script.open(options.script);
        if (!script) {
            std::fprintf(stderr, "lacqueria: cannot open the script '%s': %s\n", options.script.c_str(),
                         std::strerror(errno));
            return 2;
        }
    }
    std::string dir = data_dir_of(options);
    HostOptions host_options;
    host_options.headless = options.headless;
    host_options.width = options.width;
    host_options.height = options.height;
    host_options.data_dir = dir;
    host_options.cache_dir = default_cache_dir();
    host_options.platform = options.platform;
    host_options.settings_file = options.settings;
    // So is a settings file that does not fit the defaults (missing defaults are a broken
    // installation, status 1).
    Settings::Loaded settings = Host::read_settings(host_options);
    if (!settings) {
        std::fprintf(stderr, "lacqueria: %s\n", settings.error.c_str());
        return settings.defaults_at_fault ? 1 : 2;
    }

    // Saved state from an earlier run changes what a script meets (no consent form, no guided
    // makeover); a script that goes wrong says so.
    std::error_code used_ec;
    bool used_before = std::filesystem::exists(dir + "/prefs.db", used_ec);
    if (!make_data_dir(dir)) return 1;
    DataFolderLock folder_lock;
    if (!folder_lock.acquire(dir)) {
        std::fprintf(stderr, "lacqueria: the data folder '%s' is in use by another instance of the game\n", dir.c_str());
        return 1;
    }
    Log::open_file(dir + "/log.txt");
    host_options.early_sprites = first_scene_sprites(options, host_options);
    Host::Created created = Host::create(host_options, std::move(*settings.settings));
    if (!created) {
        // One line for the person at the terminal; the log file keeps it too.
        std::fprintf(stderr, "lacqueria: %s\n", created.error.c_str());
        Log::set_stderr_enabled(false);
        log_error("{}", created.error);
        Log::set_stderr_enabled(true);
        Log::close_file();
        return created.exit_status;
    }
    Host& host = *created.host;
    World& world = host.world();
    Application& app = world.application();

    catch_stop_signals();

    log_info("Lacqueria starting: data folder '{}', assets '{}', platform {}, {}", dir, app.assets_path(),
             platform_name(app.platform()), host.display().gl_version());
    game::register_scenes(world);
    int first_scene = options.scene;
    if (!options.scene_file.empty()) {
        if (!std::filesystem::is_regular_file(options.scene_file)) {
            std::fprintf(stderr, "lacqueria: cannot open the scene file '%s'\n", options.scene_file.c_str());
            Log::close_file();
            return 2;
        }
        scene::register_scene_file(world, kSceneFileIndex, "scenefile", options.scene_file,
                                   game::asset_folders(world.application()));
        first_scene = kSceneFileIndex;
    }
    if (!world.has_scene(first_scene)) {
        std::fprintf(stderr, "lacqueria: there is no scene with build index %d\n", first_scene);
        log_error("there is no scene with build index {}", first_scene);
        Log::close_file();
        return 2;
    }
    world.load_scene_now(first_scene);

    // Headless runs go as fast as they can on the virtual clock; a window keeps the frame rate.
    using clock = std::chrono::steady_clock;
    auto next_frame = clock::now();
    auto pace = [&] {
        if (options.headless || world.time().target_frame_rate() <= 0) return;
        next_frame += std::chrono::nanoseconds(1'000'000'000 / world.time().target_frame_rate());
        auto now = clock::now();
        if (next_frame > now) std::this_thread::sleep_for(next_frame - now);
        else next_frame = now;
    };

    // The first frame on screen is when a player sees the game; the log says how long it took.
    bool presented = false;
    auto step = [&] {
        world.step();
        if (presented) return;
        presented = true;
        std::chrono::duration<double> since = std::chrono::steady_clock::now() - g_process_start;
        log_info("first frame presented {:.3f} s after start", since.count());
    };

    if (options.drive || !options.script.empty()) {
        automation::Driver driver(world, host.input(), host.ui_events(), host.render());
        driver.set_frame_runner([&] {
            step();
            pace();
            return !app.quit_requested() && !g_stop_signal;
        });
        int refused = drive(driver, options.script.empty() ? std::cin : script, !options.script.empty());
        if (refused) {
            // One line on the terminal: where the script went wrong, and the usual reason.
            std::fprintf(stderr, "lacqueria: %s line %d was refused, so the script stops there%s\n",
                         options.script.c_str(), refused,
                         used_before ? (" (the data folder '" + dir + "' was played in before; the demos play from a "
                                        "fresh one: delete it or give another --data-dir)")
                                           .c_str()
                                     : "");
            world.prefs().save();
            Log::close_file();
            return 1;
        }
    } else {
        for (int frame = 0; options.frames < 0 || frame < options.frames; ++frame) {
            // The last frame of a counted run is the one the screenshot shows.
            if (!options.screenshot.empty() && frame + 1 == options.frames)
                host.render().capture_screenshot(options.screenshot);
            step();
            if (app.quit_requested() || g_stop_signal) break;
            pace();
        }
    }
    // Pictures asked for ahead are of no use now: the threads stop taking them while the game
    // saves and takes its world down.
    host.sprites().stop_decoding();
    world.prefs().save();
    log_info("Lacqueria stopped after {} frames, {} of them drawn", world.time().frame_count() + 1,
             host.render().frames_drawn());
    Log::close_file();
    return 0;
}

}  // namespace lacq::app
