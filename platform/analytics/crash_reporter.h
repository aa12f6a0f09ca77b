#pragma once
// The crash reporter. With "report uncaught exceptions as fatal" on, an uncaught exception
// (std::terminate) or a fatal signal (SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL) writes one
// report into the crash folder, "crash-<unix time>-<pid>.txt":
//
//   Lacqueria crash report
//   what: fatal signal SIGSEGV (invalid memory access) at address 0x8
//   time: 1718000000
//   pid: 4242
//   backtrace:
//   <one frame a line, as backtrace_symbols_fd writes them: file(symbol+offset) [address]>
//
// and the process then ends as it would have: after an uncaught exception the terminate
// handler that was there before runs (the standard one prints the exception and aborts); after
// a signal the default disposition is restored and the signal raised again, so the parent sees
// the same signal. One report per process: the abort that follows an uncaught exception does
// not write a second one.
//
// The signal path uses only async-signal-safe calls: the folder is created and opened
// beforehand, the backtrace machinery is loaded beforehand, the handler runs on a stack of its
// own (a stack overflow still gets its report) and formats into static buffers, with no
// allocation. The handlers are the process's: one reporter at a time has them (the last to
// switch the option on); switching it off, or destroying that reporter, puts back what was
// there before.

#include <string>

namespace lacq::platform {

class CrashReporter {
public:
    // Reports go to `folder`, which is created when the option is switched on.
    explicit CrashReporter(std::string folder) : m_folder(std::move(folder)) {}
    ~CrashReporter();
    CrashReporter(const CrashReporter&) = delete;
    CrashReporter& operator=(const CrashReporter&) = delete;

    // Returns false (with one error line) if the folder cannot be made or opened; the option
    // then stays off.
    bool set_report_uncaught_exceptions_as_fatal(bool report);
    bool report_uncaught_exceptions_as_fatal() const;

    const std::string& folder() const { return m_folder; }

private:
    std::string m_folder;
};

}  // namespace lacq::platform
