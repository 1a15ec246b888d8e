// Ctrl-C, SIGTERM and SIGHUP end logprint at once, whatever it waits for: an
// open or a write that blocks (a FIFO with no reader, a printer command that
// does not read) must not keep the user from stopping it.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <string_view>

#include "console.h"
#include "logprint.h"

LogSignalState log_signals;

namespace {

// Exit statuses: Ctrl-C is the console's Ctrl-Break; the others end the
// program as the signal would (128 + the signal).
constexpr int kBreakStatus = 255;
constexpr int kSignalStatusBase = 128;
// A printer command gets this long to end after SIGTERM before SIGKILL.
constexpr int kPrinterGraceSteps = 50;
constexpr timespec kPrinterGraceStep{0, 10 * 1000 * 1000};

// Ends the printer command and every process it started (its own process
// group) and reaps it. Async-signal-safe.
void EndPrinter() {
  const pid_t printer = log_signals.PrinterProcess;
  if (printer <= 0) return;
  kill(-printer, SIGTERM);
  for (int step = 0; step < kPrinterGraceSteps; ++step) {
    if (waitpid(printer, nullptr, WNOHANG) != 0) return;
    nanosleep(&kPrinterGraceStep, nullptr);
  }
  kill(-printer, SIGKILL);
  while (waitpid(printer, nullptr, 0) < 0 && errno == EINTR) {
  }
}

// The common handler first: it finds out whether the terminal has echoed
// the Ctrl-C already.
extern "C" void OnLogInterrupt(int signal_number, siginfo_t* info, void* context) {
  const struct sigaction& common = log_signals.CommonInterrupt;
  if ((common.sa_flags & SA_SIGINFO) != 0 && common.sa_sigaction != nullptr) {
    common.sa_sigaction(signal_number, info, context);
  }
  EndPrinter();
  const std::string_view report = BreakEchoed != 0 ? "\n" : "^C\n";
  // Nothing is left to do should the report not get through.
  [[maybe_unused]] const ssize_t written =
      write(log_signals.MessageFd, report.data(), report.size());
  _exit(kBreakStatus);
}

extern "C" void OnLogEndingSignal(int signal_number) {
  EndPrinter();
  _exit(kSignalStatusBase + signal_number);
}

}  // namespace

void InstallLogSignals() {
  IgnorePipeSignal();
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, nullptr, &log_signals.CommonInterrupt);
  action.sa_sigaction = OnLogInterrupt;
  action.sa_flags = SA_SIGINFO;
  sigaction(SIGINT, &action, nullptr);
  action.sa_flags = 0;
  action.sa_handler = OnLogEndingSignal;
  for (int signal_number : {SIGTERM, SIGHUP}) sigaction(signal_number, &action, nullptr);
}

void WatchPrinter(pid_t process) { log_signals.PrinterProcess = process > 0 ? process : 0; }
