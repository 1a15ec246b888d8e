// The entry of a program that never takes the screen.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "console.h"
#include "locale_charset.h"
#include "plain_display.h"
#include "program.h"

namespace {

// A standard stream the program was started without is held by /dev/null,
// opened for reading only: no file the program opens can take its number
// (a message would land in the printout), and a write to it still fails.
void HoldClosedStandardStreams() {
  for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    if (fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
    const int held = open("/dev/null", O_RDONLY);
    if (held >= 0 && held != fd) {
      dup2(held, fd);
      close(held);
    }
  }
}

}  // namespace

int RunPlainProgram(int argc, char** argv, const ProgramOptions& options, void (*body)()) {
  HoldClosedStandardStreams();
  StartProgram(argc, argv);
  PlainDisplaySettings settings;
  settings.utf8 = LocaleIsUtf8();
  settings.input_fd = STDIN_FILENO;
  settings.output_fd = options.messages_fd != nullptr ? options.messages_fd() : STDOUT_FILENO;
  settings.break_requested = &BreakRequested;
  PlainDisplay display(settings);
  return RunProgramOn(display, options, body, TerminalSignalHooks{}, settings.output_fd);
}
