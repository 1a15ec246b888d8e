// Giving the terminal back from a signal handler, without ncurses, and
// taking it again when a stopped program continues.
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstring>

#include "terminal_internal.h"

// Keeps one global record of how to leave the screen, which PrepareRestore fills in ahead of time
// so that the handlers need only write and tcsetattr. The active flag decides whether giving back
// does anything: restoring and stopping clear it, continuing sets it again. Continuing sets the
// modes and leaves a notice, and the drawing is left to the display.
TerminalRestoreState terminal_restore;

namespace {

void AppendToRestore(std::string_view sequence) {
  const int length = static_cast<int>(sequence.size());
  // A sequence that does not fit is left out whole, because a cut escape sequence could swallow
  // the text after it.
  if (terminal_restore.length + length > static_cast<int>(sizeof terminal_restore.sequence)) return;
  std::memcpy(terminal_restore.sequence + terminal_restore.length, sequence.data(),
              sequence.size());
  terminal_restore.length += length;
}

void GiveBack() {
  ssize_t ignored = write(terminal_restore.output_fd, terminal_restore.sequence,
                          static_cast<std::size_t>(terminal_restore.length));
  (void)ignored;
  tcsetattr(terminal_restore.input_fd, TCSANOW, &terminal_restore.shell_modes);
}

// A notice is up: the display's wait, wherever it stands, ends at once.
void Wake() {
  if (terminal_restore.wake_fd < 0) return;
  const char notice = 1;
  [[maybe_unused]] const ssize_t written = write(terminal_restore.wake_fd, &notice, 1);
}

bool InForeground() { return InForegroundOf(terminal_restore.input_fd); }

}  // namespace

void PrepareRestore(const TerminalSettings& settings, bool mouse, int wake_fd) {
  terminal_restore.length = 0;
  terminal_restore.wake_fd = wake_fd;
  AppendToRestore(kPasteOff);
  if (mouse) AppendToRestore(kMouseOff);
  for (const char* name : {"sgr0", "rmkx", "cnorm"}) AppendToRestore(Capability(name));
  AppendToRestore(LeaveScreenSequence());
  terminal_restore.input_fd = settings.input_fd;
  terminal_restore.output_fd = settings.output_fd;
}

void RestoreTerminalFromSignal() {
  if (terminal_restore.active == 0) return;
  // Cleared before the write, so that a second signal arriving meanwhile does not send the
  // sequence again.
  terminal_restore.active = 0;
  GiveBack();
}

void StopTerminalFromSignal() {
  if (terminal_restore.active == 0) return;
  terminal_restore.active = 0;
  terminal_restore.stopped = 1;
  GiveBack();
}

void ContinueTerminalFromSignal() {
  if (terminal_restore.active == 0 && terminal_restore.stopped == 0) return;
  // Continued in the background (a stop, then bg or kill -CONT): the shell
  // has the terminal, so it keeps it as it is, and the program stops again,
  // as a program that uses the terminal from the background is stopped.
  // The shell then shows the job stopped, and its fg continues it once
  // more, in the foreground, where the program takes the terminal again. A
  // program left running there would wait for a continue that fg, seeing a
  // running job, never sends.
  if (!InForeground()) {
    StopTerminalFromSignal();
    raise(SIGTTOU);
    return Wake();
  }
  // TCSANOW: keys typed since the stop stay in the input and are read.
  tcsetattr(terminal_restore.input_fd, TCSANOW, &terminal_restore.program_modes);
  terminal_restore.stopped = 0;
  terminal_restore.active = 1;
  terminal_restore.continued = 1;
  Wake();
}

void NoteResizeFromSignal() {
  terminal_restore.resized = 1;
  Wake();
}

TerminalSignalHooks TerminalHooks() {
  return {RestoreTerminalFromSignal, StopTerminalFromSignal, ContinueTerminalFromSignal,
          NoteResizeFromSignal};
}
