// The entry every program goes through: the terminal is set up and, on every
// way out (orderly end, Ctrl-Break, run-time error, out of memory, SIGTERM,
// SIGHUP, a crash as far as possible), restored before anything is reported.
#pragma once

struct ProgramOptions {
  // The program takes the screen (cfgedit): without a terminal on standard
  // input and output it says so on standard error and exits 1.
  bool needs_terminal = false;
  const char* name = "";
};

// program_main.cpp
// Records the arguments, starts the console on the real terminal, runs body
// and returns the exit code for main.
int RunProgram(int argc, char** argv, const ProgramOptions& options, void (*body)());
