// The real terminal behind the console, through ncursesw.
//
// Until TakeScreen nothing touches the terminal but plain writes to standard
// output, so a program that never takes the screen (logprint) works with
// standard output a pipe. From TakeScreen to GiveBackScreen the terminal runs
// raw in its alternate screen and shows the cell buffer at its top left; only
// cells that changed since the last Present are sent.
#pragma once

#include <termios.h>

#include <csignal>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include "colour_map.h"
#include "display.h"
#include "key_decoder.h"
#include "plain_output.h"
#include "program.h"
#include "screen.h"

struct screen;  // ncurses' SCREEN

// Facts about the environment, fixed at start so that tests can pin them.
struct TerminalSettings {
  bool utf8 = true;        // the locale's character set is UTF-8
  bool no_colour = false;  // NO_COLOR is set to a non-empty value
  int input_fd = 0;
  int output_fd = 1;
  // The console's Ctrl-Break request, set by the program's SIGINT handler:
  // a wait for a key or a pause ends early when it is set.
  const volatile std::sig_atomic_t* break_requested = nullptr;
  bool no_mouse = false;  // NO_MOUSE is set to a non-empty value
};

// What a signal handler needs to give the terminal back without ncurses:
// the escape sequences that leave the program's screen, the modes the
// terminal had before and the modes the program runs it in. Filled in by
// TakeScreen; `active` while the screen is held.
struct TerminalRestoreState {
  volatile std::sig_atomic_t active = 0;
  // Given back because the program stopped (SIGTSTP); taken again when it continues.
  volatile std::sig_atomic_t stopped = 0;
  // Notices for the display, acted on before its next read or update: the
  // program continued after a stop (the screen must be entered and
  // repainted), the terminal's size changed. Each is followed by a byte
  // written to wake_fd, which the display's waits watch, so that a notice
  // that comes at any moment ends the next wait at once.
  volatile std::sig_atomic_t continued = 0;
  volatile std::sig_atomic_t resized = 0;
  int wake_fd = -1;
  char sequence[256] = {};
  int length = 0;
  termios shell_modes{};
  termios program_modes{};
  int input_fd = 0;
  int output_fd = 1;
};
extern TerminalRestoreState terminal_restore;

// terminal_keys.cpp
// The terminal's input as the display delivers it: raw bytes decoded by
// their structure (key_decoder), whatever TERM says, and a click soon
// followed by one on the same cell made a double click. It knows nothing of
// the screen or the signals.
class TerminalInput {
 public:
  explicit TerminalInput(int input_fd) : input_fd_(input_fd) {}
  // Takes the first item decoded and not yet taken; false when none waits.
  bool Take(InputItem& item);
  // How one wait for the terminal ended: what came, or the pause that ends a
  // sequence under way, has been decoded; a signal or a notice on the wake
  // descriptor cut the wait short; or the terminal is gone and no more input
  // will ever come.
  enum class Waited { kDecoded, kInterrupted, kGone };
  // Waits once, as long as a sequence under way may take to go on.
  Waited WaitForTerminal();
  // Waits for a notice or a stop signal (or a signal that cuts the wait
  // short) for at most timeout_ms; true when one came. The bytes of a
  // notice are taken.
  bool WaitForNotice(int timeout_ms);
  // The terminal's erase character gives Backspace too.
  void SetEraseCharacter(int erase) { decoder_.options.erase_character = erase; }
  // The waits for the rest of a sequence, for the terminal's line speed.
  void SetLineSpeed(int bits_per_second);
  // Mouse reports give mouse events only when the program asked for them;
  // others are read whole and dropped.
  void SetMouseReports(bool wanted) { mouse_reports_ = wanted; }
  // Descriptors whose readiness ends a wait, or -1: the signals' notices
  // (read when they wake it), and the stop signals held back (a signalfd,
  // never read: the signal stays for job control to act on).
  void SetWakeDescriptors(int notices_fd, int stop_signals_fd) {
    wake_fd_ = notices_fd;
    stop_signals_fd_ = stop_signals_fd;
  }

 private:
  int Poll(int timeout_ms, bool& woken);
  bool ReadBytes();
  void Queue(const DecodedKeys& keys);
  MouseEvent TimedClick(MouseEvent event);

  int input_fd_;
  int wake_fd_ = -1;
  int stop_signals_fd_ = -1;
  bool mouse_reports_ = true;
  KeyDecoder decoder_;
  std::deque<InputItem> queued_;
  MouseEvent last_click_;
  long long last_click_ms_ = 0;
  // Time spent waiting for the terminal since its last bytes: what a
  // sequence under way has waited for its rest. Time the program spent on
  // other things does not count, since bytes that came meanwhile were there
  // to be read.
  long long waited_ms_ = 0;
};

// terminal_keys.cpp
// A clock that only goes forward, in milliseconds.
long long MonotonicMs();

class TerminalDisplay : public Display {
 public:
  explicit TerminalDisplay(TerminalSettings settings);
  ~TerminalDisplay() override;
  TerminalDisplay(const TerminalDisplay&) = delete;
  TerminalDisplay& operator=(const TerminalDisplay&) = delete;

  void Present(const ScreenImage& cells, const CursorState& cursor) override;
  InputItem ReadInput() override;
  void Ring() override;
  void Sleep(int milliseconds) override;
  void TakeScreen() override;
  void GiveBackScreen() override;
  bool OwnsScreen() const override { return owns_screen_; }
  void WritePlain(std::string_view bytes) override { plain_.Write(bytes); }
  void EndPlainOutput() override { plain_.End(); }
  // Sends the plain output held back (a line not yet ended).
  void FlushPlain() { plain_.Flush(); }

 private:
  bool StartCurses();
  void StartColours();
  void Redraw();
  void Draw();
  void DrawCell(int column, int row, std::uint8_t character, std::uint8_t attribute);
  void DrawSizeNotice(int row);
  void PlaceCursor(int shown_rows, int shown_columns);
  void SendInputModes(bool on);
  void ActOnJobControl();
  void ActOnSignalNotices();
  void TakeScreenAgain();
  void FollowTerminalSize();

  TerminalSettings settings_;
  screen* screen_ = nullptr;
  bool owns_screen_ = false;
  ColourDepth depth_ = ColourDepth::kMonochrome;
  int colour_pairs_ = 0;
  // What the program last presented, and what the terminal was last sent.
  ScreenImage cells_{};
  CursorState cursor_;
  ScreenImage sent_{};
  bool sent_valid_ = false;
  int cursor_shown_ = -1;  // the last curs_set value, -1 before the first
  TerminalInput input_;
  bool mouse_ = false;           // mouse reports are asked for while the screen is held
  int wake_pipe_[2] = {-1, -1};  // the signals' notices, written by their handlers
  int stop_signals_fd_ = -1;     // readable while a stop signal waits for job control
  PlainWriter plain_;
};

// terminal_capabilities.cpp
// The environment's settings: the locale (set by the caller), NO_COLOR.
TerminalSettings TerminalSettingsFromEnvironment();
// Why the program cannot take the screen (no terminal on standard input and
// output, TERM unset or unknown, a terminal that cannot place the cursor), or
// empty when it can.
std::string TerminalProblem(int input_fd, int output_fd);
// A terminfo capability without its padding marks ("$<2>"): delays that old
// terminals needed, which ncurses turns into waits and which must never be
// sent as text.
std::string WithoutPadding(std::string_view capability);
// The line's speed in bits per second as the terminal's modes give it (its
// input speed), or 0 when they give none.
int LineSpeed(const termios& modes);
// Whether the terminal reports the mouse: terminfo names its mouse key
// (kmous), or TERM names an xterm-compatible terminal; never with NO_MOUSE.
bool TerminalHasMouse(const TerminalSettings& settings);
// The notice a terminal smaller than the screen shows on one line; it always
// names the size needed.
std::string SizeNotice(int columns, int rows);

// terminal_restore.cpp
// For signal handlers, each async-signal-safe. Leaves the program's screen
// with raw escape sequences and restores the terminal's modes:
void RestoreTerminalFromSignal();
// The same before the program stops, remembering to take the terminal again:
void StopTerminalFromSignal();
// After it continues: in the terminal's foreground, the program's modes at
// once (no key typed now is lost or echoed), the screen entered and
// repainted by the display; in the background, the terminal left to the
// shell until the program is brought to the foreground:
void ContinueTerminalFromSignal();
// The terminal's size changed; the display follows it:
void NoteResizeFromSignal();
// The hooks the program's signal handlers call.
TerminalSignalHooks TerminalHooks();
