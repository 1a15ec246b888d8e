// The PC text console and keyboard over the 80 x 25 cell buffer.
//
// The cell buffer (ScreenBuffer) is the truth: every operation acts on it with
// the PC's semantics, and the display shows it whenever the program is about
// to wait. Coordinates given to and returned by the operations are relative
// to the current text window; the window itself is in screen coordinates.
#pragma once

#include <csignal>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "display.h"
#include "screen.h"

// A screen area where a mouse action gives keys, the same keys the keyboard
// would, so the programs' routines never see the mouse.
struct MouseArea {
  MouseAction action;
  int left, top, right, bottom;  // screen cells, inclusive
  KeyStroke key;
  int repeat = 1;  // how many times the key is given
};

// The console's state. The cell buffer, the window and the text mode found
// at start are the PC's as the programs know them; the rest is the console's
// own working.
struct ConsoleState {
  // The 4000-byte cell buffer; the programs copy it whole (CopyScreenTo,
  // CopyScreenFrom) and reach single cells through the cell functions.
  ScreenImage ScreenBuffer{};
  // Text window, screen coordinates, inclusive; always 1 <= left <= right <= 80
  // and 1 <= top <= bottom <= 25.
  int WindowLeft = 1, WindowTop = 1, WindowRight = kScreenColumns, WindowBottom = kScreenRows;
  // Cursor in screen coordinates; always inside the window.
  int cursor_x = 1, cursor_y = 1;
  bool cursor_visible = true;
  std::uint8_t text_attribute = 0x07;
  // What console start found: the text mode and the attribute under the cursor.
  int StartTextMode = 3;
  std::uint8_t start_attribute = 0x07;
  // The scan code of an extended key whose leading 0 was read, or -1.
  int pending_scan_code = -1;
  Display* display = nullptr;
  // Where mouse actions give keys (SetMouseAreas), and the key the last
  // mouse event still gives, mouse_repeats times more.
  std::vector<MouseArea> mouse_areas;
  KeyStroke mouse_key;
  int mouse_repeats = 0;
};

extern ConsoleState console;
// Set from a signal handler (SIGINT when the terminal is not raw); the next
// console operation then stops the program as Ctrl-Break does.
extern volatile std::sig_atomic_t BreakRequested;
// Set with BreakRequested when the terminal has already echoed the Ctrl-C as
// "^C" (its echo of control characters is on), so the stop adds only the line end.
extern volatile std::sig_atomic_t BreakEchoed;

// console.cpp
// Console start: resets the console state onto the display (mode 3, window
// the whole screen, colours the attribute under the cursor, blink cleared).
void StartConsole(Display& display);
void SetWindow(int x1, int y1, int x2, int y2);
void ClearWindow();
void MoveCursor(int x, int y);
int CursorColumn();
int CursorRow();
// The current window's size in columns and rows.
int WindowWidth();
int WindowHeight();
void SetTextColour(int colour);
void SetBackground(int colour);
// Writes at the cursor; a width larger than the text writes blanks before it.
void WriteText(std::string_view text, int width = 0);
void WriteText(char c, int width = 0);
void WriteText(long number, int width = 0);
void WriteLine(std::string_view text = {}, int width = 0);
// What a read does with the characters of a paste: a line entry takes them
// as if typed; every other read passes over them, so that no paste ever
// answers a question or gives a command.
enum class Pastes : std::uint8_t { kIgnored, kTyped };
// Waits for a key without echo; an extended key gives 0, then its scan code
// at the next call. A mouse event gives the keys of the first mouse area it
// falls in, or nothing.
std::uint8_t ReadKeyCode(Pastes pastes = Pastes::kIgnored);
// Where mouse actions give keys from the next read on, until the next call;
// with none, the mouse does nothing.
void SetMouseAreas(std::span<const MouseArea> areas);
void Beep();
// Sleeps after the screen is brought up to date.
void Pause(int milliseconds);
void ShowCursor();
void HideCursor();
void SetTextMode(int mode);
// The text mode console start found.
int TextModeAtStart();
// The program takes the screen (the terminal's alternate screen) and gives it
// back; in between the display shows the cell buffer.
void TakeScreen();
void GiveBackScreen();
// Brings the display up to date (done by the console itself before waiting).
void UpdateScreen();
// Direct access to one cell, screen coordinates 1-based; a cell off the
// screen reads as 0 and is not written.
std::uint8_t CellCharacter(int column, int row);
std::uint8_t CellAttribute(int column, int row);
void SetCellAttribute(int column, int row, std::uint8_t attribute);
void SetCell(int column, int row, std::uint8_t character, std::uint8_t attribute);
// The whole cell buffer copied out and back, as a screen is saved and restored.
void CopyScreenTo(ScreenImage& image);
void CopyScreenFrom(const ScreenImage& image);

// mouse_areas.cpp
// The first area that takes the event; a double click where no area takes
// one counts as a click. None: the event gives no key.
const MouseArea* MouseAreaFor(std::span<const MouseArea> areas, const MouseEvent& event);
