// The editor's small dialogue routines: questions with coloured answer keys,
// one-character reads and the pop-up for a failed file operation.
#include <vector>

#include "cfgedit.h"
#include "console.h"
#include "io_error.h"
#include "popup.h"

namespace {

void UsePopupColours() {
  SetTextColour(popups.PopupTextColour);
  SetBackground(popups.PopupBackground);
}

void WriteInColour(char c, int colour) {
  SetTextColour(colour);
  WriteText(c);
  UsePopupColours();
}

bool IsCapital(char c) { return c >= 'A' && c <= 'Z'; }

// The I/O error pop-up: the message and the request for a key, red on cyan.
constexpr PopupFrame kIoErrorPopup{25, 9, 55, 10, kRed, kCyan, kDoubleHorizontalFrame, kWhite};
constexpr std::string_view kPressAnyKey = "Press Any Key to Continue...";

bool IsAnswerKey(std::uint8_t c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// The answer keys in brackets on one row of the top pop-up, from column
// `left` to `right`: "[L]" as a whole, or each key of "[Y/N]" by itself.
void AddBracketAreas(int row, int left, int right, std::vector<MouseArea>& areas) {
  for (int open = left; open <= right; ++open) {
    if (CellCharacter(open, row) != '[') continue;
    int close = open + 1;
    while (close <= right && CellCharacter(close, row) != ']') ++close;
    if (close > right) return;
    std::vector<int> keys;
    for (int column = open + 1; column < close; ++column) {
      if (IsAnswerKey(CellCharacter(column, row))) keys.push_back(column);
    }
    for (const int column : keys) {
      const bool whole = keys.size() == 1;
      areas.push_back({MouseAction::kClick, whole ? open : column, row, whole ? close : column, row,
                       KeyStroke::Char(CellCharacter(column, row))});
    }
    open = close;
  }
}

// In a question of the top pop-up, a click on a bracketed key answers with
// it; anywhere else, and with no pop-up, the mouse does nothing.
std::vector<MouseArea> QuestionMouseAreas() {
  std::vector<MouseArea> areas;
  if (popups.PopupLevel == 0) return areas;
  const PopupLevelRecord& top = popups.records[popups.PopupLevel];
  for (int row = top.top; row <= top.bottom; ++row)
    AddBracketAreas(row, top.left, top.right, areas);
  return areas;
}

}  // namespace

void WriteKeyPrompt(std::string_view text, int bracket_colour, int key_colour) {
  const BoundedString<80> prompt = text;
  if (prompt.empty()) return;
  UsePopupColours();
  for (std::size_t i = 0; i < prompt.size(); ++i) {
    const char c = prompt[i];
    const bool is_key = IsCapital(c) && i + 1 < prompt.size() && prompt[i + 1] == ']';
    if (c == '[' || c == ']') {
      WriteInColour(c, bracket_colour);
    } else if (is_key) {
      WriteInColour(c, key_colour);
    } else {
      WriteText(c);
    }
  }
}

void ReadKeyInto(std::uint8_t& key) {
  const std::vector<MouseArea> areas = QuestionMouseAreas();
  SetMouseAreas(areas);
  key = ReadKeyCode();
  SetMouseAreas({});
}

void WaitForKey() { ReadKeyCode(); }

void ShowIoError() {
  OpenPopup(kIoErrorPopup);
  MoveCursor(1, 1);
  WriteLine(io_errors.IoErrorMessage.view());
  WriteText(kPressAnyKey);
  WaitForKey();
  ClosePopup();
}
