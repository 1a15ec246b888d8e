// The terminal display: ncursesw while the program owns the screen, plain
// UTF-8 text on standard output before and after.
#include "terminal_display.h"

#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/signalfd.h>
#include <term.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "code_page.h"
#include "display_waits.h"
#include "host_io.h"
#include "terminal_internal.h"

#undef lines  // term.h names every capability as a macro
#undef columns

namespace {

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
      if (pair != 0)
        init_pair(static_cast<short>(pair), static_cast<short>(foreground),
                  static_cast<short>(background));
    }
  }
}

// Keys are read as raw bytes and decoded by their structure (key_decoder),
// not through ncurses and the terminfo entry, so keypad mode stays off. So
// does the terminal's meta mode (xterm's 1034), which would send Alt+1 as
// the character "±": the editor reads Alt as the Esc before the key.
void SetInputModes() {
  raw();  // Ctrl-C, Ctrl-S, Ctrl-Q, Ctrl-Z and Ctrl-\ arrive as characters
  noecho();
  nonl();
  keypad(stdscr, FALSE);
  intrflush(stdscr, FALSE);
  scrollok(stdscr, FALSE);
  mousemask(0, nullptr);
  typeahead(-1);  // finish every update even while keys are waiting
}

}  // namespace

TerminalDisplay::TerminalDisplay(TerminalSettings settings)
    : settings_(settings), input_(settings.input_fd), plain_(settings.output_fd, settings.utf8) {}

TerminalDisplay::~TerminalDisplay() {
  GiveBackScreen();
  FlushPlain();
  if (screen_ != nullptr) delscreen(screen_);
  terminal_restore.wake_fd = -1;
  for (int fd : {wake_pipe_[0], wake_pipe_[1], stop_signals_fd_}) {
    if (fd >= 0) close(fd);
  }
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
  if (erase != 0) input_.SetEraseCharacter(erase);
  StartColours();
  mouse_ = TerminalHasMouse(settings_);
  input_.SetMouseReports(mouse_);
  input_.SetLineSpeed(LineSpeed(terminal_restore.shell_modes));
  // The signal handlers' notices wake the display's waits; neither end
  // blocks. So do the stop signals, which job control holds back for the
  // waits to act on.
  if (pipe2(wake_pipe_, O_CLOEXEC | O_NONBLOCK) != 0) wake_pipe_[0] = wake_pipe_[1] = -1;
  const sigset_t stop_signals = JobControlStopSignals();
  stop_signals_fd_ = signalfd(-1, &stop_signals, SFD_CLOEXEC | SFD_NONBLOCK);
  input_.SetWakeDescriptors(wake_pipe_[0], stop_signals_fd_);
  PrepareRestore(settings_, mouse_, wake_pipe_[1]);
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
  tcgetattr(settings_.input_fd, &terminal_restore.program_modes);
  owns_screen_ = true;
  terminal_restore.continued = 0;
  terminal_restore.active = 1;
  sent_valid_ = false;
  cursor_shown_ = -1;
  clearok(curscr, TRUE);
  FollowTerminalSize();
  SendInputModes(true);
}

// The modes asked of the terminal while the program holds the screen:
// bracketed paste, and the mouse where the terminal reports it.
void TerminalDisplay::SendInputModes(bool on) {
  std::string modes(on ? kPasteOn : kPasteOff);
  if (mouse_) modes += on ? kMouseOn : kMouseOff;
  WriteEveryByte(settings_.output_fd, modes);
}

void TerminalDisplay::GiveBackScreen() {
  if (!owns_screen_) return;
  SendInputModes(false);
  // endwin shows the cursor, leaves the alternate screen and restores the modes.
  endwin();
  std::fflush(stdout);
  // Without an alternate screen, endwin leaves the program's screen with the
  // cursor on its last row, where the closing lines would mix with it.
  if (Capability("rmcup").empty()) WriteEveryByte(settings_.output_fd, Capability("clear"));
  owns_screen_ = false;
  terminal_restore.active = 0;
  terminal_restore.stopped = 0;
}

// A stop signal held back waits: the program stops now, as it asks.
void TerminalDisplay::ActOnJobControl() {
  if (JobControlStopPending()) StopForJobControl();
}

void TerminalDisplay::ActOnSignalNotices() {
  if (!owns_screen_) return;
  if (terminal_restore.continued != 0) {
    terminal_restore.continued = 0;
    TakeScreenAgain();
  }
  if (terminal_restore.resized != 0) {
    terminal_restore.resized = 0;
    FollowTerminalSize();
    Redraw();
  }
}

// After a stop the signal handler gave the terminal back behind ncurses'
// back: the program's screen is entered again and everything sent anew,
// with ncurses' idea of the cursor and the attributes put right first.
void TerminalDisplay::TakeScreenAgain() {
  WriteEveryByte(settings_.output_fd, Capability("smcup"));
  SendInputModes(true);
  vidattr(A_BOLD);
  vidattr(A_NORMAL);  // an attribute turned off is sent as a reset
  cursor_shown_ = -1;
  FollowTerminalSize();
  Redraw();
}

void TerminalDisplay::FollowTerminalSize() {
  winsize size{};
  if (ioctl(settings_.output_fd, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0)
    return;
  if (size.ws_row != LINES || size.ws_col != COLS) resize_term(size.ws_row, size.ws_col);
}

// While a stop has the terminal given back (the program continued in the
// background), nothing is drawn: the screen is the shell's until the
// program is in the foreground again and repaints it.
void TerminalDisplay::Present(const ScreenImage& cells, const CursorState& cursor) {
  cells_ = cells;
  cursor_ = cursor;
  ActOnSignalNotices();
  if (owns_screen_ && terminal_restore.stopped == 0) Draw();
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
  const int shown_rows =
      std::min(kScreenRows, small && notice_row <= kScreenRows ? LINES - 1 : LINES);
  const int shown_columns = std::min(kScreenColumns, COLS);
  for (int row = 1; row <= shown_rows; ++row) {
    for (int column = 1; column <= shown_columns; ++column) {
      const int offset = CellOffset(column, row);
      if (sent_valid_ && sent_[offset] == cells_[offset] && sent_[offset + 1] == cells_[offset + 1])
        continue;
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

void TerminalDisplay::DrawCell(int column, int row, std::uint8_t character,
                               std::uint8_t attribute) {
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
  const chtype glyph = fallback.line_drawing != 0
                           ? NCURSES_ACS(fallback.line_drawing)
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
    // ncurses sends nothing for the state it believes the terminal is in.
    if (cursor_shown_ < 0) curs_set(1 - wanted);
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

// A pause that the signals' notices wake, so that a resize or a continue is
// acted on at once; a break ends it.
void TerminalDisplay::Sleep(int milliseconds) {
  FlushPlain();
  const long long end = MonotonicMs() + milliseconds;
  for (long long left = milliseconds; left > 0; left = end - MonotonicMs()) {
    if (input_.WaitForNotice(static_cast<int>(left))) {
      if (BreakPending(settings_.break_requested)) return;
      ActOnJobControl();
      ActOnSignalNotices();
    }
  }
}

// The signals' notices are acted on between the waits for the terminal.
InputItem TerminalDisplay::ReadInput() {
  if (!owns_screen_) FlushPlain();
  for (;;) {
    if (InputItem item; input_.Take(item)) return item;
    ActOnJobControl();
    ActOnSignalNotices();
    switch (input_.WaitForTerminal()) {
      case TerminalInput::Waited::kDecoded:
        break;
      case TerminalInput::Waited::kInterrupted:
        if (BreakPending(settings_.break_requested)) return InputItem::Of(KeyStroke::Break());
        break;
      case TerminalInput::Waited::kGone:
        return InputItem::Of(KeyStroke::Break());
    }
  }
}
