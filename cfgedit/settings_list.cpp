// The settings list: eleven display lines in the editor frame under the fixed
// highlight bar, drawn whole and scrolled a line at a time.
#include <string_view>

#include "cfgedit.h"
#include "console.h"

namespace {

constexpr int kShownLines = 11;
constexpr std::uint8_t kBarAttribute = 0x3E;
// Every drawn line is 35 + 5 + 25 = 65 columns, so each covers the last.
constexpr int kLabelWidth = 35, kValueWidth = 25;
constexpr std::string_view kSeparator = "   = ";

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
