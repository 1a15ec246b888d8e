// The entry every program goes through: on every way out (orderly end,
// Ctrl-Break, run-time error, out of memory, SIGTERM, SIGHUP, a crash as far
// as possible) the screen is given back before anything is reported.
#pragma once

#include "display.h"

struct ProgramOptions {
  const char* name = "";
};

// What the signal handlers do with the terminal, each async-signal-safe and
// each null for a program that never takes the screen.
struct TerminalSignalHooks {
  void (*give_back)() = nullptr;  // before the program ends
  void (*stop)() = nullptr;       // before it stops (job control)
  void (*resume)() = nullptr;     // once it continues
  void (*resized)() = nullptr;    // the terminal's size changed
};

// program_main.cpp
// Records the arguments and takes the locale's character set: the first step.
void StartProgram(int argc, char** argv);
// Installs the signal handlers, starts the console on the display, runs body
// and gives the screen back before it reports how the body ended; returns the
// exit code for main. The hooks give the terminal back and take it again
// from the signal handlers.
int RunProgramOn(Display& display, const ProgramOptions& options, void (*body)(),
                 const TerminalSignalHooks& hooks);

// program_signals.cpp
// Every signal whose default action ends the program gives the terminal back
// first and ends with 128 + the signal (crashes by the signal itself, for
// the core dump); SIGTSTP gives it back and stops, SIGCONT takes it again.
void InstallSignalHandlers(const TerminalSignalHooks& hooks);

// plain_program.cpp
// The whole run of a program that never takes the screen (logprint): console
// output as plain lines on standard output.
int RunPlainProgram(int argc, char** argv, const ProgramOptions& options, void (*body)());
