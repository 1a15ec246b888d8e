// The small interface between the console's cell buffer and whatever shows it.
//
// Two implementations exist: the real terminal (terminal_display.cpp, ncursesw)
// and a headless one for tests (headless_display.cpp). The console calls
// Present only when it is about to wait (before a key read or a pause), so an
// implementation may send only the cells that changed since the last call.
#pragma once

#include <cstdint>
#include <string_view>

#include "screen.h"

// One key as the PC keyboard delivers it: a character, or an extended key
// (function, cursor and Alt keys) given by its BIOS scan code, or Ctrl-Break;
// or a printable character that came in a paste, which only a line entry
// takes (console.h, Pastes).
struct KeyStroke {
  enum class Kind { kCharacter, kExtended, kBreak, kPasted };
  Kind kind = Kind::kCharacter;
  std::uint8_t code = 0;  // the character, or the scan code of an extended key

  static constexpr KeyStroke Char(std::uint8_t c) { return {Kind::kCharacter, c}; }
  static constexpr KeyStroke Extended(std::uint8_t scan) { return {Kind::kExtended, scan}; }
  static constexpr KeyStroke Break() { return {Kind::kBreak, 0}; }
  static constexpr KeyStroke Pasted(std::uint8_t c) { return {Kind::kPasted, c}; }
  friend constexpr bool operator==(const KeyStroke&, const KeyStroke&) = default;
};

// Scan codes of the extended keys the programs know by name.
namespace scan {
inline constexpr std::uint8_t kF1 = 59, kF2 = 60, kF3 = 61, kF4 = 62, kF5 = 63, kF6 = 64, kF7 = 65,
                              kF8 = 66, kF9 = 67, kF10 = 68, kF11 = 133, kF12 = 134;
inline constexpr std::uint8_t kHome = 71, kUp = 72, kPgUp = 73, kLeft = 75, kRight = 77, kEnd = 79,
                              kDown = 80, kPgDn = 81, kIns = 82, kDel = 83;
}  // namespace scan

// What the mouse did, where (screen cells, 1-based). Only what the programs
// act on: a press of the first button, once or twice in quick succession,
// and the wheel.
enum class MouseAction : std::uint8_t { kClick, kDoubleClick, kWheelUp, kWheelDown };
struct MouseEvent {
  MouseAction action = MouseAction::kClick;
  int column = 0;
  int row = 0;
  friend constexpr bool operator==(const MouseEvent&, const MouseEvent&) = default;
};

// One item of input waiting to be read: a key, or a mouse event.
struct InputItem {
  KeyStroke key;
  bool is_mouse = false;
  MouseEvent mouse;

  static InputItem Of(KeyStroke key) { return {key, false, {}}; }
  static InputItem Of(MouseEvent event) { return {{}, true, event}; }
  friend bool operator==(const InputItem&, const InputItem&) = default;
};

struct CursorState {
  int column = 1;  // screen coordinates, 1-based
  int row = 1;
  bool visible = true;
  friend bool operator==(const CursorState&, const CursorState&) = default;
};

class Display {
 public:
  virtual ~Display() = default;

  // Brings what the user sees up to date with the cells and the cursor.
  // Called only while the program owns the screen.
  virtual void Present(const ScreenImage& cells, const CursorState& cursor) = 0;
  // Waits for the next key or mouse event; never echoes. What a mouse event
  // means is the console's to say (its mouse areas).
  virtual InputItem ReadInput() = 0;
  virtual void Ring() = 0;
  virtual void Sleep(int milliseconds) = 0;

  // From TakeScreen to GiveBackScreen the program owns the whole screen (on a
  // terminal, the alternate screen); before and after, the user's own screen
  // is shown and console output reaches it as plain lines through WritePlain.
  virtual void TakeScreen() = 0;
  virtual void GiveBackScreen() = 0;
  virtual bool OwnsScreen() const = 0;
  // Console output while the program does not own the screen, as the console
  // produced it: code-page-437 bytes with CR, LF, BS and line ends from wraps.
  virtual void WritePlain(std::string_view bytes) = 0;
  // The program's last plain output is done: anything held back goes out.
  virtual void EndPlainOutput() = 0;
};
