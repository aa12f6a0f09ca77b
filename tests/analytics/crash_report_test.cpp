// Crash reports from real crashes: a child process that throws an exception nobody catches and
// one that touches memory it has no right to, each leaving its report and ending as it would
// have without the reporter.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "platform/analytics/analytics_service.h"
#include "tests/support/temp_dir.h"

namespace lacq::platform {
namespace {

namespace fs = std::filesystem;

struct Ending {
    bool signalled = false;
    int signal = 0;
    int exit_code = -1;
    bool operator==(const Ending&) const = default;
};

// Runs `body` in a forked child that must not come back; returns how the child ended.
Ending run_child(const std::function<void()>& body) {
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        body();
        _exit(0);  // the crash did not happen
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return {WIFSIGNALED(status), WIFSIGNALED(status) ? WTERMSIG(status) : 0, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

std::vector<std::string> reports(const fs::path& folder) {
    std::vector<std::string> out;
    if (!fs::is_directory(folder)) return out;
    for (auto& e : fs::directory_iterator(folder)) {
        std::ifstream in(e.path());
        std::stringstream s;
        s << in.rdbuf();
        out.push_back(e.path().filename().string() + "\n" + s.str());
    }
    return out;
}

// Backtrace lines after the "backtrace:" line.
int frame_count(const std::string& report) {
    size_t at = report.find("backtrace:\n");
    if (at == std::string::npos) return 0;
    int lines = 0;
    for (size_t i = at + 11; i < report.size(); ++i)
        if (report[i] == '\n') ++lines;
    return lines;
}

[[gnu::noinline]] void touch_forbidden_memory() {
    volatile uintptr_t address = 16;  // read at run time, so the compiler cannot see the fault
    *reinterpret_cast<volatile int*>(address) = 1;
}

struct CrashReportTest : ::testing::Test {
    test::TempDir dir;
    fs::path crashes() const { return dir.path() / "crashes"; }
};

TEST_F(CrashReportTest, AnUncaughtExceptionLeavesAReportAndTheProcessAborts) {
    Ending end = run_child([this] {
        World world;
        world.application().set_persistent_data_path(dir.path().string());
        AnalyticsService analytics(world, AnalyticsSettings{});
        analytics.crash_reporter().set_report_uncaught_exceptions_as_fatal(true);
        std::thread([] { throw std::runtime_error("the child's own failure"); }).join();
    });
    EXPECT_TRUE(end.signalled);
    EXPECT_EQ(end.signal, SIGABRT);
    std::vector<std::string> found = reports(crashes());
    ASSERT_EQ(found.size(), 1u) << "one report, not a second for the abort that follows";
    const std::string& report = found[0];
    EXPECT_EQ(report.rfind("crash-", 0), 0u) << report;
    EXPECT_NE(report.find("what: uncaught exception of type std::runtime_error: the child's own failure\n"),
              std::string::npos)
        << report;
    EXPECT_NE(report.find("\npid: "), std::string::npos) << report;
    EXPECT_GE(frame_count(report), 3) << report;
}

TEST_F(CrashReportTest, AFatalSignalLeavesAReportAndTheProcessDiesOfIt) {
    Ending end = run_child([this] {
        CrashReporter reporter(crashes().string());
        reporter.set_report_uncaught_exceptions_as_fatal(true);
        touch_forbidden_memory();
    });
    EXPECT_TRUE(end.signalled);
    EXPECT_EQ(end.signal, SIGSEGV);
    std::vector<std::string> found = reports(crashes());
    ASSERT_EQ(found.size(), 1u);
    EXPECT_NE(found[0].find("what: fatal signal SIGSEGV (invalid memory access) at address 0x10\n"), std::string::npos)
        << found[0];
    EXPECT_GE(frame_count(found[0]), 3) << found[0];
}

TEST_F(CrashReportTest, SwitchedOffAgainTheProcessCrashesAsBeforeWithoutAReport) {
    // "As before" is whatever handled the signal before (the default, or a sanitizer's).
    Ending never_on = run_child([] { std::raise(SIGFPE); });
    Ending off_again = run_child([this] {
        CrashReporter reporter(crashes().string());
        reporter.set_report_uncaught_exceptions_as_fatal(true);
        reporter.set_report_uncaught_exceptions_as_fatal(false);
        std::raise(SIGFPE);
    });
    EXPECT_NE(never_on.exit_code, 0) << "the child crashed";
    EXPECT_TRUE(off_again == never_on) << off_again.signalled << " " << off_again.signal << " " << off_again.exit_code;
    EXPECT_TRUE(reports(crashes()).empty());

    // In this process: the option follows the last switch, and a folder that cannot be made
    // leaves it off.
    CrashReporter reporter(crashes().string());
    EXPECT_TRUE(reporter.set_report_uncaught_exceptions_as_fatal(true));
    EXPECT_TRUE(reporter.report_uncaught_exceptions_as_fatal());
    std::ofstream(dir.file("a_file")) << "x";
    CrashReporter blocked(dir.file("a_file") + "/crashes");
    Log::set_stderr_enabled(false);
    EXPECT_FALSE(blocked.set_report_uncaught_exceptions_as_fatal(true));
    Log::set_stderr_enabled(true);
    EXPECT_FALSE(blocked.report_uncaught_exceptions_as_fatal());
    EXPECT_TRUE(reporter.report_uncaught_exceptions_as_fatal());
    EXPECT_TRUE(reporter.set_report_uncaught_exceptions_as_fatal(false));
    EXPECT_FALSE(reporter.report_uncaught_exceptions_as_fatal());
}

}  // namespace
}  // namespace lacq::platform
