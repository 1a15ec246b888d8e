// The entry every program goes through: on every way out (orderly end,
// Ctrl-Break, run-time error, out of memory, SIGTERM, SIGHUP, a crash as far
// as possible) the screen is given back before anything is reported.
#pragma once

#include "display.h"

struct ProgramOptions {
  const char* name = "";
};

// program_main.cpp
// Records the arguments and takes the locale's character set: the first step.
void StartProgram(int argc, char** argv);
// Installs the signal handlers, starts the console on the display, runs body
// and gives the screen back before it reports how the body ended; returns the
// exit code for main. restore_from_signal, when given, gives the terminal
// back from a signal handler (async-signal-safe).
int RunProgramOn(Display& display, const ProgramOptions& options, void (*body)(),
                 void (*restore_from_signal)());

// program_signals.cpp
void InstallSignalHandlers(void (*restore_from_signal)());

// plain_program.cpp
// The whole run of a program that never takes the screen (logprint): console
// output as plain lines on standard output.
int RunPlainProgram(int argc, char** argv, const ProgramOptions& options, void (*body)());
