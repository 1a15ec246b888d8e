// The command loop: eleven display lines under a fixed highlight bar, scrolled
// by the arrows, with each function key handed to its command.
#include "cfgedit.h"
#include "console.h"
#include "display.h"

namespace {

// The list window inside the editor frame; the bar is its sixth row.
constexpr int kListLeft = 2, kListTop = 9, kListRight = 79, kListBottom = 20;
constexpr int kShownLines = 11;
constexpr int kBarWindowRow = 6;
constexpr int kBarScreenRow = kListTop + kBarWindowRow - 1;
constexpr std::uint8_t kBarAttribute = 0x3E;
// Every drawn line is 35 + 5 + 25 = 65 columns, so each covers the last.
constexpr int kLabelWidth = 35, kValueWidth = 25;
constexpr std::string_view kSeparator = "   = ";

struct CommandKey {
  std::uint8_t scan_code;
  void (*command)();
  bool loop_redraws;  // false where the command draws the list itself
};
constexpr CommandKey kCommandKeys[] = {
    {scan::kUp, ScrollUp, false},
    {scan::kDown, ScrollDown, false},
    {scan::kF1, HelpMenu, false},
    {scan::kF2, EditSetting, false},
    {scan::kF3, DirectoryCommand, true},
    {scan::kF4, LoadConfig, true},
    {scan::kF5, SaveConfig, true},
    {scan::kF6, ClearCommand, false},
    {scan::kF7, ChangeDirectoryCommand, false},
};

bool IsQuitKey(std::uint8_t key) { return key == scan::kF10 || key == kKeyEsc; }

// Reads until an extended key (its scan code lands in LastKey) or Esc; every
// other character is dropped.
void ReadCommandKey() {
  for (;;) {
    editor.LastKey = ReadKeyCode();
    if (editor.LastKey == 0) {
      editor.LastKey = ReadKeyCode();
      return;
    }
    if (editor.LastKey == kKeyEsc) return;
  }
}

void RunCommand(std::uint8_t key) {
  for (const CommandKey& entry : kCommandKeys) {
    if (entry.scan_code != key) continue;
    entry.command();
    if (entry.loop_redraws) DrawSettingsList();
    return;
  }
}

}  // namespace

void DrawSettingsList() {
  HideCursor();
  SetWindow(kListLeft, kListTop, kListRight, kListBottom);
  MoveCursor(1, 1);
  SetTextColour(kLightGrey);
  SetBackground(kBlack);
  for (int line = editor.CurrentSetting; line < editor.CurrentSetting + kShownLines; ++line) {
    WriteText(editor.LineLabels[line].view(), kLabelWidth);
    WriteText(kSeparator);
    WriteText(editor.LineValues[line].view(), kValueWidth);
    WriteLine();
  }
  MoveCursor(1, kBarWindowRow);
  for (int column = kListLeft; column <= kListRight; ++column) {
    SetCellAttribute(column, kBarScreenRow, kBarAttribute);
  }
  ShowCursor();
}

void ScrollUp() {
  if (editor.CurrentSetting == 1) return;
  --editor.CurrentSetting;
  DrawSettingsList();
}

void ScrollDown() {
  if (editor.CurrentSetting + 1 > kSettingCount) return;
  ++editor.CurrentSetting;
  DrawSettingsList();
}

// The loop ends on the key it read itself: a command that leaves Esc in
// LastKey (an Esc that cancelled its dialogue) does not end the editor.
void CommandLoop() {
  DrawSettingsList();
  for (;;) {
    HideCursor();
    ReadCommandKey();
    ShowCursor();
    const std::uint8_t command_key = editor.LastKey;
    if (IsQuitKey(command_key)) return;
    RunCommand(command_key);
  }
}
