// The test display: scripted keys in, cells and counters out.
#include "common/headless_display.h"

#include <cstdio>

#include "common/console.h"
#include "common/dos.h"
#include "common/io_error.h"

// Stands in for a real screen and keyboard in tests. Scripted keys queue up in order and ReadKey
// takes them from the front, while Present keeps just the latest image and cursor and counts the
// calls. The row helpers turn screen cells into strings that a test can compare.
HeadlessDisplay& HeadlessDisplay::Type(std::string_view characters) {
  for (char c : characters) Key(static_cast<std::uint8_t>(c));
  return *this;
}

HeadlessDisplay& HeadlessDisplay::Key(std::uint8_t character) {
  script_.push_back(KeyStroke::Char(character));
  return *this;
}

HeadlessDisplay& HeadlessDisplay::Press(std::uint8_t scan_code) {
  script_.push_back(KeyStroke::Extended(scan_code));
  return *this;
}

HeadlessDisplay& HeadlessDisplay::Break() {
  script_.push_back(KeyStroke::Break());
  return *this;
}

void HeadlessDisplay::Present(const ScreenImage& cells, const CursorState& cursor) {
  presented = cells;
  presented_cursor = cursor;
  ++presents;
}

KeyStroke HeadlessDisplay::ReadKey() {
  // An empty script throws, since waiting for a key that nobody will type would hang the test.
  if (script_.empty()) throw ScriptExhausted();
  KeyStroke key = script_.front();
  script_.pop_front();
  return key;
}

std::string ScreenRowText(const ScreenImage& screen, int row, int first_column, int last_column) {
  std::string text;
  for (int x = first_column; x <= last_column; ++x) {
    text.push_back(static_cast<char>(screen[CellOffset(x, row)]));
  }
  return text;
}

// Gives two hex digits per cell, both end columns included, so the attribute of column x starts at
// 2 * (x - first_column). The attribute is the byte after the character.
std::string ScreenRowAttributes(const ScreenImage& screen, int row, int first_column,
                                int last_column) {
  std::string text;
  for (int x = first_column; x <= last_column; ++x) {
    char digits[3];
    std::snprintf(digits, sizeof digits, "%02X", screen[CellOffset(x, row) + 1]);
    text += digits;
  }
  return text;
}

// These globals outlive a single test, so a break or error code left by an earlier one is cleared
// before the console starts.
void StartHeadlessConsole(HeadlessDisplay& display) {
  BreakRequested = 0;
  BreakEchoed = 0;
  dos.PendingIoResult = 0;
  io_errors = IoErrorState{};
  StartConsole(display);
}
