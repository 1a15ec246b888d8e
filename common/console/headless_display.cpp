// The test display: scripted keys in, cells and counters out.
#include "headless_display.h"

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
  if (script_.empty()) throw ScriptExhausted();
  KeyStroke key = script_.front();
  script_.pop_front();
  return key;
}
