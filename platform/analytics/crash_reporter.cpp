#include "platform/analytics/crash_reporter.h"

#include <cxxabi.h>
// A page has no native backtrace: its reports say what happened, without the frames.
#if __has_include(<execinfo.h>)
#include <execinfo.h>
#define LACQ_HAVE_BACKTRACE 1
#endif
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <filesystem>
#include <system_error>
#include <typeinfo>

#include "engine/core/log.h"

namespace lacq::platform {
namespace {

constexpr int kFatalSignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};
constexpr int kSignalCount = sizeof kFatalSignals / sizeof kFatalSignals[0];

// Process-wide, as signal handlers are. Written on the main thread while installing; read in
// the handlers.
const CrashReporter* g_owner = nullptr;
struct sigaction g_previous_actions[kSignalCount];
std::terminate_handler g_previous_terminate = nullptr;
int g_folder_fd = -1;
std::atomic<int> g_reported{0};  // this process has written (or is writing) its one report
alignas(16) char g_signal_stack[64 * 1024];

// --- async-signal-safe formatting ------------------------------------------------------------

struct Line {
    char text[512];
    size_t length = 0;

    void add(const char* s) {
        while (*s && length + 1 < sizeof text) text[length++] = *s++;
        text[length] = '\0';
    }
    void add_unsigned(uint64_t value, unsigned base = 10) {
        char digits[24];
        int n = 0;
        do {
            unsigned d = static_cast<unsigned>(value % base);
            digits[n++] = static_cast<char>(d < 10 ? '0' + d : 'a' + d - 10);
            value /= base;
        } while (value != 0 && n < 24);
        while (n > 0 && length + 1 < sizeof text) text[length++] = digits[--n];
        text[length] = '\0';
    }
};

void write_all(int fd, const char* data, size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        data += n;
        size -= static_cast<size_t>(n);
    }
}

const char* signal_name(int sig) {
    switch (sig) {
    case SIGSEGV: return "SIGSEGV (invalid memory access)";
    case SIGABRT: return "SIGABRT (aborted)";
    case SIGBUS: return "SIGBUS (bus error)";
    case SIGFPE: return "SIGFPE (arithmetic error)";
    case SIGILL: return "SIGILL (illegal instruction)";
    default: return "unexpected signal";
    }
}

// Writes the report: the "what" line from `what` and `detail` (either may be long), then the
// time, the process and the backtrace of the calling thread.
void write_report(const char* what, const char* detail) {
    int errno_before = errno;
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    Line name;
    name.add("crash-");
    name.add_unsigned(static_cast<uint64_t>(now.tv_sec));
    name.add("-");
    name.add_unsigned(static_cast<uint64_t>(::getpid()));
    name.add(".txt");
    int fd = ::openat(g_folder_fd, name.text, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        errno = errno_before;
        return;
    }
    const char header[] = "Lacqueria crash report\nwhat: ";
    write_all(fd, header, sizeof header - 1);
    write_all(fd, what, std::strlen(what));
    if (detail) write_all(fd, detail, std::strlen(detail));
    Line facts;
    facts.add("\ntime: ");
    facts.add_unsigned(static_cast<uint64_t>(now.tv_sec));
    facts.add("\npid: ");
    facts.add_unsigned(static_cast<uint64_t>(::getpid()));
    facts.add("\nbacktrace:\n");
    write_all(fd, facts.text, facts.length);
#ifdef LACQ_HAVE_BACKTRACE
    void* frames[64];
    int count = ::backtrace(frames, 64);
    ::backtrace_symbols_fd(frames, count, fd);
#endif
    ::fsync(fd);
    ::close(fd);
    errno = errno_before;
}

void on_fatal_signal(int sig, siginfo_t* info, void*) {
    if (g_reported.exchange(1) == 0) {
        Line what;
        what.add("fatal signal ");
        what.add(signal_name(sig));
        if (sig != SIGABRT && info) {
            what.add(" at address 0x");
            what.add_unsigned(reinterpret_cast<uintptr_t>(info->si_addr), 16);
        }
        write_report(what.text, nullptr);
    }
    // End as the process would have without us: the default action of the same signal. It is
    // blocked while this handler runs, so it lands as the handler returns (a fault that
    // returns re-executes the faulting instruction, which faults again under the default).
    struct sigaction default_action {};
    default_action.sa_handler = SIG_DFL;
    sigemptyset(&default_action.sa_mask);
    ::sigaction(sig, &default_action, nullptr);
    ::raise(sig);
}

// --- uncaught exceptions (not a signal handler: allocation is allowed) --------------------

std::string demangled(const char* name) {
    int status = 0;
    char* readable = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    std::string out = status == 0 && readable ? readable : name;
    std::free(readable);
    return out;
}

std::string describe_current_exception() {
#ifdef __EMSCRIPTEN__
    // The page's exception support cannot name the type of the exception being handled.
    if (!std::current_exception()) return ": std::terminate was called without an exception";
    std::string out;
#else
    const std::type_info* type = abi::__cxa_current_exception_type();
    if (!type) return ": std::terminate was called without an exception";
    std::string out = " of type " + demangled(type->name());
#endif
    try {
        throw;
    } catch (const std::exception& e) {
        out += ": ";
        out += e.what();
    } catch (...) {
    }
    return out;
}

[[noreturn]] void on_terminate() {
    if (g_reported.exchange(1) == 0) {
        std::string detail = describe_current_exception();
        write_report("uncaught exception", detail.c_str());
    }
    std::terminate_handler previous = g_previous_terminate;
    if (previous && previous != on_terminate) previous();
    std::abort();
}

// --- installing ------------------------------------------------------------------------------

bool open_folder(const std::string& folder) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        log_error("crash reports: cannot use the folder '{}': {}; crashes are not reported",
                  folder, ec ? ec.message() : std::strerror(errno));
        return false;
    }
    if (g_folder_fd >= 0) ::close(g_folder_fd);
    g_folder_fd = fd;
    return true;
}

void install_handlers() {
    // The first backtrace() loads the unwinder, which allocates: do it now, not in a handler.
#ifdef LACQ_HAVE_BACKTRACE
    void* warm_up[4];
    ::backtrace(warm_up, 4);
#endif

    // A handler for a stack overflow needs a stack of its own. One set by someone else (a
    // sanitizer) is kept.
#ifndef __EMSCRIPTEN__  // a page's stack cannot overflow into a signal handler
    stack_t current {};
    if (::sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE)) {
        stack_t ours {};
        ours.ss_sp = g_signal_stack;
        ours.ss_size = sizeof g_signal_stack;
        ::sigaltstack(&ours, nullptr);
    }
#endif
    struct sigaction action {};
    action.sa_sigaction = on_fatal_signal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (int i = 0; i < kSignalCount; ++i) ::sigaction(kFatalSignals[i], &action, &g_previous_actions[i]);
    g_previous_terminate = std::set_terminate(on_terminate);
}

void remove_handlers() {
    for (int i = 0; i < kSignalCount; ++i) ::sigaction(kFatalSignals[i], &g_previous_actions[i], nullptr);
    std::set_terminate(g_previous_terminate);
    g_previous_terminate = nullptr;
    if (g_folder_fd >= 0) ::close(g_folder_fd);
    g_folder_fd = -1;
}

}  // namespace

CrashReporter::~CrashReporter() {
    if (g_owner == this) set_report_uncaught_exceptions_as_fatal(false);
}

bool CrashReporter::set_report_uncaught_exceptions_as_fatal(bool report) {
    if (!report) {
        if (g_owner == this) {
            remove_handlers();
            g_owner = nullptr;
        }
        return true;
    }
    if (!open_folder(m_folder)) return false;
    if (!g_owner) install_handlers();
    g_owner = this;
    log_info("crash reports: uncaught exceptions and fatal signals are reported into '{}'", m_folder);
    return true;
}

bool CrashReporter::report_uncaught_exceptions_as_fatal() const { return g_owner == this; }

}  // namespace lacq::platform
