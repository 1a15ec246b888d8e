// The command loop: waits for a command key and hands it to its command, the
// mouse giving the keys that do the same.
#include <cstdlib>
#include <string>
#include <vector>

#include "cfgedit.h"
#include "console.h"
#include "display.h"

namespace {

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

// The commands of the key line at the bottom of the screen, found there by
// their text: a click on one is its key.
constexpr int kKeyLineRow = 24;
struct KeyLineCommand {
  std::string_view text;
  std::uint8_t scan_code;
};
constexpr KeyLineCommand kKeyLineCommands[] = {
    {"F1-Help", scan::kF1},   {"F2-Edit", scan::kF2}, {"F3-Directory", scan::kF3},
    {"F4-Load", scan::kF4},   {"F5-Save", scan::kF5}, {"F6-Clear", scan::kF6},
    {"F10-Quit", scan::kF10},
};

void AddKeyLineAreas(std::vector<MouseArea>& areas) {
  std::string row;
  for (int column = 1; column <= kScreenColumns; ++column)
    row += static_cast<char>(CellCharacter(column, kKeyLineRow));
  for (const KeyLineCommand& command : kKeyLineCommands) {
    const std::size_t at = row.find(command.text);
    if (at == std::string::npos) continue;
    const int left = static_cast<int>(at) + 1;
    areas.push_back({MouseAction::kClick, left, kKeyLineRow,
                     left + static_cast<int>(command.text.size()) - 1, kKeyLineRow,
                     KeyStroke::Extended(command.scan_code)});
  }
}

// The mouse in the loop gives the keys that do the same: the wheel Up and
// Down; a click on a row of the list as many Ups or Downs as bring that row
// under the bar; a double click on the bar F2.
std::vector<MouseArea> CommandLoopMouseAreas() {
  std::vector<MouseArea> areas = {
      {MouseAction::kWheelUp, 1, 1, kScreenColumns, kScreenRows, KeyStroke::Extended(scan::kUp)},
      {MouseAction::kWheelDown, 1, 1, kScreenColumns, kScreenRows,
       KeyStroke::Extended(scan::kDown)},
      {MouseAction::kDoubleClick, kListLeft, kBarScreenRow, kListRight, kBarScreenRow,
       KeyStroke::Extended(scan::kF2)},
  };
  for (int row = kListTop; row <= kListBottom; ++row) {
    if (row == kBarScreenRow) continue;
    const std::uint8_t key = row < kBarScreenRow ? scan::kUp : scan::kDown;
    areas.push_back({MouseAction::kClick, kListLeft, row, kListRight, row, KeyStroke::Extended(key),
                     std::abs(row - kBarScreenRow)});
  }
  AddKeyLineAreas(areas);
  return areas;
}

// Reads one key with the loop's mouse areas; the commands' own reads see none.
std::uint8_t ReadLoopKey() {
  const std::vector<MouseArea> areas = CommandLoopMouseAreas();
  UseMouseAreas(areas);
  const std::uint8_t key = ReadKeyCode();
  UseMouseAreas({});
  return key;
}

// Reads until an extended key (its scan code lands in LastKey) or Esc; every
// other character is dropped.
void ReadCommandKey() {
  for (;;) {
    editor.LastKey = ReadLoopKey();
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
