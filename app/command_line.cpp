/*
 * Turns argv into an Options value or a one-line error, and works out the folders to use when no
 * option names them. The parser makes one pass from left to right, fills a local Options and gives
 * up at the first bad argument. Nothing is printed or created here: reporting the error and making
 * the folders are left to the caller.
 */
#include "app/command_line.h"

#include <charconv>
#include <cstdlib>
#include <string_view>

namespace lacq::app {
namespace {

// Accepts the text only if all of it is one decimal int: "12" gives 12, while "", "+5", "12x" and
// a number too large for int fail. "12x" still leaves 12 in *out, so a caller must not use *out
// after false. "-5" parses, so callers check the range themselves.
bool parse_int(std::string_view text, int* out) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), *out);
    return ec == std::errc() && end == text.data() + text.size();
}

}  // namespace

const char* usage() {
    return "usage: lacqueria [--data-dir DIR] [--headless] [--size WxH] [--frames N] [--script FILE] "
           "[--drive] [--platform android|ios|other] [--settings FILE] [--print-prefs] "
           "[--screenshot FILE] [--scene N] [--scene-file FILE] [--check-scenes]";
}

const char* help() {
    return "  --scene N          start at scene build index N instead of 0 (a debugging aid: the\n"
           "                     scenes before it, and what they set up, are skipped)\n"
           "  --scene-file FILE  start with that scene file instead (a scene of one's own, a test's)\n"
           "  --check-scenes     check every scene file, and the --scene-file, without running the\n"
           "                     game: one line per fault, exit status 1 if there is any";
}

std::string default_data_dir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/lacqueria";
    if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/lacqueria";
    // With neither variable set to anything, the folder is relative to the working directory.
    return ".lacqueria";
}

namespace {

std::string default_cache_dir() {
    // A relative XDG_CACHE_HOME is to be ignored, as the other XDG folders are.
    if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && *xdg == '/') return std::string(xdg) + "/lacqueria";
    if (const char* home = std::getenv("HOME"); home && *home == '/') return std::string(home) + "/.cache/lacqueria";
    return {};
}

std::string in_cache_dir(const char* folder) {
    std::string cache = default_cache_dir();
    // Empty stays empty, so that having no cache folder does not turn into "/shaders" at the root.
    return cache.empty() ? cache : cache + "/" + folder;
}

}  // namespace

std::string default_shader_cache_dir() { return in_cache_dir("shaders"); }
std::string default_picture_cache_dir() { return in_cache_dir("pictures"); }

// A repeated option overwrites the earlier value, and --help does not end the pass: a bad argument
// after it is still an error.
ParseResult parse_command_line(int argc, const char* const* argv) {
    Options o;
    auto fail = [](std::string message) { return ParseResult{std::nullopt, std::move(message)}; };
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        // Moves the loop's own i on, so the value is not read again as an option. Whatever comes
        // next is taken, even "--headless".
        auto value = [&](std::string_view* out) {
            if (i + 1 >= argc) return false;
            *out = argv[++i];
            return true;
        };
        std::string_view v;
        if (arg == "--headless") o.headless = true;
        else if (arg == "--drive") o.drive = true;
        else if (arg == "--print-prefs") o.print_prefs = true;
        else if (arg == "--check-scenes") o.check_scenes = true;
        else if (arg == "--help" || arg == "-h") o.help = true;
        else if (arg == "--data-dir" || arg == "--script" || arg == "--settings" || arg == "--screenshot" ||
                 arg == "--frames" || arg == "--size" || arg == "--platform" || arg == "--scene" ||
                 arg == "--scene-file") {
            if (!value(&v) || v.empty()) return fail(std::string(arg) + " needs a value");
            if (arg == "--data-dir") o.data_dir = v;
            else if (arg == "--script") o.script = v;
            else if (arg == "--settings") o.settings = v;
            else if (arg == "--screenshot") o.screenshot = v;
            else if (arg == "--scene-file") o.scene_file = v;
            else if (arg == "--frames") {
                // A negative count is refused because -1 in frames already means no limit.
                if (!parse_int(v, &o.frames) || o.frames < 0)
                    return fail("--frames needs a whole number of frames, 0 or more, not '" + std::string(v) + "'");
            } else if (arg == "--scene") {
                if (!parse_int(v, &o.scene) || o.scene < 0)
                    return fail("--scene needs a scene build index, 0 or more, not '" + std::string(v) + "'");
            } else if (arg == "--size") {
                size_t x = v.find('x');
                int w = 0, h = 0;
                // "540x960" splits at index 3 into 540 and 960; "540x960x2" fails, as "960x2" is
                // not a whole number. The npos test must come first, since npos + 1 wraps to 0.
                if (x == std::string_view::npos || !parse_int(v.substr(0, x), &w) ||
                    !parse_int(v.substr(x + 1), &h) || w < 16 || h < 16 || w > 8192 || h > 8192)
                    return fail("--size needs WIDTHxHEIGHT in pixels (16 to 8192), not '" + std::string(v) + "'");
                o.width = w;
                o.height = h;
            } else if (!parse_platform(std::string(v), &o.platform)) {
                return fail("--platform must be android, ios or other, not '" + std::string(v) + "'");
            }
        } else {
            return fail("unknown option '" + std::string(arg) + "'");
        }
    }
    // Tested after the loop, so the order of the two options does not matter.
    if (o.drive && !o.script.empty()) return fail("--drive and --script cannot be used together");
    return {o, {}};
}

}  // namespace lacq::app
