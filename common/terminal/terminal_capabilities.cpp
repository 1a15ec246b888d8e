// What the terminal can do: terminfo capabilities, the environment's
// settings, and whether the program can take the screen at all.
#include <curses.h>
#include <term.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#undef lines  // term.h names every capability as a macro
#undef columns

#include "locale_charset.h"
#include "terminal_internal.h"

std::string Capability(const char* name) {
  const char* value = tigetstr(name);
  if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return {};
  return WithoutPadding(value);
}

// A cleared screen where there is no alternate screen, so that nothing of
// the program's screen stays under the lines that follow.
std::string LeaveScreenSequence() {
  const std::string leave = Capability("rmcup");
  return leave.empty() ? Capability("clear") : leave;
}

std::string WithoutPadding(std::string_view capability) {
  std::string sent;
  for (std::size_t i = 0; i < capability.size();) {
    const std::size_t end =
        capability.substr(i, 2) == "$<" ? capability.find('>', i) : std::string_view::npos;
    if (end != std::string_view::npos) {
      i = end + 1;
      continue;
    }
    sent += capability[i++];
  }
  return sent;
}

TerminalSettings TerminalSettingsFromEnvironment() {
  TerminalSettings settings;
  settings.utf8 = LocaleIsUtf8();
  const char* no_colour = std::getenv("NO_COLOR");
  settings.no_colour = no_colour != nullptr && no_colour[0] != '\0';
  const char* no_mouse = std::getenv("NO_MOUSE");
  settings.no_mouse = no_mouse != nullptr && no_mouse[0] != '\0';
  return settings;
}

int LineSpeed(const termios& modes) {
  struct Speed {
    speed_t code;
    int bits_per_second;
  };
  constexpr Speed kSpeeds[] = {
      {B50, 50},       {B75, 75},         {B110, 110},       {B134, 134},       {B150, 150},
      {B200, 200},     {B300, 300},       {B600, 600},       {B1200, 1200},     {B1800, 1800},
      {B2400, 2400},   {B4800, 4800},     {B9600, 9600},     {B19200, 19200},   {B38400, 38400},
      {B57600, 57600}, {B115200, 115200}, {B230400, 230400}, {B460800, 460800},
  };
  const speed_t code = cfgetispeed(&modes);
  for (const Speed& speed : kSpeeds) {
    if (speed.code == code) return speed.bits_per_second;
  }
  return 0;
}

bool TerminalHasMouse(const TerminalSettings& settings) {
  if (settings.no_mouse) return false;
  if (!Capability("kmous").empty()) return true;
  // Terminals that speak xterm's mouse protocol even where their entry
  // leaves kmous out.
  constexpr std::string_view kXtermLike[] = {"xterm", "screen", "tmux",   "rxvt",   "alacritty",
                                             "foot",  "kitty",  "vte",    "gnome",  "konsole",
                                             "putty", "st-",    "mlterm", "wezterm"};
  const char* term = std::getenv("TERM");
  const std::string_view name = term != nullptr ? term : "";
  for (const std::string_view prefix : kXtermLike) {
    if (name.substr(0, prefix.size()) == prefix) return true;
  }
  return false;
}

std::string TerminalProblem(int input_fd, int output_fd) {
  if (isatty(input_fd) == 0 || isatty(output_fd) == 0) {
    return "needs a terminal on standard input and output";
  }
  const char* term = std::getenv("TERM");
  if (term == nullptr || term[0] == '\0') return "TERM is not set, so the terminal cannot be used";
  int error = 0;
  if (setupterm(term, output_fd, &error) != OK) {
    return std::string("the terminal type \"") + term + "\" is not known";
  }
  const char* address = tigetstr("cup");
  const bool can_place =
      address != nullptr && address != reinterpret_cast<const char*>(-1) && tigetflag("hc") <= 0;
  del_curterm(cur_term);
  if (!can_place) {
    return std::string("the terminal \"") + term +
           "\" cannot place the cursor; a full-screen terminal is needed";
  }
  return {};
}

// The longest form that fits the terminal's width, so that a narrow terminal
// still shows the size it needs rather than the start of a cut sentence.
std::string SizeNotice(int columns, int rows) {
  const std::string have = std::to_string(columns) + "x" + std::to_string(rows);
  std::string need = std::to_string(kScreenColumns) + "x" + std::to_string(kScreenRows);
  const std::string forms[] = {
      "Terminal is " + have + "; enlarge it to " + need + " to see the whole screen",
      "Terminal is " + have + "; needs " + need, "Needs " + need};
  for (const std::string& form : forms) {
    if (static_cast<int>(form.size()) <= columns) return form;
  }
  return need;
}
