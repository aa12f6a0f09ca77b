#pragma once
// What the start-up and makeover benchmarks need of a child process: run it with one of its
// output streams read through a pipe (the other to /dev/null), note when a marker first shows
// in it, and take its exit status and peak resident memory; and pin the benchmark (and so its
// children) to two cores.
#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

extern char** environ;

namespace lacq::bench {

struct ChildRun {
    std::string output;        // the stream that was read
    double marker_at = -1;     // seconds from the spawn to the marker's first appearance
    long peak_kib = 0;
    int status = -1;           // the exit status, -1 if it did not exit
};

// Runs args[0] with args; reads its standard error (`read_stderr`) or output.
inline ChildRun run_child(const std::vector<std::string>& args, bool read_stderr, const std::string& marker = {}) {
    ChildRun r;
    int fds[2];
    if (pipe(fds) != 0) return r;
    int read_fd = read_stderr ? 2 : 1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], read_fd);
    posix_spawn_file_actions_addopen(&actions, 3 - read_fd, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (rc != 0) {
        close(fds[0]);
        return r;
    }
    char chunk[4096];
    ssize_t n = 0;
    while ((n = read(fds[0], chunk, sizeof chunk)) > 0) {
        r.output.append(chunk, static_cast<size_t>(n));
        if (r.marker_at < 0 && !marker.empty() && r.output.find(marker) != std::string::npos)
            r.marker_at = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    close(fds[0]);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.peak_kib = usage.ru_maxrss;
    return r;
}

// Two cores, as the machines the goals are set for; children inherit it. The first two of the
// cores this process was started on: unrestricted, that is cores 0 and 1; started under
// `taskset -c 2,3` (a shared machine handing each benchmark its own pair), it is that pair.
inline void pin_to_two_cores() {
    cpu_set_t started{};
    if (sched_getaffinity(0, sizeof started, &started) != 0) {
        CPU_ZERO(&started);
        CPU_SET(0, &started);
        CPU_SET(1, &started);
    }
    cpu_set_t cores;
    CPU_ZERO(&cores);
    int taken = 0;
    for (int core = 0; core < CPU_SETSIZE && taken < 2; ++core)
        if (CPU_ISSET(core, &started)) {
            CPU_SET(core, &cores);
            ++taken;
        }
    sched_setaffinity(0, sizeof cores, &cores);
}

}  // namespace lacq::bench
