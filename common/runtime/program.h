// The entry every program goes through: on every way out (orderly end,
// Ctrl-Break, run-time error, out of memory, SIGTERM, SIGHUP, a crash as far
// as possible) the screen is given back before anything is reported.
#pragma once

#include <signal.h>
#include <unistd.h>

#include "display.h"

// What a program asks of its entry.
struct ProgramOptions {
  const char* name = "";
  // A break (SIGINT) ends the run at once, even while a write or an open
  // waits, instead of at the next console operation: "^C" (or only the line
  // end, when the terminal has echoed it) on the messages' stream, status 255.
  bool break_ends_at_once = false;
  // SIGPIPE is ignored for the whole run: a write to a pipe whose reader
  // has gone fails with EPIPE, for the program to handle.
  bool ignore_pipe_signal = false;
  // The descriptor the console's messages go to, asked once the arguments
  // are recorded; null: standard output. Only a program without a screen
  // has messages of this kind.
  int (*messages_fd)() = nullptr;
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
// from the signal handlers; a break that ends the run at once is reported on
// messages_fd.
int RunProgramOn(Display& display, const ProgramOptions& options, void (*body)(),
                 const TerminalSignalHooks& hooks, int messages_fd = STDOUT_FILENO);

// program_signals.cpp
// The only place the programs' signal handlers are installed. Every signal
// whose default action ends the program takes one ending path first (a
// replacement under way undone, for SIGHUP and SIGTERM the emergency copy of
// edits not yet saved written, every printer command ended and reaped, the
// terminal given back, then where the edits went reported) and ends with
// 128 + the signal (crashes by the signal itself, for the core dump); while
// an ending handler runs, the other ending signals wait. SIGCONT takes the
// terminal again; SIGINT is the console's Ctrl-Break, or ends the run at once
// where the options ask for it. A program with a screen holds SIGTSTP,
// SIGTTIN and SIGTTOU back and acts on them where it waits
// (StopForJobControl).
void InstallSignalHandlers(const TerminalSignalHooks& hooks, const ProgramOptions& options = {},
                           int messages_fd = STDOUT_FILENO);
// The stop signals held back: SIGTSTP, SIGTTIN and SIGTTOU.
sigset_t JobControlStopSignals();
// A stop signal waits to be acted on.
bool JobControlStopPending();
// Acts on it: the terminal given back, the program stopped by the kernel as
// the signal asks, and the terminal taken again once it continues. A
// SIGCONT that came after the stop signal has dropped it: the program is
// never left stopped after the last SIGCONT.
void StopForJobControl();

// plain_program.cpp
// The whole run of a program that never takes the screen (logprint): console
// output as plain lines on standard output.
int RunPlainProgram(int argc, char** argv, const ProgramOptions& options, void (*body)());
