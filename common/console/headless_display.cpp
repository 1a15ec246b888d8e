// The test display: scripted keys and mouse actions in, cells and counters out.
#include "headless_display.h"

// Stands in for a terminal by replaying a queue of input and recording what the console shows. The
// scripting calls append items and return the display, so they chain, and ReadInput hands the
// items back in the order they were queued. Present keeps the latest cells and cursor and counts
// the calls.
HeadlessDisplay& HeadlessDisplay::Type(std::string_view characters) {
  for (char c : characters) Key(static_cast<std::uint8_t>(c));
  return *this;
}

HeadlessDisplay& HeadlessDisplay::Key(std::uint8_t character) {
  script_.push_back(InputItem::Of(KeyStroke::Char(character)));
  return *this;
}

HeadlessDisplay& HeadlessDisplay::Press(std::uint8_t scan_code) {
  script_.push_back(InputItem::Of(KeyStroke::Extended(scan_code)));
  return *this;
}

HeadlessDisplay& HeadlessDisplay::Break() {
  script_.push_back(InputItem::Of(KeyStroke::Break()));
  return *this;
}

HeadlessDisplay& HeadlessDisplay::Paste(std::string_view characters) {
  for (char c : characters)
    script_.push_back(InputItem::Of(KeyStroke::Pasted(static_cast<std::uint8_t>(c))));
  return *this;
}

HeadlessDisplay& HeadlessDisplay::Click(int column, int row) {
  script_.push_back(InputItem::Of(MouseEvent{MouseAction::kClick, column, row}));
  return *this;
}

HeadlessDisplay& HeadlessDisplay::DoubleClick(int column, int row) {
  script_.push_back(InputItem::Of(MouseEvent{MouseAction::kDoubleClick, column, row}));
  return *this;
}

// The direction goes into the event unchecked, so callers pass kWheelUp or kWheelDown.
HeadlessDisplay& HeadlessDisplay::Wheel(MouseAction direction, int column, int row) {
  script_.push_back(InputItem::Of(MouseEvent{direction, column, row}));
  return *this;
}

void HeadlessDisplay::Present(const ScreenImage& cells, const CursorState& cursor) {
  presented = cells;
  presented_cursor = cursor;
  ++presents;
}

InputItem HeadlessDisplay::ReadInput() {
  // Throws instead of waiting, so a read past the script ends the test rather than hanging it.
  if (script_.empty()) throw ScriptExhausted();
  const InputItem item = script_.front();
  script_.pop_front();
  return item;
}
