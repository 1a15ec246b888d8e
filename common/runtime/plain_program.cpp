// The entry of a program that never takes the screen.
#include <langinfo.h>
#include <unistd.h>

#include <cstring>

#include "console.h"
#include "plain_display.h"
#include "program.h"

int RunPlainProgram(int argc, char** argv, const ProgramOptions& options, void (*body)()) {
  StartProgram(argc, argv);
  PlainDisplaySettings settings;
  const char* codeset = nl_langinfo(CODESET);
  settings.utf8 = codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;
  settings.input_fd = STDIN_FILENO;
  settings.output_fd = STDOUT_FILENO;
  settings.break_requested = &BreakRequested;
  PlainDisplay display(settings);
  return RunProgramOn(display, options, body, TerminalSignalHooks{});
}
