// The entry of a program that takes the screen (cfgedit).
#pragma once

#include "program.h"

// terminal_program.cpp
// Without a terminal on standard input and output, or on one that cannot
// place the cursor, says so in one line on standard error and returns 1.
// Otherwise runs body with the console on the terminal, which is restored on
// every way out before the stop is reported; returns the exit code for main.
int RunTerminalProgram(int argc, char** argv, const ProgramOptions& options, void (*body)());
