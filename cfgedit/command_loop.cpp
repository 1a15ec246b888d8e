// The command loop: waits for a command key and hands it to its command in
// the command table, the mouse giving the keys that do the same.
#include <cstdlib>
#include <vector>

#include "cfgedit.h"
#include "console.h"

namespace {

// The entry of the command the key starts, or none.
const EditorCommand* CommandFor(std::uint8_t key) {
  for (const EditorCommand& command : kEditorCommands) {
    if (command.scan_code == key) return &command;
  }
  return nullptr;
}

// Esc and a command that runs nothing (F10) end the loop. Esc is 27 in
// LastKey, whether typed or the scan code of an extended key.
bool IsQuitKey(std::uint8_t key) {
  const EditorCommand* command = CommandFor(key);
  return key == kKeyEsc || (command != nullptr && command->run == nullptr);
}

// A click on a command's label in the key line is its key.
void AddKeyLineAreas(std::vector<MouseArea>& areas) {
  constexpr std::array<int, kEditorCommandCount> kColumns = KeyLineColumns();
  for (std::size_t i = 0; i < kEditorCommandCount; ++i) {
    const EditorCommand& command = kEditorCommands[i];
    if (kColumns[i] == 0) continue;
    const int last = kColumns[i] + static_cast<int>(command.key_line_label.size()) - 1;
    areas.push_back({MouseAction::kClick, kColumns[i], kKeyLineRow, last, kKeyLineRow,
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
  SetMouseAreas(areas);
  const std::uint8_t key = ReadKeyCode();
  SetMouseAreas({});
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

// A key no command has (F8, F9, the other extended keys) does nothing.
// After every command the settings it left are ready for an ending signal.
void RunCommand(std::uint8_t key) {
  const EditorCommand* command = CommandFor(key);
  if (command == nullptr) return;
  command->run();
  KeepUnsavedEdits();
  if (command->loop_redraws) DrawSettingsList();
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
