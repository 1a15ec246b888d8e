// The whole run of a program on the real terminal.
#include "terminal_program.h"

#include <unistd.h>

#include <cstdio>
#include <string>

#include "console.h"
#include "terminal_display.h"

// Checks the terminal before a display exists, so a refusal costs one line on standard error and
// exit code 1; otherwise the display lives in this function until RunProgramOn returns the exit
// code.
int RunTerminalProgram(int argc, char** argv, const ProgramOptions& options, void (*body)()) {
  StartProgram(argc, argv);
  const std::string problem = TerminalProblem(STDIN_FILENO, STDOUT_FILENO);
  if (!problem.empty()) {
    std::fprintf(stderr, "%s: %s\n", options.name, problem.c_str());
    return 1;
  }
  TerminalSettings settings = TerminalSettingsFromEnvironment();
  settings.break_requested = &BreakRequested;
  TerminalDisplay display(settings);
  return RunProgramOn(display, options, body, TerminalHooks());
}
