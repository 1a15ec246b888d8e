// The signal handlers every program installs: no signal that ends the
// program leaves the terminal raw, and SIGINT is the console's Ctrl-Break.
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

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
// CPU time limit's SIGXCPU among them) end it the way a crash does; the
// real-time signals, numbered only at run time, end it like the others.
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS,  SIGFPE, SIGILL, SIGABRT,
                                 SIGQUIT, SIGXCPU, SIGSYS, SIGTRAP};
constexpr int kEndingSignals[] = {SIGTERM, SIGHUP,  SIGUSR1, SIGUSR2, SIGALRM,  SIGVTALRM,
                                  SIGPROF, SIGPIPE, SIGIO,   SIGPWR,  SIGSTKFLT};

// What the handlers do with the terminal; set before they are installed.
TerminalSignalHooks terminal_hooks;

void Call(void (*hook)()) {
  if (hook != nullptr) hook();
}

// The one path every ending signal takes before the program ends.
// A replacement under way is undone first: its temporary file removed, or
// the old bytes of a file written in place put back.
void BeforeEnding() {
  AbandonReplacementOnSignal();
  Call(terminal_hooks.give_back);
}

extern "C" void OnEndingSignal(int signal_number) {
  BeforeEnding();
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
  BeforeEnding();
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

// Set when SIGCONT arrives; OnStop clears it before it stops the program.
volatile std::sig_atomic_t continued_since_stop = 0;

// Job control: the terminal is given back, then the program stops by the
// default action; once it continues, the handler is put back. A process
// group without a shell to continue it (orphaned) has SIGTSTP discarded by
// the kernel, so the program then stops by SIGSTOP, which always stops it.
extern "C" void OnStop(int) {
  const int saved_errno = errno;
  Call(terminal_hooks.stop);
  continued_since_stop = 0;
  Install(SIGTSTP, SIG_DFL, 0);
  sigset_t stop_signal;
  sigemptyset(&stop_signal);
  sigaddset(&stop_signal, SIGTSTP);
  raise(SIGTSTP);  // held back until the mask lets it through
  sigprocmask(SIG_UNBLOCK, &stop_signal, nullptr);
  if (continued_since_stop == 0) raise(SIGSTOP);
  Install(SIGTSTP, OnStop, SA_RESTART);
  errno = saved_errno;
}

// Also after SIGSTOP, which no handler sees: the terminal may have been used
// meanwhile, so it is taken again in any case.
extern "C" void OnContinue(int) {
  const int saved_errno = errno;
  continued_since_stop = 1;
  Call(terminal_hooks.resume);
  errno = saved_errno;
}

extern "C" void OnResize(int) { Call(terminal_hooks.resized); }

}  // namespace

void InstallSignalHandlers(const TerminalSignalHooks& hooks) {
  terminal_hooks = hooks;
  stack_t alternate{};
  alternate.ss_sp = signal_stack.stack;
  alternate.ss_size = sizeof signal_stack.stack;
  sigaltstack(&alternate, nullptr);
  for (int signal_number : kEndingSignals) Install(signal_number, OnEndingSignal, 0);
  for (int signal_number = SIGRTMIN; signal_number <= SIGRTMAX; ++signal_number)
    Install(signal_number, OnEndingSignal, 0);
  // Ctrl-Z typed in the editor is a key (the terminal is raw); SIGTSTP comes
  // from the shell's job control or kill. A program without a screen keeps
  // the default actions.
  if (hooks.stop != nullptr) Install(SIGTSTP, OnStop, SA_RESTART);
  if (hooks.resume != nullptr) Install(SIGCONT, OnContinue, SA_RESTART);
  if (hooks.resized != nullptr) Install(SIGWINCH, OnResize, SA_RESTART);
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
