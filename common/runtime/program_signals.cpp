// The signal handlers every program installs: no signal that ends the
// program leaves the terminal raw, and SIGINT is the console's Ctrl-Break.
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include "console.h"
#include "dos.h"
#include "program.h"

namespace {

// True when the program's terminal (the first of standard input, output and
// error that is one) shows a typed Ctrl-C itself as "^C": signals, echo and
// the echo of control characters on. Async-signal-safe.
bool TerminalEchoesControlCharacters() {
  constexpr tcflag_t kEchoingCtrlC = ISIG | ECHO | ECHOCTL;
  for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    termios modes{};
    if (tcgetattr(fd, &modes) == 0) return (modes.c_lflag & kEchoingCtrlC) == kEchoingCtrlC;
  }
  return false;
}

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

// Gives the terminal back, when the program has one; set before the handlers.
void (*volatile restore_terminal)() = nullptr;

void RestoreFromSignal() {
  if (restore_terminal != nullptr) restore_terminal();
}

extern "C" void OnEndingSignal(int signal_number) {
  AbandonReplacementOnSignal();
  RestoreFromSignal();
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
  RestoreFromSignal();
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

}  // namespace

void InstallSignalHandlers(void (*restore_from_signal)()) {
  restore_terminal = restore_from_signal;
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
