// Start-up against a bare SDL2 + OpenGL ES program on the same offscreen window, in one run,
// both pinned to two cores:
//   - from process start to the first splash frame presented (the game logs the moment;
//     the bare program says "presented" after its one cleared frame);
//   - peak resident memory once the main menu is up (the consent form, the splash's consent,
//     pre-loading, menu), against the bare program's peak.
// Goals: start to first frame at most 1.5 x the bare program's when warm, 2.5 x when cold;
// the menu's peak at most 64 MiB above the bare program's.
//
// Caches: every child gets XDG_CACHE_HOME inside the benchmark's own folder, so nothing is
// read from or written to the real home. Eleven rounds, interleaved: the bare program, a cold
// launch (a cache folder of its own, empty: no compiled shaders, no decoded pictures, no
// driver cache) and a warm one (the caches earlier launches filled, as every launch but a
// player's first finds them); medians of each. The menu runs come after, warm too. An
// argument names another build of the game to measure.
#include <unistd.h>

#include "bench/child_process.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The game or the bare program, timed to its marker on standard error.
lacq::bench::ChildRun run(const std::vector<std::string>& args, const std::string& marker) {
    return lacq::bench::run_child(args, true, marker);
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}
double lowest(const std::vector<double>& v) { return v.empty() ? 0 : *std::min_element(v.begin(), v.end()); }
double highest(const std::vector<double>& v) { return v.empty() ? 0 : *std::max_element(v.begin(), v.end()); }

// The last lines of a child's log, to say where it stopped.
std::string tail(const std::string& log, int lines = 12) {
    size_t at = log.size();
    for (int n = 0; n <= lines && at != std::string::npos && at > 0; ++n) at = log.rfind('\n', at - 1);
    return at == std::string::npos ? log : log.substr(at + 1);
}

}  // namespace

int main(int argc, char** argv) {
    // Another build of the game to measure instead (an earlier one, to compare).
    const std::string game_exe = argc > 1 ? argv[1] : LACQ_EXE;
    // Two cores, as the machines the goals are set for; the children inherit it.
    lacq::bench::pin_to_two_cores();
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);

    fs::path dir = fs::temp_directory_path() / ("lacq-bench-startup-" + std::to_string(getpid()));
    fs::create_directories(dir);
    setenv("XDG_CACHE_HOME", (dir / "cache").c_str(), 1);
    // Interleaved, run by run: the bare program, a cold launch (a cache folder of its own,
    // empty: no compiled shaders, no decoded pictures, no driver cache) and a warm one (the
    // caches the runs before it filled, as every launch but a player's first finds them).
    const int kRuns = 11;
    auto launch = [&](const fs::path& data, const fs::path& cache) {
        setenv("XDG_CACHE_HOME", cache.c_str(), 1);
        lacq::bench::ChildRun game = run({game_exe, "--headless", "--frames", "2", "--data-dir", data.string()}, "first frame presented");
        if (game.status != 0 || game.marker_at < 0) {
            std::fprintf(stderr, "bench_startup: the game did not start (status %d)\n%s", game.status, tail(game.output).c_str());
            fs::remove_all(dir);
            std::exit(1);
        }
        return game.marker_at;
    };
    launch(dir / "first", dir / "cache");  // fills the warm caches
    std::vector<double> game_times, cold_times, bare_times, bare_peaks;
    for (int i = 0; i < kRuns; ++i) {
        lacq::bench::ChildRun bare = run({LACQ_BARE_EXE}, "presented");
        bare_times.push_back(bare.marker_at);
        bare_peaks.push_back(static_cast<double>(bare.peak_kib));
        // A fresh data folder each time (no saved state).
        std::string n = std::to_string(i);
        cold_times.push_back(launch(dir / ("cold" + n), dir / ("cold-cache" + n)));
        game_times.push_back(launch(dir / ("run" + n), dir / "cache"));
    }
    setenv("XDG_CACHE_HOME", (dir / "cache").c_str(), 1);
    if (!fs::is_directory(dir / "cache" / "lacqueria" / "shaders"))
        std::fprintf(stderr, "bench_startup: the game kept no compiled shaders, so no run was warm\n");

    // Through the consent form, the splash's consent, pre-loading and into the menu, then out;
    // each time with a fresh data folder (a first launch) and the warm caches.
    fs::path script = dir / "to_menu.jsonl";
    std::ofstream(script) << R"({"cmd":"frames","n":2})" "\n" R"({"cmd":"tap","path":"consentAccept"})" "\n"
                          << R"({"cmd":"frames","n":2})" "\n" R"({"cmd":"tap","path":"consentGiven"})" "\n"
                          << R"({"cmd":"wait","seconds":11.5})" "\n" R"({"cmd":"quit"})" "\n";
    const int kMenuRuns = 3;
    std::vector<double> menu_peaks;
    for (int i = 0; i < kMenuRuns; ++i) {
        fs::path data = dir / ("menu" + std::to_string(i));
        lacq::bench::ChildRun menu =
            run({game_exe, "--headless", "--script", script.string(), "--data-dir", data.string()}, "scene 2 'mainmenu' loaded");
        if (menu.marker_at < 0) {
            std::fprintf(stderr, "bench_startup: the main menu never came up\n%s", tail(menu.output).c_str());
            fs::remove_all(dir);
            return 1;
        }
        menu_peaks.push_back(static_cast<double>(menu.peak_kib));
    }
    fs::remove_all(dir);

    double game = median(game_times), bare = median(bare_times);
    double ratio = game / bare;
    double cold = median(cold_times), cold_ratio = cold / bare;
    std::printf("start to first frame, cold (median of %d): game %.3f s (%.3f..%.3f), bare %.3f s: %.1f x (goal at most 2.5 x) %s\n",
                kRuns, cold, lowest(cold_times), highest(cold_times), bare, cold_ratio, cold_ratio <= 2.5 ? "met" : "NOT MET");
    double menu_mib = median(menu_peaks) / 1024.0, bare_mib = median(bare_peaks) / 1024.0;
    double extra_mib = menu_mib - bare_mib;
    std::printf("start to first frame, warm (median of %d): game %.3f s (%.3f..%.3f), bare %.3f s (%.3f..%.3f): %.1f x "
                "(goal at most 1.5 x) %s\n",
                kRuns, game, lowest(game_times), highest(game_times), bare, lowest(bare_times), highest(bare_times), ratio,
                ratio <= 1.5 ? "met" : "NOT MET");
    std::printf("peak memory at the main menu (median of %d): game %.0f MiB (%.0f..%.0f), bare %.0f MiB: %+.0f MiB "
                "(goal at most +64 MiB) %s\n",
                kMenuRuns, menu_mib, lowest(menu_peaks) / 1024.0, highest(menu_peaks) / 1024.0, bare_mib, extra_mib,
                extra_mib <= 64.0 ? "met" : "NOT MET");
    return 0;
}
