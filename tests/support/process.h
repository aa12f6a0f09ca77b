#pragma once
// Runs a program to completion, feeding it standard input and collecting its standard output,
// standard error and exit status; or keeps the game running to answer driver commands one at
// a time. For end-to-end tests of the built game.

#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

namespace lacq::test {

class TempDir;

struct ProcessResult {
    int exit_code = -1;  // -1 if it did not exit normally
    int signal = 0;      // the signal that ended it, if one did
    std::string out;
    std::string err;
};

ProcessResult run_process(const std::vector<std::string>& args, const std::string& input = {});

// The built game executable with `args`, headless (offscreen video, dummy audio).
ProcessResult run_game(const std::vector<std::string>& args, const std::string& input = {});

// The XDG_CACHE_HOME of every game this test process starts (run_game, GameSession): a
// temporary folder of the process's own, so no test writes into the real home.
const std::string& game_cache_home();

std::vector<std::string> split_lines(const std::string& text);

// For a test that needs what only a fresh process gives (a library search path read at start,
// a library's first use): the running test again, alone, in a new run of this test program with
// `environment` ("NAME=value") added. `in_fresh_process()` tells the two runs apart.
ProcessResult run_this_test_again(const std::vector<std::string>& environment);
bool in_fresh_process();
// Whether that run's one test passed.
bool passed(const ProcessResult& run);

// The built game started with `args` (give it --drive), answering one command line at a time,
// so a test can look at the live process between commands. Its standard error goes to a file.
// Destroying a session that was not finished closes its input and waits for it.
class GameSession {
public:
    explicit GameSession(const std::vector<std::string>& args);
    ~GameSession();
    GameSession(const GameSession&) = delete;
    GameSession& operator=(const GameSession&) = delete;

    // Sends one command line and returns its answer without the line break; empty when the
    // game has closed its output (it quit or died).
    std::string ask(const std::string& command);
    // The game's resident memory (VmRSS of /proc/<pid>/status) in KiB; -1 once it is gone.
    long resident_kib() const;
    // Closes the game's input (the driver then saves and exits) and waits: the exit status
    // and standard error; `out` holds whatever it printed unasked.
    ProcessResult finish();

private:
    struct Pipes;
    std::unique_ptr<TempDir> m_io;
    std::unique_ptr<Pipes> m_pipes;
    pid_t m_pid = -1;
};

}  // namespace lacq::test
