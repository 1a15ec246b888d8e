// Stopping the program from anywhere: the entry catches ProgramStop.
#include "program_stop.h"

#include <string>

void StopProgram(int exit_code) { throw ProgramStop{exit_code, "", false}; }

void StopWithRuntimeError(int code) {
  std::string message = "Runtime error " + std::to_string(code);
  std::string_view text = RuntimeErrorText(code);
  message += text.empty() ? std::string(".") : ": " + std::string(text);
  // An exit status is one byte: a code above 255 is reported in full but
  // exits with its low byte, never 0.
  int status = code & 0xFF;
  throw ProgramStop{status == 0 ? 1 : status, message, true};
}

void StopOnBreak(bool echoed_by_terminal) {
  throw ProgramStop{kBreakExitCode, std::string(kBreakReport), false, echoed_by_terminal};
}
