// The terminal display: ncursesw while the program owns the screen, plain
// UTF-8 text on standard output before and after.
#include "common/terminal_display.h"

#include <curses.h>
#include <langinfo.h>
#include <poll.h>
#include <term.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "common/console.h"
#include "common/glyph_table.h"

#undef lines  // term.h names every capability as a macro
#undef columns

TerminalRestoreState terminal_restore;

namespace {

constexpr char kCarriageReturn = '\r', kLineFeed = '\n', kBackspaceByte = '\b', kBell = '\a';
// ncurses waits this long after Esc for the rest of a key's sequence; the
// decoder then waits its own Alt window, and the sum stays well under 50 ms.
constexpr int kEscDelayMs = 25;

long long MonotonicMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

void WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t written = write(fd, data.data(), data.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;  // nowhere left to write to
    data.remove_prefix(static_cast<std::size_t>(written));
  }
}

// A terminfo capability as it is sent, or empty when the terminal has none.
std::string Capability(const char* name) {
  const char* value = tigetstr(name);
  if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return {};
  return WithoutPadding(value);
}

// What leaves the program's screen: the alternate screen's end, or on a
// terminal without one a cleared screen, so that nothing of the program's
// screen stays under the lines that follow.
std::string LeaveScreenSequence() {
  const std::string leave = Capability("rmcup");
  return leave.empty() ? Capability("clear") : leave;
}

void AppendToRestore(std::string_view sequence) {
  const int length = static_cast<int>(sequence.size());
  if (terminal_restore.length + length > static_cast<int>(sizeof terminal_restore.sequence)) return;
  std::memcpy(terminal_restore.sequence + terminal_restore.length, sequence.data(), sequence.size());
  terminal_restore.length += length;
}

void PrepareRestore(const TerminalSettings& settings) {
  terminal_restore.length = 0;
  for (const char* name : {"sgr0", "rmkx", "cnorm"}) AppendToRestore(Capability(name));
  AppendToRestore(LeaveScreenSequence());
  terminal_restore.input_fd = settings.input_fd;
  terminal_restore.output_fd = settings.output_fd;
}

attr_t StyleAttributes(const TerminalStyle& style) {
  attr_t attributes = A_NORMAL;
  if (style.bold) attributes |= A_BOLD;
  if (style.reverse) attributes |= A_REVERSE;
  return attributes;
}

void DeclareColourPairs(ColourDepth depth, int colour_pairs) {
  if (PairZeroIsGreyOnBlack(depth, colour_pairs)) {
    assume_default_colors(COLOR_WHITE, COLOR_BLACK);
  } else {
    use_default_colors();  // the terminal's own colours beyond the 80 x 25 cells
  }
  const int foregrounds = depth == ColourDepth::kSixteen ? 16 : 8;
  for (int foreground = 0; foreground < foregrounds; ++foreground) {
    for (int background = 0; background < 8; ++background) {
      const TerminalStyle style{foreground, background, false, false};
      const int pair = ColourPairFor(style, depth, colour_pairs);
      if (pair != 0) init_pair(static_cast<short>(pair), static_cast<short>(foreground), static_cast<short>(background));
    }
  }
}

void SetInputModes() {
  raw();  // Ctrl-C, Ctrl-S, Ctrl-Q, Ctrl-Z and Ctrl-\ arrive as characters
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  meta(stdscr, TRUE);
  intrflush(stdscr, FALSE);
  scrollok(stdscr, FALSE);
  set_escdelay(kEscDelayMs);
  mousemask(0, nullptr);
  typeahead(-1);  // finish every update even while keys are waiting
}

}  // namespace

TerminalSettings TerminalSettingsFromEnvironment() {
  TerminalSettings settings;
  const char* codeset = nl_langinfo(CODESET);
  settings.utf8 = codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;
  const char* no_colour = std::getenv("NO_COLOR");
  settings.no_colour = no_colour != nullptr && no_colour[0] != '\0';
  return settings;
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
  const bool can_place = address != nullptr && address != reinterpret_cast<const char*>(-1) &&
                         tigetflag("hc") <= 0;
  del_curterm(cur_term);
  if (!can_place) {
    return std::string("the terminal \"") + term + "\" cannot place the cursor; a full-screen terminal is needed";
  }
  return {};
}

void AppendPlainText(std::string& out, std::string_view bytes, bool utf8, bool& carriage_return_pending) {
  for (const char byte : bytes) {
    if (carriage_return_pending) {
      carriage_return_pending = false;
      if (byte == kLineFeed) {
        out += kLineFeed;
        continue;
      }
      out += kCarriageReturn;
    }
    const auto code = static_cast<std::uint8_t>(byte);
    if (byte == kCarriageReturn) {
      carriage_return_pending = true;
    } else if (byte == kLineFeed || byte == kBackspaceByte || byte == kBell) {
      out += byte;
    } else if (utf8) {
      AppendUtf8(out, GlyphFor(code));
    } else {
      out += FallbackFor(code).ascii;
    }
  }
}

std::string WithoutPadding(std::string_view capability) {
  std::string sent;
  for (std::size_t i = 0; i < capability.size();) {
    const std::size_t end = capability.substr(i, 2) == "$<" ? capability.find('>', i) : std::string_view::npos;
    if (end != std::string_view::npos) {
      i = end + 1;
      continue;
    }
    sent += capability[i++];
  }
  return sent;
}

void RestoreTerminalFromSignal() {
  if (terminal_restore.active == 0) return;
  terminal_restore.active = 0;
  ssize_t ignored = write(terminal_restore.output_fd, terminal_restore.sequence,
                          static_cast<std::size_t>(terminal_restore.length));
  (void)ignored;
  tcsetattr(terminal_restore.input_fd, TCSANOW, &terminal_restore.shell_modes);
}

bool TerminalEchoesControlCharacters() {
  constexpr tcflag_t kEchoingCtrlC = ISIG | ECHO | ECHOCTL;
  for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    termios modes{};
    if (tcgetattr(fd, &modes) == 0) return (modes.c_lflag & kEchoingCtrlC) == kEchoingCtrlC;
  }
  return false;
}

// The longest form that fits the terminal's width, so that a narrow terminal
// still shows the size it needs rather than the start of a cut sentence.
std::string SizeNotice(int columns, int rows) {
  const std::string have = std::to_string(columns) + "x" + std::to_string(rows);
  const std::string need = std::to_string(kScreenColumns) + "x" + std::to_string(kScreenRows);
  const std::string forms[] = {"Terminal is " + have + "; enlarge it to " + need + " to see the whole screen",
                               "Terminal is " + have + "; needs " + need, "Needs " + need};
  for (const std::string& form : forms) {
    if (static_cast<int>(form.size()) <= columns) return form;
  }
  return need;
}

TerminalDisplay::TerminalDisplay(TerminalSettings settings) : settings_(settings) {}

TerminalDisplay::~TerminalDisplay() {
  GiveBackScreen();
  FlushPlain();
  if (screen_ != nullptr) delscreen(screen_);
}

void TerminalDisplay::WritePlain(std::string_view bytes) {
  AppendPlainText(plain_, bytes, settings_.utf8, carriage_return_pending_);
  // Whole lines go out at once; a line under way waits for its end or a flush.
  if (plain_.find(kLineFeed) != std::string::npos) {
    const std::size_t end = plain_.rfind(kLineFeed) + 1;
    WriteAll(settings_.output_fd, std::string_view(plain_).substr(0, end));
    plain_.erase(0, end);
  }
}

void TerminalDisplay::FlushPlain() {
  if (carriage_return_pending_) {
    carriage_return_pending_ = false;
    plain_ += kCarriageReturn;
  }
  std::fflush(stdout);
  WriteAll(settings_.output_fd, plain_);
  plain_.clear();
}

void TerminalDisplay::EndPlainOutput() {
  if (!plain_.empty() && isatty(settings_.output_fd) != 0) plain_ += kLineFeed;
  FlushPlain();
}

bool TerminalDisplay::StartCurses() {
  FILE* output = settings_.output_fd == 1 ? stdout : fdopen(dup(settings_.output_fd), "w");
  FILE* input = settings_.input_fd == 0 ? stdin : fdopen(dup(settings_.input_fd), "r");
  if (output == nullptr || input == nullptr) return false;
  tcgetattr(settings_.input_fd, &terminal_restore.shell_modes);
  screen_ = newterm(nullptr, output, input);
  if (screen_ == nullptr) return false;
  set_term(screen_);
  SetInputModes();
  // A disabled erase character (0) must not turn Ctrl-@ into Backspace.
  const int erase = static_cast<unsigned char>(erasechar());
  if (erase != 0) decoder_.options.erase_character = erase;
  StartColours();
  PrepareRestore(settings_);
  return true;
}

void TerminalDisplay::StartColours() {
  // COLORS and COLOR_PAIRS are known only once colour is started.
  const bool colour = has_colors() && !settings_.no_colour && start_color() == OK;
  colour_pairs_ = colour ? COLOR_PAIRS : 0;
  depth_ = DepthFor(colour ? COLORS : 0, colour_pairs_, settings_.no_colour);
  if (depth_ != ColourDepth::kMonochrome) DeclareColourPairs(depth_, colour_pairs_);
}

void TerminalDisplay::TakeScreen() {
  if (owns_screen_) return;
  FlushPlain();
  if (screen_ == nullptr && !StartCurses()) return;  // no terminal: stay with plain output
  set_term(screen_);
  reset_prog_mode();
  owns_screen_ = true;
  terminal_restore.active = 1;
  sent_valid_ = false;
  cursor_shown_ = -1;
  clearok(curscr, TRUE);
}

void TerminalDisplay::GiveBackScreen() {
  if (!owns_screen_) return;
  // endwin shows the cursor, leaves the alternate screen and restores the modes.
  endwin();
  std::fflush(stdout);
  // Without an alternate screen, endwin leaves the program's screen with the
  // cursor on its last row, where the closing lines would mix with it.
  if (Capability("rmcup").empty()) WriteAll(settings_.output_fd, Capability("clear"));
  owns_screen_ = false;
  terminal_restore.active = 0;
}

void TerminalDisplay::Present(const ScreenImage& cells, const CursorState& cursor) {
  cells_ = cells;
  cursor_ = cursor;
  if (owns_screen_) Draw();
}

void TerminalDisplay::Redraw() {
  sent_valid_ = false;
  werase(stdscr);
  clearok(curscr, TRUE);
  Draw();
}

void TerminalDisplay::Draw() {
  const bool small = LINES < kScreenRows || COLS < kScreenColumns;
  // The notice takes the row below the screen when there is one, else the last row.
  const int notice_row = !small ? -1 : (LINES > kScreenRows ? kScreenRows + 1 : LINES);
  const int shown_rows = std::min(kScreenRows, small && notice_row <= kScreenRows ? LINES - 1 : LINES);
  const int shown_columns = std::min(kScreenColumns, COLS);
  for (int row = 1; row <= shown_rows; ++row) {
    for (int column = 1; column <= shown_columns; ++column) {
      const int offset = CellOffset(column, row);
      if (sent_valid_ && sent_[offset] == cells_[offset] && sent_[offset + 1] == cells_[offset + 1]) continue;
      DrawCell(column, row, cells_[offset], cells_[offset + 1]);
    }
  }
  sent_ = cells_;
  sent_valid_ = !small;  // after a resize everything is sent again anyway
  if (small && notice_row >= 1) DrawSizeNotice(notice_row);
  PlaceCursor(shown_rows, shown_columns);
  wnoutrefresh(stdscr);
  doupdate();
}

void TerminalDisplay::DrawCell(int column, int row, std::uint8_t character, std::uint8_t attribute) {
  const TerminalStyle style = StyleFor(attribute, depth_);
  const int pair = ColourPairFor(style, depth_, colour_pairs_);
  const attr_t attributes = StyleAttributes(style);
  if (settings_.utf8) {
    const wchar_t text[2] = {static_cast<wchar_t>(GlyphFor(character)), L'\0'};
    cchar_t cell;
    setcchar(&cell, text, attributes, static_cast<short>(pair), nullptr);
    mvwadd_wch(stdscr, row - 1, column - 1, &cell);
    return;
  }
  const GlyphFallback fallback = FallbackFor(character);
  const chtype glyph = fallback.line_drawing != 0 ? NCURSES_ACS(fallback.line_drawing)
                                                  : static_cast<chtype>(static_cast<unsigned char>(fallback.ascii));
  mvwaddch(stdscr, row - 1, column - 1, glyph | attributes | COLOR_PAIR(pair));
}

void TerminalDisplay::DrawSizeNotice(int row) {
  std::string notice = SizeNotice(COLS, LINES);
  notice.resize(static_cast<std::size_t>(COLS), ' ');
  wattr_set(stdscr, A_REVERSE, 0, nullptr);
  mvwaddnstr(stdscr, row - 1, 0, notice.c_str(), COLS);
  wattr_set(stdscr, A_NORMAL, 0, nullptr);
}

void TerminalDisplay::PlaceCursor(int shown_rows, int shown_columns) {
  const bool on_screen = cursor_.row >= 1 && cursor_.row <= shown_rows && cursor_.column >= 1 &&
                         cursor_.column <= shown_columns;
  const int wanted = cursor_.visible && on_screen ? 1 : 0;
  if (on_screen) wmove(stdscr, cursor_.row - 1, cursor_.column - 1);
  if (wanted != cursor_shown_) {
    curs_set(wanted);
    cursor_shown_ = wanted;
  }
}

void TerminalDisplay::Ring() {
  if (owns_screen_) {
    beep();
    return;
  }
  WritePlain("\a");
  FlushPlain();
}

void TerminalDisplay::Sleep(int milliseconds) {
  FlushPlain();
  timespec rest{milliseconds / 1000, static_cast<long>(milliseconds % 1000) * 1000000L};
  while (nanosleep(&rest, &rest) != 0 && errno == EINTR) {
    if (BreakRequested) return;
  }
}

void TerminalDisplay::Queue(const DecodedKeys& keys) {
  queued_ = keys;
  queued_next_ = 0;
}

KeyStroke TerminalDisplay::ReadKey() {
  if (owns_screen_) return ReadScreenKey();
  FlushPlain();
  return ReadPlainKey();
}

KeyStroke TerminalDisplay::ReadScreenKey() {
  int failures = 0;
  for (;;) {
    if (queued_next_ < queued_.count) return queued_.keys[queued_next_++];
    const int wait = PendingWaitMs(decoder_);
    wtimeout(stdscr, wait);
    const int code = wgetch(stdscr);
    if (code == KEY_RESIZE) {
      Redraw();
    } else if (code != ERR) {
      Decode(code);
    } else if (BreakRequested) {
      return KeyStroke::Break();
    } else if (wait >= 0) {
      Queue(FlushKeys(decoder_));
    } else if (errno != EINTR && ++failures > 3) {
      // The terminal is gone and no hang-up came: end as Ctrl-Break rather than spin.
      return KeyStroke::Break();
    }
  }
}

// One input from ncurses, timed against the one before it.
void TerminalDisplay::Decode(int code) {
  const long long now = MonotonicMs();
  const int gap = static_cast<int>(std::min<long long>(now - last_input_ms_, 1000000));
  last_input_ms_ = now;
  if (code > KEY_MAX) {
    const char* name = keyname(code);
    Queue(FeedNamedKey(decoder_, name != nullptr ? name : "", gap));
    return;
  }
  Queue(FeedKey(decoder_, code, gap));
}

KeyStroke TerminalDisplay::ReadPlainKey() {
  for (;;) {
    if (queued_next_ < queued_.count) return queued_.keys[queued_next_++];
    const int wait = PendingWaitMs(decoder_);
    pollfd ready{settings_.input_fd, POLLIN, 0};
    const int polled = poll(&ready, 1, wait);
    if (polled < 0) {
      if (BreakRequested) return KeyStroke::Break();
      continue;
    }
    if (polled == 0) {
      Queue(FlushKeys(decoder_));
      continue;
    }
    unsigned char byte = 0;
    const ssize_t got = read(settings_.input_fd, &byte, 1);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return KeyStroke::Break();  // no more input will ever come
    Queue(FeedKey(decoder_, byte, 0));
  }
}
