/*
 * Child programs start by fork and exec and run in one of two ways. A one-shot run passes all
 * three standard streams through files in a temporary folder, so a large output cannot block on a
 * full pipe, and reads them back once the child has ended. A session holds pipes to a live game
 * and trades one line for one line, with standard error in a file. Both share the spawn and wait
 * helpers, and game launches first set a headless environment.
 */
#include "tests/support/process.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <utility>

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/temp_dir.h"

namespace lacq::test {
namespace {

// Starts args[0] with its standard streams on the given descriptors; the parent's copies stay
// open for the caller to close.
pid_t spawn(const std::vector<std::string>& args, int in, int out, int err) {
    pid_t pid = fork();
    if (pid == 0) {
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        // Reached only when execv fails. _exit skips the exit handlers and unflushed stream
        // buffers copied from the test process.
        _exit(127);
    }
    return pid;
}

void wait_for(pid_t pid, ProcessResult& r) {
    int status = 0;
    waitpid(pid, &status, 0);
    // A child killed by signal 11 leaves exit_code at -1 and sets signal to 11.
    if (WIFEXITED(status)) r.exit_code = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) r.signal = WTERMSIG(status);
}

std::vector<std::string> game_command(const std::vector<std::string>& args) {
    // Set in the test process itself and inherited through fork, replacing values already there.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("XDG_CACHE_HOME", game_cache_home().c_str(), 1);
    std::vector<std::string> full{LACQ_EXE};
    full.insert(full.end(), args.begin(), args.end());
    return full;
}

}  // namespace

namespace {
constexpr const char* kFreshProcess = "LACQ_TEST_FRESH_PROCESS";
}

ProcessResult run_this_test_again(const std::vector<std::string>& environment) {
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    std::vector<std::string> args{"/usr/bin/env", std::string(kFreshProcess) + "=1"};
    args.insert(args.end(), environment.begin(), environment.end());
    // Resolved here because env would otherwise follow the link to its own executable.
    args.push_back(std::filesystem::read_symlink("/proc/self/exe").string());
    args.push_back(std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name());
    return run_process(args);
}

bool in_fresh_process() { return std::getenv(kFreshProcess) != nullptr; }

bool passed(const ProcessResult& run) {
    // The exit code alone is not enough: a skipped test also exits with 0, but is not counted as
    // passed.
    return run.exit_code == 0 && run.out.find("[  PASSED  ] 1 test") != std::string::npos;
}

// The games keep their caches (the compiled shaders, the GL driver's own) there; it goes when
// the test process ends. One for all its games, so that a test's later launches find them warm.
const std::string& game_cache_home() {
    static const TempDir dir;
    static const std::string path = dir.path().string();
    return path;
}

ProcessResult run_process(const std::vector<std::string>& args, const std::string& input) {
    TempDir io;
    std::string in_path = io.file("stdin"), out_path = io.file("stdout"), err_path = io.file("stderr");
    write_text(in_path, input);
    int in = open(in_path.c_str(), O_RDONLY);
    int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = spawn(args, in, out, err);
    for (int fd : {in, out, err}) close(fd);
    ProcessResult r;
    wait_for(pid, r);
    r.out = read_text(out_path);
    r.err = read_text(err_path);
    return r;
}

ProcessResult run_game(const std::vector<std::string>& args, const std::string& input) {
    return run_process(game_command(args), input);
}

std::vector<std::string> split_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::stringstream ss(text);
    // "a\n\nb\n" gives "a", "" and "b"; the final line break adds no empty line.
    for (std::string line; std::getline(ss, line);) lines.push_back(line);
    return lines;
}

// The parent's ends of the game's standard input and output.
struct GameSession::Pipes {
    std::FILE* to_game = nullptr;
    std::FILE* from_game = nullptr;
    ~Pipes() {
        close_input();
        close_output();
    }
    void close_input() {
        // Nulling the pointer makes a second close do nothing, as when the destructor follows
        // finish().
        if (to_game) std::fclose(std::exchange(to_game, nullptr));
    }
    void close_output() {
        if (from_game) std::fclose(std::exchange(from_game, nullptr));
    }
};

GameSession::GameSession(const std::vector<std::string>& args)
    : m_io(std::make_unique<TempDir>()), m_pipes(std::make_unique<Pipes>()) {
    // A game that died makes the next command fail to send, not the test process die.
    std::signal(SIGPIPE, SIG_IGN);
    int in[2], out[2];
    // Close-on-exec keeps the game from holding the write end of its own input, which would hide
    // the end of file from it. The copies dup2 makes do not carry the flag. On failure m_pid stays
    // -1.
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) return;
    int err = open(m_io->file("stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    m_pid = spawn(game_command(args), in[0], out[1], err);
    // While the parent held out[1], its reads would never reach end of file after the game exits.
    for (int fd : {in[0], out[1], err}) close(fd);
    m_pipes->to_game = fdopen(in[1], "w");
    m_pipes->from_game = fdopen(out[0], "r");
}

GameSession::~GameSession() {
    if (m_pid > 0) finish();
}

std::string GameSession::ask(const std::string& command) {
    if (!m_pipes->to_game || !m_pipes->from_game) return {};
    std::fputs((command + "\n").c_str(), m_pipes->to_game);
    // Without the flush the command could sit in the buffer while both sides wait.
    std::fflush(m_pipes->to_game);
    std::string answer;
    char chunk[4096];
    while (std::fgets(chunk, sizeof chunk, m_pipes->from_game)) {
        answer += chunk;
        // An answer longer than 4095 characters comes in several chunks; only the last ends in a
        // line break.
        if (answer.back() == '\n') {
            answer.pop_back();
            return answer;
        }
    }
    return {};
}

long GameSession::resident_kib() const {
    if (m_pid <= 0) return -1;
    std::ifstream status("/proc/" + std::to_string(m_pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    return -1;
}

ProcessResult GameSession::finish() {
    ProcessResult r;
    if (m_pid <= 0) return r;
    // Order matters: end of input lets the game exit, and draining its output before waiting keeps
    // it from blocking on a full pipe.
    m_pipes->close_input();
    char chunk[4096];
    while (m_pipes->from_game && std::fgets(chunk, sizeof chunk, m_pipes->from_game)) r.out += chunk;
    m_pipes->close_output();
    // With m_pid at -1, a later finish() returns an empty result and the destructor does not wait
    // again.
    wait_for(std::exchange(m_pid, -1), r);
    r.err = read_text(m_io->file("stderr"));
    return r;
}

}  // namespace lacq::test
