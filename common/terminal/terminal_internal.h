// What the terminal display's files share and nothing else sees.
#pragma once

#include <string>
#include <string_view>

#include "terminal_display.h"

// terminal_capabilities.cpp
// A terminfo capability as it is sent, or empty when the terminal has none.
std::string Capability(const char* name);
// What leaves the program's screen: the alternate screen's end, or on a
// terminal without one a cleared screen.
std::string LeaveScreenSequence();

// terminal_restore.cpp
// Records what a signal handler sends to give the terminal back.
void PrepareRestore(const TerminalSettings& settings);
