// How a program ends from deep inside: StopProgram throws, and the program's
// entry (RunProgramOn) restores the terminal, reports and exits with the code.
#pragma once

#include <string>
#include <string_view>

// Ctrl-Break ends the program with this status and this report.
inline constexpr int kBreakExitCode = 255;
inline constexpr std::string_view kBreakReport = "^C";

struct ProgramStop {
  int exit_code = 0;
  // Shown after the terminal is restored: on standard error for a run-time
  // error ("Runtime error 101: Disk write error."), on standard output for
  // Ctrl-Break ("^C"). Empty for an orderly stop.
  std::string message;
  bool to_stderr = false;
  // The terminal has shown the message itself (its echo of Ctrl-C as "^C"):
  // only the line end is written.
  bool echoed_by_terminal = false;
};

// Ends the program with the exit code (throws ProgramStop).
[[noreturn]] void StopProgram(int exit_code);
// Ends the program with the run-time error report for the I/O or run-time
// code, which is also the exit status.
[[noreturn]] void StopWithRuntimeError(int code);
// Ctrl-Break: "^C", a line end, exit code 255; only the line end when the
// terminal has already echoed the "^C".
[[noreturn]] void StopOnBreak(bool echoed_by_terminal = false);

// error_texts.cpp
// The report's text for an I/O code, or empty when the code has none.
std::string_view IoErrorText(int code);
// The same for any code a run-time error stop reports: the I/O texts, and
// those of the invalid drive (15), the end of a directory search (18) and
// memory running out (203).
std::string_view RuntimeErrorText(int code);
