// The program entry: the terminal set up, the body run, and the terminal
// restored on every way out before anything is reported.
#include <signal.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <exception>
#include <new>
#include <string>

#include "console.h"
#include "dos.h"
#include "program.h"
#include "program_stop.h"
#include "terminal_display.h"

namespace {

// The stack crash handlers run on, so that a stack overflow still restores the terminal.
struct SignalStackState {
  alignas(16) char stack[64 * 1024];
};
SignalStackState signal_stack;

// Every signal whose default action ends the program, so that none of them
// leaves the terminal raw. Those that dump core by default (SIGQUIT, and the
// CPU time limit's SIGXCPU among them) end it the way a crash does.
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS,  SIGFPE, SIGILL, SIGABRT,
                                 SIGQUIT, SIGXCPU, SIGSYS, SIGTRAP};
constexpr int kEndingSignals[] = {SIGTERM, SIGHUP, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF};

extern "C" void OnEndingSignal(int signal_number) {
  RestoreTerminalFromSignal();
  _exit(128 + signal_number);
}

// A Ctrl-C typed at a terminal in its usual modes (the signal comes from
// the kernel, not from kill) has already been echoed there as "^C".
extern "C" void OnInterrupt(int, siginfo_t* info, void*) {
  BreakEchoed = info != nullptr && info->si_code == SI_KERNEL && TerminalEchoesControlCharacters();
  BreakRequested = 1;
}

// The handler is reset before it runs, so raising the signal again ends the
// program the way the signal would have (a core dump included).
extern "C" void OnCrash(int signal_number) {
  RestoreTerminalFromSignal();
  raise(signal_number);
}

void Install(int signal_number, void (*handler)(int), int flags) {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_flags = flags;
  sigemptyset(&action.sa_mask);
  sigaction(signal_number, &action, nullptr);
}

void Install(int signal_number, void (*handler)(int, siginfo_t*, void*), int flags) {
  struct sigaction action {};
  action.sa_sigaction = handler;
  action.sa_flags = flags | SA_SIGINFO;
  sigemptyset(&action.sa_mask);
  sigaction(signal_number, &action, nullptr);
}

void InstallSignalHandlers() {
  stack_t alternate{};
  alternate.ss_sp = signal_stack.stack;
  alternate.ss_size = sizeof signal_stack.stack;
  sigaltstack(&alternate, nullptr);
  for (int signal_number : kEndingSignals) Install(signal_number, OnEndingSignal, 0);
  // A file grown past the size limit is then a failed write (101), as a full
  // disk is, rather than a program killed on the spot.
  Install(SIGXFSZ, SIG_IGN, 0);
  // SIGINT reaches the program only while the terminal is not raw (raw, Ctrl-C
  // is a key); restarted calls keep file operations from failing half-way.
  Install(SIGINT, OnInterrupt, SA_RESTART);
  for (int signal_number : kCrashSignals) {
    Install(signal_number, OnCrash, SA_RESETHAND | SA_NODEFER | SA_ONSTACK);
  }
}

ProgramStop OutOfMemoryStop() {
  try {
    StopWithRuntimeError(203);
  } catch (const ProgramStop& stop) {
    return stop;
  }
  return {};
}

// The terminal first, then the report, on the user's own screen.
int Report(TerminalDisplay& display, const ProgramStop& stop) {
  display.GiveBackScreen();
  display.EndPlainOutput();
  if (!stop.message.empty()) {
    std::FILE* stream = stop.to_stderr ? stderr : stdout;
    std::fprintf(stream, "%s\n", stop.echoed_by_terminal ? "" : stop.message.c_str());
    std::fflush(stream);
  }
  return stop.exit_code;
}

int RunBody(TerminalDisplay& display, const ProgramOptions& options, void (*body)()) {
  try {
    StartConsole(display);
    body();
    return Report(display, ProgramStop{});
  } catch (const ProgramStop& stop) {
    return Report(display, stop);
  } catch (const std::bad_alloc&) {
    return Report(display, OutOfMemoryStop());
  } catch (const std::exception& error) {
    return Report(
        display,
        ProgramStop{1, std::string(options.name) + ": internal error: " + error.what(), true});
  }
}

}  // namespace

int RunProgram(int argc, char** argv, const ProgramOptions& options, void (*body)()) {
  SetArguments(argc, argv);
  std::setlocale(LC_CTYPE, "");  // the character set only: numbers and names stay as in "C"
  if (options.needs_terminal) {
    const std::string problem = TerminalProblem(STDIN_FILENO, STDOUT_FILENO);
    if (!problem.empty()) {
      std::fprintf(stderr, "%s: %s\n", options.name, problem.c_str());
      return 1;
    }
  }
  InstallSignalHandlers();
  int exit_code = 0;
  {
    TerminalSettings settings = TerminalSettingsFromEnvironment();
    settings.break_requested = &BreakRequested;
    TerminalDisplay display(settings);
    exit_code = RunBody(display, options, body);
  }
  console.display = nullptr;
  return exit_code;
}
