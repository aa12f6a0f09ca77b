// What a still screen costs: the game in a window, pinned to two cores, left untouched, its
// CPU time read from /proc over 10 s (after 4 s to settle). Two screens: the main menu, and
// the makeover scene's whole hand (the tutorial done, the welcome card up over the hand).
// Each run also says how many frames ran and how many were drawn, from the game's last log
// line: the updates must keep 60 frames a second while almost none is drawn.
// Goal: each at most 25 % of one core.
//
// It needs an X display: run it as
//   xvfb-run -s "-screen 0 1280x1024x24" build/bench/bench_idle
// Every child gets a data folder and XDG_CACHE_HOME of the benchmark's own. An argument names
// another build of the game to measure instead (an earlier one, to compare).
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/child_process.h"
#include "engine/prefs/pref_store.h"

namespace {

namespace fs = std::filesystem;

constexpr double kSettle = 4, kMeasured = 10, kGoalPercent = 25;

// utime + stime of a process, in clock ticks; -1 if it is gone.
long cpu_ticks(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return -1;
    // Fields after the command name, which is in parentheses and may hold spaces.
    std::istringstream rest(line.substr(line.rfind(')') + 2));
    std::string field;
    long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && rest >> field; ++i) {
        if (i == 14) utime = std::stol(field);
        if (i == 15) stime = std::stol(field);
    }
    return utime + stime;
}

struct Idle {
    double percent = -1;  // of one core
    std::string last_line;
};

Idle measure(const std::vector<std::string>& args) {
    Idle idle;
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return idle;
    std::this_thread::sleep_for(std::chrono::duration<double>(kSettle));
    long before = cpu_ticks(pid);
    auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(kMeasured));
    long after = cpu_ticks(pid);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    if (before >= 0 && after >= 0)
        idle.percent = 100.0 * static_cast<double>(after - before) / static_cast<double>(sysconf(_SC_CLK_TCK)) / seconds;
    return idle;
}

// The game's last log line ("... stopped after N frames, M of them drawn").
std::string last_line(const fs::path& log) {
    std::ifstream in(log);
    std::string line, last;
    while (std::getline(in, line))
        if (!line.empty()) last = line;
    return last;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string game = argc > 1 ? argv[1] : LACQ_EXE;
    if (!std::getenv("DISPLAY")) {
        std::fprintf(stderr, "bench_idle: needs a display; run it under xvfb-run -s \"-screen 0 1280x1024x24\"\n");
        return 2;
    }
    lacq::bench::pin_to_two_cores();
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    fs::path dir = fs::temp_directory_path() / ("lacq-bench-idle-" + std::to_string(getpid()));
    fs::create_directories(dir);
    setenv("XDG_CACHE_HOME", (dir / "cache").c_str(), 1);

    // The makeover scene with the tutorial done: the first-run marker, so the saved state is
    // kept, and the tutorial's flag.
    fs::path hand_data = dir / "hand";
    fs::create_directories(hand_data);
    {
        lacq::PrefStore prefs((hand_data / "prefs.db").string());
        prefs.set_int("settingsDone166", 24179);
        prefs.set_int("tutorial", 1);
        prefs.save();
    }
    struct Screen {
        const char* name;
        int scene;
        fs::path data;
    };
    const Screen screens[] = {{"menu", 2, dir / "menu"}, {"whole hand", 3, hand_data}};
    bool met = true;
    for (const Screen& s : screens) {
        Idle idle = measure({game, "--size", "540x960", "--scene", std::to_string(s.scene), "--data-dir",
                             s.data.string()});
        std::string line = last_line(s.data / "log.txt");
        std::printf("%-10s idle: %5.1f %% of one core over %.0f s   (%s)\n", s.name, idle.percent, kMeasured,
                    line.c_str());
        met = met && idle.percent >= 0 && idle.percent <= kGoalPercent;
    }
    std::printf("goal: each at most %.0f %% of one core: %s\n", kGoalPercent, met ? "met" : "NOT MET");
    std::error_code ec;
    fs::remove_all(dir, ec);
    return met ? 0 : 1;
}
