// The signal handlers every program installs, and nothing else installs
// any: no signal that ends the program leaves the terminal raw, a file half
// replaced or a printer command running, and SIGINT is the console's
// Ctrl-Break.
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

#include "console.h"
#include "dos.h"
#include "printer_device.h"
#include "program.h"
#include "program_stop.h"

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

// What the handlers need to know; set before they are installed.
struct SignalState {
  // What they do with the terminal.
  TerminalSignalHooks hooks;
  bool break_ends_at_once = false;
  // Where a break that ends the run at once is reported.
  int messages_fd = STDOUT_FILENO;
  // The SIGCONTs handled so far.
  volatile std::sig_atomic_t continues = 0;
};
SignalState signal_state;

void Call(void (*hook)()) {
  if (hook != nullptr) hook();
}

// The one path every ending signal takes before the program ends.
// A replacement under way is undone first: its temporary file removed, or
// the old bytes of a file written in place put back. Where the signal says
// the user is gone (a closed terminal, a shutdown), the edits not yet saved
// are written to a file of their own. Then every printer command still
// running is ended, the terminal given back, and the user told where the
// edits went.
void BeforeEnding(bool keep_edits = false) {
  AbandonReplacementOnSignal();
  if (keep_edits) WriteEmergencyCopyOnSignal();
  EndPrintersOnSignal();
  Call(signal_state.hooks.give_back);
  if (keep_edits) ReportEmergencyCopyOnSignal();
}

// SIGHUP and SIGTERM end a program whose user did not ask for it, and
// lose nothing the user typed; any other ending signal ends it as it is.
extern "C" void OnEndingSignal(int signal_number) {
  BeforeEnding(signal_number == SIGHUP || signal_number == SIGTERM);
  _exit(128 + signal_number);
}

// A break that ends the run at once: the ending path, then the report on
// the messages' stream. Nothing is left to do should the report not get
// through.
[[noreturn]] void EndOnBreak(bool echoed) {
  BeforeEnding();
  constexpr std::string_view kLineEnd = "\n";
  if (!echoed) {
    [[maybe_unused]] const ssize_t written =
        write(signal_state.messages_fd, kBreakReport.data(), kBreakReport.size());
  }
  [[maybe_unused]] const ssize_t written =
      write(signal_state.messages_fd, kLineEnd.data(), kLineEnd.size());
  _exit(kBreakExitCode);
}

// A Ctrl-C typed at a terminal in its usual modes (the signal comes from
// the kernel, not from kill) has already been echoed there as "^C".
extern "C" void OnInterrupt(int, siginfo_t* info, void*) {
  const bool echoed =
      info != nullptr && info->si_code == SI_KERNEL && TerminalEchoesControlCharacters();
  if (signal_state.break_ends_at_once) EndOnBreak(echoed);
  BreakEchoed = echoed ? 1 : 0;
  BreakRequested = 1;
}

// The handler is reset before it runs, so raising the signal again ends the
// program the way the signal would have (a core dump included).
extern "C" void OnCrash(int signal_number) {
  BeforeEnding();
  raise(signal_number);
}

// What waits while an ending handler runs: every signal whose handler ends
// the program or touches the terminal, so that a second signal cannot cut
// the first one's undo short (the crashes, which come from the handler's own
// fault, cannot wait).
sigset_t EndingHandlerMask() {
  sigset_t mask;
  sigemptyset(&mask);
  for (int signal_number : kEndingSignals) sigaddset(&mask, signal_number);
  for (int signal_number = SIGRTMIN; signal_number <= SIGRTMAX; ++signal_number) {
    sigaddset(&mask, signal_number);
  }
  for (int signal_number : {SIGINT, SIGTSTP, SIGCONT, SIGWINCH}) sigaddset(&mask, signal_number);
  return mask;
}

// An ending handler holds the others back; any other handler nothing.
sigset_t HandlerMask(bool ending) {
  if (ending) return EndingHandlerMask();
  sigset_t mask;
  sigemptyset(&mask);
  return mask;
}

void Install(int signal_number, void (*handler)(int), int flags, bool ending = false) {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_flags = flags;
  action.sa_mask = HandlerMask(ending);
  sigaction(signal_number, &action, nullptr);
}

void Install(int signal_number, void (*handler)(int, siginfo_t*, void*), int flags,
             bool ending = false) {
  struct sigaction action {};
  action.sa_sigaction = handler;
  action.sa_flags = flags | SA_SIGINFO;
  action.sa_mask = HandlerMask(ending);
  sigaction(signal_number, &action, nullptr);
}

// The signals that stop the program by job control. A program with a
// screen holds them back for its whole run and takes them where it waits
// (StopForJobControl), so that the kernel's own default action stops it:
// that way a stop and a SIGCONT act in the order they came, as the kernel
// keeps it (a SIGCONT drops the stop signals pending before it, a stop
// signal the SIGCONT pending before it), and no handler stands between.
constexpr int kStopSignals[] = {SIGTSTP, SIGTTIN, SIGTTOU};

// The action the stop signals have while held back. Never run (they are
// blocked but where StopForJobControl lets them through, with their default
// action); a handler rather than the default, which would have the
// terminal library put in a stop handler of its own, and rather than
// ignoring them, which would drop one that waits.
extern "C" void OnHeldStop(int) {}

}  // namespace

sigset_t JobControlStopSignals() {
  sigset_t signals;
  sigemptyset(&signals);
  for (int stop : kStopSignals) sigaddset(&signals, stop);
  return signals;
}

namespace {

// Also after SIGSTOP, which no handler sees: the terminal may have been used
// meanwhile, so it is taken again in any case. Counted, so that the stop
// can tell a stop the kernel discarded from one that came to its end.
extern "C" void OnContinue(int) {
  const int saved_errno = errno;
  signal_state.continues = signal_state.continues + 1;
  Call(signal_state.hooks.resume);
  errno = saved_errno;
}

extern "C" void OnResize(int) {
  const int saved_errno = errno;
  Call(signal_state.hooks.resized);
  errno = saved_errno;
}

}  // namespace

void InstallSignalHandlers(const TerminalSignalHooks& hooks, const ProgramOptions& options,
                           int messages_fd) {
  signal_state.hooks = hooks;
  signal_state.break_ends_at_once = options.break_ends_at_once;
  signal_state.messages_fd = messages_fd;
  stack_t alternate{};
  alternate.ss_sp = signal_stack.stack;
  alternate.ss_size = sizeof signal_stack.stack;
  sigaltstack(&alternate, nullptr);
  for (int signal_number : kEndingSignals) Install(signal_number, OnEndingSignal, 0, true);
  for (int signal_number = SIGRTMIN; signal_number <= SIGRTMAX; ++signal_number)
    Install(signal_number, OnEndingSignal, 0, true);
  // Ctrl-Z typed in the editor is a key (the terminal is raw); SIGTSTP comes
  // from the shell's job control or kill, SIGTTIN and SIGTTOU from kill or
  // from a use of the terminal in the background (held back, a read there
  // fails instead, which the display turns into SIGTTIN). A program without
  // a screen keeps the default actions.
  if (hooks.stop != nullptr) {
    const sigset_t stops = JobControlStopSignals();
    sigprocmask(SIG_BLOCK, &stops, nullptr);
    for (int signal_number : kStopSignals) Install(signal_number, OnHeldStop, SA_RESTART);
  }
  if (hooks.resume != nullptr) Install(SIGCONT, OnContinue, SA_RESTART);
  if (hooks.resized != nullptr) Install(SIGWINCH, OnResize, SA_RESTART);
  // Replaces the ending handler of SIGPIPE where the program asks.
  if (options.ignore_pipe_signal) IgnorePipeSignal();
  // A file grown past the size limit is then a failed write (101), as a full
  // disk is, rather than a program killed on the spot.
  Install(SIGXFSZ, SIG_IGN, 0);
  // SIGINT reaches the program only while the terminal is not raw (raw, Ctrl-C
  // is a key); restarted calls keep file operations from failing half-way.
  Install(SIGINT, OnInterrupt, SA_RESTART, true);
  for (int signal_number : kCrashSignals) {
    Install(signal_number, OnCrash, SA_RESETHAND | SA_NODEFER | SA_ONSTACK, true);
  }
}

bool JobControlStopPending() {
  sigset_t pending;
  sigpending(&pending);
  for (int stop : kStopSignals) {
    if (sigismember(&pending, stop) == 1) return true;
  }
  return false;
}

// The terminal is given back, then the stop signals are let through: the
// kernel stops the program by the pending one, unless a SIGCONT has dropped
// it meanwhile; once the program runs again (the continue handler has run
// on the way back), the terminal is taken again. A process group without a
// shell to continue it (orphaned) has its stop signals discarded by the
// kernel, so the program then stops by SIGSTOP, which always stops it.
void StopForJobControl() {
  const std::sig_atomic_t continues = signal_state.continues;
  Call(signal_state.hooks.stop);
  const sigset_t stops = JobControlStopSignals();
  for (int signal_number : kStopSignals) Install(signal_number, SIG_DFL, 0);
  sigprocmask(SIG_UNBLOCK, &stops, nullptr);  // stopped here until SIGCONT
  sigprocmask(SIG_BLOCK, &stops, nullptr);
  for (int signal_number : kStopSignals) Install(signal_number, OnHeldStop, SA_RESTART);
  if (signal_state.continues == continues) raise(SIGSTOP);
  Call(signal_state.hooks.resume);
}
