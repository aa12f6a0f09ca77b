// Start-up against a bare SDL2 + OpenGL ES program on the same offscreen window, in one run,
// both pinned to two cores:
//   - from process start to the first splash frame presented (the game logs the moment;
//     the bare program says "presented" after its one cleared frame);
//   - peak resident memory once the main menu is up (consent, pre-loading, menu), against
//     the bare program's peak.
// Goals: start to first frame at most 2 x the bare program's; the menu's peak at most 64 MiB
// above the bare program's.
#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Run {
    double first_frame = -1;  // seconds from spawn to the marker line
    long peak_kib = 0;
    int status = -1;
};

// Spawns the program with stderr on a pipe, times the first line holding `marker`, and waits.
Run run(const std::vector<std::string>& args, const std::string& marker) {
    int pipe_fds[2];
    if (pipe(pipe_fds) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 2);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    Clock::time_point start = Clock::now();
    pid_t pid = 0;
    int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipe_fds[1]);
    Run r;
    if (rc != 0) {
        close(pipe_fds[0]);
        return r;
    }
    std::string buffer;
    char chunk[4096];
    ssize_t n = 0;
    while ((n = read(pipe_fds[0], chunk, sizeof chunk)) > 0) {
        buffer.append(chunk, static_cast<size_t>(n));
        if (r.first_frame < 0 && buffer.find(marker) != std::string::npos)
            r.first_frame = std::chrono::duration<double>(Clock::now() - start).count();
    }
    close(pipe_fds[0]);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.peak_kib = usage.ru_maxrss;
    return r;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main() {
    // Two cores, as the machines the goals are set for; the children inherit it.
    cpu_set_t cores;
    CPU_ZERO(&cores);
    CPU_SET(0, &cores);
    CPU_SET(1, &cores);
    sched_setaffinity(0, sizeof cores, &cores);
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);

    fs::path dir = fs::temp_directory_path() / ("lacq-bench-startup-" + std::to_string(getpid()));
    fs::create_directories(dir);
    const int kRuns = 7;
    std::vector<double> game_times, bare_times;
    long bare_peak = 0;
    for (int i = 0; i < kRuns; ++i) {
        Run bare = run({LACQ_BARE_EXE}, "presented");
        bare_times.push_back(bare.first_frame);
        bare_peak = std::max(bare_peak, bare.peak_kib);
        // A fresh data folder each time: a first launch.
        fs::path data = dir / ("run" + std::to_string(i));
        Run game = run({LACQ_EXE, "--headless", "--frames", "2", "--data-dir", data.string()}, "first frame presented");
        if (game.status != 0 || game.first_frame < 0) {
            std::fprintf(stderr, "bench_startup: the game did not start (status %d)\n", game.status);
            return 1;
        }
        game_times.push_back(game.first_frame);
    }

    // Through consent, pre-loading and into the menu, then out.
    fs::path script = dir / "to_menu.jsonl";
    std::ofstream(script) << R"({"cmd":"frames","n":2})" "\n" R"({"cmd":"tap","path":"consentGiven"})" "\n"
                          << R"({"cmd":"wait","seconds":11.5})" "\n" R"({"cmd":"quit"})" "\n";
    Run menu = run({LACQ_EXE, "--headless", "--script", script.string(), "--data-dir", (dir / "menu").string()},
                   "scene 2 'mainmenu' loaded");
    fs::remove_all(dir);
    if (menu.first_frame < 0) {
        std::fprintf(stderr, "bench_startup: the main menu never came up\n");
        return 1;
    }

    double game = median(game_times), bare = median(bare_times);
    double ratio = game / bare;
    double extra_mib = static_cast<double>(menu.peak_kib - bare_peak) / 1024.0;
    std::printf("start to first frame: game %.3f s, bare %.3f s: %.1f x (goal at most 2 x) %s\n", game, bare, ratio,
                ratio <= 2.0 ? "met" : "NOT MET");
    std::printf("peak memory at the main menu: game %.0f MiB, bare %.0f MiB: %+.0f MiB (goal at most +64 MiB) %s\n",
                static_cast<double>(menu.peak_kib) / 1024.0, static_cast<double>(bare_peak) / 1024.0, extra_mib,
                extra_mib <= 64.0 ? "met" : "NOT MET");
    return 0;
}
