// The console operations over the cell buffer, with the PC's semantics.
#include "console.h"

#include <algorithm>
#include <string>

#include "ascii.h"
#include "program_stop.h"

// Keeps a text screen in one global state: a buffer of character and attribute pairs, a window, a
// cursor and the current colours. Text goes through WriteCharacter, which acts on control codes
// and passes the rest to PutCharacter, where cells are stored and lines wrap or scroll. While a
// display is attached but does not own the screen, the same bytes are also sent to it as plain
// text; once it owns the screen, UpdateScreen shows it the buffer. StartConsole has to run before
// keys are read or pauses made, since it attaches the display.
ConsoleState console;
volatile std::sig_atomic_t BreakRequested = 0;
volatile std::sig_atomic_t BreakEchoed = 0;

namespace {

constexpr std::uint8_t kBlank = ' ';
using ascii::kBackspace, ascii::kBell, ascii::kCarriageReturn, ascii::kLineFeed;

// Ctrl-Break is acted on by the next console operation, as on the PC.
void CheckBreak() {
  if (!BreakRequested) return;
  const bool echoed = BreakEchoed != 0;
  // Both flags are cleared before the stop, so that console calls made after it do not stop a
  // second time for the same break.
  BreakRequested = 0;
  BreakEchoed = 0;
  StopOnBreak(echoed);
}

// A cell off the screen (a frame around a window at the screen's edge) has
// no place in the buffer: writing it would overwrite other memory.
bool OnScreen(int column, int row) {
  return column >= 1 && column <= kScreenColumns && row >= 1 && row <= kScreenRows;
}

bool WritingPlain() { return console.display != nullptr && !console.display->OwnsScreen(); }

// The plain output of one write statement is gathered and goes out whole,
// so that a message leaves in one write and never mixes with the output of
// another program sharing the terminal.
void AddPlain(std::string& statement, std::string_view bytes) {
  if (WritingPlain()) statement += bytes;
}

void SendPlain(std::string& statement) {
  if (!statement.empty() && WritingPlain()) console.display->WritePlain(statement);
  statement.clear();
}

void FillRow(int row, int left, int right, std::uint8_t attribute) {
  for (int x = left; x <= right; ++x) SetCell(x, row, kBlank, attribute);
}

void ScrollWindowUp() {
  for (int row = console.WindowTop; row < console.WindowBottom; ++row) {
    int to = CellOffset(console.WindowLeft, row);
    int from = CellOffset(console.WindowLeft, row + 1);
    int bytes = (console.WindowRight - console.WindowLeft + 1) * 2;
    std::copy_n(console.ScreenBuffer.begin() + from, bytes, console.ScreenBuffer.begin() + to);
  }
  FillRow(console.WindowBottom, console.WindowLeft, console.WindowRight, console.text_attribute);
}

void LineFeed() {
  if (console.cursor_y < console.WindowBottom) {
    ++console.cursor_y;
  } else {
    ScrollWindowUp();
  }
}

void PutCharacter(std::uint8_t c, std::string& statement) {
  SetCell(console.cursor_x, console.cursor_y, c, console.text_attribute);
  AddPlain(statement, std::string_view(reinterpret_cast<const char*>(&c), 1));
  if (++console.cursor_x > console.WindowRight) {
    // Writing the last column of a row wraps at once, scrolling at the bottom.
    console.cursor_x = console.WindowLeft;
    AddPlain(statement, "\r\n");
    LineFeed();
  }
}

void WriteCharacter(std::uint8_t c, std::string& statement) {
  switch (c) {
    case kBell:
      // The bell rings after what the statement wrote before it.
      SendPlain(statement);
      if (console.display != nullptr) console.display->Ring();
      break;
    case kBackspace:
      if (console.cursor_x > console.WindowLeft) {
        --console.cursor_x;
        AddPlain(statement, "\b");
      }
      break;
    case kLineFeed:
      AddPlain(statement, "\n");
      LineFeed();
      break;
    case kCarriageReturn:
      AddPlain(statement, "\r");
      console.cursor_x = console.WindowLeft;
      break;
    default:
      PutCharacter(c, statement);
  }
}

// The blanks of a field width, then the text.
void WriteItem(std::string_view text, int width, std::string& statement) {
  for (int i = static_cast<int>(text.size()); i < width; ++i) WriteCharacter(kBlank, statement);
  for (char c : text) WriteCharacter(static_cast<std::uint8_t>(c), statement);
}

// The next key: one the last mouse event still gives, else the next input,
// a mouse event becoming the keys of its area (an event no area takes is
// dropped and the next input read), a pasted character typed or passed over.
KeyStroke NextKey(Pastes pastes) {
  if (console.mouse_repeats > 0) {
    --console.mouse_repeats;
    return console.mouse_key;
  }
  for (;;) {
    const InputItem item = console.display->ReadInput();
    if (item.key.kind == KeyStroke::Kind::kPasted && !item.is_mouse) {
      if (pastes == Pastes::kTyped) return KeyStroke::Char(item.key.code);
      continue;
    }
    if (!item.is_mouse) return item.key;
    const MouseArea* area = MouseAreaFor(console.mouse_areas, item.mouse);
    if (area == nullptr || area->repeat < 1) continue;
    console.mouse_key = area->key;
    console.mouse_repeats = area->repeat - 1;
    return area->key;
  }
}

}  // namespace

void StartConsole(Display& display) {
  console = ConsoleState{};
  // The user's screen is not known on a terminal: the buffer starts blank in
  // the normal light grey on black.
  for (int row = 1; row <= kScreenRows; ++row) FillRow(row, 1, kScreenColumns, 0x07);
  console.display = &display;
  console.StartTextMode = 3;
  console.start_attribute = CellAttribute(console.cursor_x, console.cursor_y) & 0x7F;
  console.text_attribute = console.start_attribute;
}

void SetWindow(int x1, int y1, int x2, int y2) {
  CheckBreak();
  if (x1 < 1 || y1 < 1 || x2 > kScreenColumns || y2 > kScreenRows || x1 > x2 || y1 > y2) return;
  console.WindowLeft = x1;
  console.WindowTop = y1;
  console.WindowRight = x2;
  console.WindowBottom = y2;
  console.cursor_x = x1;
  console.cursor_y = y1;
}

void ClearWindow() {
  CheckBreak();
  for (int row = console.WindowTop; row <= console.WindowBottom; ++row) {
    FillRow(row, console.WindowLeft, console.WindowRight, console.text_attribute);
  }
  console.cursor_x = console.WindowLeft;
  console.cursor_y = console.WindowTop;
}

void MoveCursor(int x, int y) {
  CheckBreak();
  if (x < 1 || y < 1 || x > WindowWidth() || y > WindowHeight()) return;
  console.cursor_x = console.WindowLeft + x - 1;
  console.cursor_y = console.WindowTop + y - 1;
}

int CursorColumn() { return console.cursor_x - console.WindowLeft + 1; }
int CursorRow() { return console.cursor_y - console.WindowTop + 1; }

int WindowWidth() { return console.WindowRight - console.WindowLeft + 1; }
int WindowHeight() { return console.WindowBottom - console.WindowTop + 1; }

void SetTextColour(int colour) {
  CheckBreak();
  console.text_attribute =
      static_cast<std::uint8_t>((console.text_attribute & 0x70) | (colour & 0x0F));
}

void SetBackground(int colour) {
  CheckBreak();
  console.text_attribute =
      static_cast<std::uint8_t>((console.text_attribute & 0x8F) | ((colour & 0x07) << 4));
}

void WriteText(std::string_view text, int width) {
  CheckBreak();
  std::string statement;
  WriteItem(text, width, statement);
  SendPlain(statement);
}

void WriteText(char c, int width) { WriteText(std::string_view(&c, 1), width); }

void WriteText(long number, int width) {
  WriteText(std::string_view(std::to_string(number)), width);
}

void WriteLine(std::string_view text, int width) {
  CheckBreak();
  std::string statement;
  WriteItem(text, width, statement);
  WriteCharacter(kCarriageReturn, statement);
  WriteCharacter(kLineFeed, statement);
  SendPlain(statement);
}

std::uint8_t ReadKeyCode(Pastes pastes) {
  CheckBreak();
  if (console.pending_scan_code >= 0) {
    auto scan_code = static_cast<std::uint8_t>(console.pending_scan_code);
    console.pending_scan_code = -1;
    return scan_code;
  }
  UpdateScreen();
  const KeyStroke key = NextKey(pastes);
  switch (key.kind) {
    case KeyStroke::Kind::kBreak:
      CheckBreak();  // a read cut short by the interrupt signal
      StopOnBreak();
    case KeyStroke::Kind::kExtended:
      console.pending_scan_code = key.code;
      return 0;
    case KeyStroke::Kind::kCharacter:
    case KeyStroke::Kind::kPasted:
      break;
  }
  return key.code;
}

void SetMouseAreas(std::span<const MouseArea> areas) {
  console.mouse_areas.assign(areas.begin(), areas.end());
}

void Beep() { WriteText(static_cast<char>(kBell)); }

void Pause(int milliseconds) {
  CheckBreak();
  UpdateScreen();
  console.display->Sleep(milliseconds);
}

void ShowCursor() {
  CheckBreak();
  console.cursor_visible = true;
}

void HideCursor() {
  CheckBreak();
  console.cursor_visible = false;
}

void SetTextMode(int /*mode*/) {
  // Every mode the programs can ask for ends as 80 x 25 colour text.
  CheckBreak();
  console.text_attribute = console.start_attribute;
  SetWindow(1, 1, kScreenColumns, kScreenRows);
  ClearWindow();
  console.cursor_visible = true;
}

int TextModeAtStart() { return console.StartTextMode; }

void TakeScreen() {
  CheckBreak();
  if (console.display != nullptr) console.display->TakeScreen();
}

// Does not check for a break, so a pending one cannot keep the screen from being given back.
void GiveBackScreen() {
  if (console.display != nullptr) console.display->GiveBackScreen();
}

void UpdateScreen() {
  if (console.display == nullptr || !console.display->OwnsScreen()) return;
  console.display->Present(console.ScreenBuffer,
                           CursorState{console.cursor_x, console.cursor_y, console.cursor_visible});
}

std::uint8_t CellCharacter(int column, int row) {
  return OnScreen(column, row) ? console.ScreenBuffer[CellOffset(column, row)] : 0;
}

std::uint8_t CellAttribute(int column, int row) {
  return OnScreen(column, row) ? console.ScreenBuffer[CellOffset(column, row) + 1] : 0;
}

void SetCellAttribute(int column, int row, std::uint8_t attribute) {
  if (OnScreen(column, row)) console.ScreenBuffer[CellOffset(column, row) + 1] = attribute;
}

void SetCell(int column, int row, std::uint8_t character, std::uint8_t attribute) {
  if (!OnScreen(column, row)) return;
  console.ScreenBuffer[CellOffset(column, row)] = character;
  console.ScreenBuffer[CellOffset(column, row) + 1] = attribute;
}

void CopyScreenTo(ScreenImage& image) { image = console.ScreenBuffer; }

void CopyScreenFrom(const ScreenImage& image) { console.ScreenBuffer = image; }
