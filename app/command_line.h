#pragma once
// The game's command line:
//   lacqueria [--data-dir DIR] [--headless] [--size WxH] [--frames N] [--script FILE] [--drive]
//             [--platform android|ios|other] [--settings FILE] [--print-prefs] [--screenshot FILE]
//             [--verbose] [--help]
// and, as debugging aids, [--scene N] to start at that build index instead of the splash,
// [--scene-file FILE] to start with a scene file of one's own, and [--check-scenes] to check
// every scene file (and the --scene-file) without running the game.

#include <optional>
#include <string>

#include "engine/core/application.h"

namespace lacq::app {

struct Options {
    std::string data_dir;  // empty: the default under $XDG_DATA_HOME
    bool headless = false;
    int width = 540;
    int height = 960;
    int frames = -1;  // -1: until the player quits
    std::string script;
    bool drive = false;
    RuntimePlatform platform = RuntimePlatform::Android;
    std::string settings;
    bool print_prefs = false;
    std::string screenshot;
    int scene = 0;  // the build index the game starts at
    std::string scene_file;  // a scene file to start with instead
    bool check_scenes = false;
    bool verbose = false;  // debug lines on standard error too
    bool help = false;
};

struct ParseResult {
    std::optional<Options> options;
    std::string error;  // set when options is empty
};

ParseResult parse_command_line(int argc, const char* const* argv);
// The one-line usage, and the lines --help adds after it: one entry for every option.
const char* usage();
const char* help();

// $XDG_DATA_HOME/lacqueria, or ~/.local/share/lacqueria.
std::string default_data_dir();
// The game's cache folder (compiled shaders under shaders/, the first scene's decoded pictures
// under pictures/): $XDG_CACHE_HOME/lacqueria, or ~/.cache/lacqueria; empty (no cache) when
// neither names an absolute folder.
std::string default_cache_dir();

}  // namespace lacq::app
