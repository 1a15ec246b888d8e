// What the terminal display's files share and nothing else sees.
#pragma once

#include <termios.h>
#include <unistd.h>

#include <string>
#include <string_view>

#include "terminal_display.h"

// The terminal is the program's to use: its process group is the terminal's
// foreground (one that cannot be told is taken as the foreground).
// Async-signal-safe.
inline bool InForegroundOf(int fd) {
  const pid_t foreground = tcgetpgrp(fd);
  return foreground < 0 || foreground == getpgrp();
}

// terminal_capabilities.cpp
// A terminfo capability as it is sent, or empty when the terminal has none.
std::string Capability(const char* name);
// What leaves the program's screen: the alternate screen's end, or on a
// terminal without one a cleared screen.
std::string LeaveScreenSequence();

// Mouse reports asked for: button presses (X10, 1000) in the SGR form
// (1006) where the terminal has it; a terminal without it ignores 1006 and
// sends the X10 form, which is read as well.
inline constexpr std::string_view kMouseOn = "\x1b[?1000h\x1b[?1006h";
inline constexpr std::string_view kMouseOff = "\x1b[?1006l\x1b[?1000l";
// Bracketed paste: the terminal marks what is pasted, so that no pasted byte
// is ever read as a key.
inline constexpr std::string_view kPasteOn = "\x1b[?2004h";
inline constexpr std::string_view kPasteOff = "\x1b[?2004l";

// terminal_restore.cpp
// Records what a signal handler sends to give the terminal back (bracketed
// paste turned off, and the mouse too when it was on), and where it writes
// its notices.
void PrepareRestore(const TerminalSettings& settings, bool mouse, int wake_fd);
