// F6: clears the highlighted setting or all fifteen settings.
#include <cstdint>
#include <string_view>

#include "cfgedit.h"
#include "console.h"
#include "popup.h"

namespace {

constexpr std::string_view kClearPrompt = "Clear [L]ine or [A]ll lines?";
// A one-line question near the bottom, below the editor frame.
constexpr PopupFrame kClearPopup{25, 23, 54, 23, kBlack, kLightGrey, kDoubleHorizontalFrame, kRed};
// The first column of the value field in the highlight bar (a value ends in
// window column 65, 20 wide at most).
constexpr int kValueColumn = 45;
constexpr int kValueWidth = 20;

bool IsClearAnswer(std::uint8_t key) {
  return key == 'L' || key == 'A' || key == kKeyEnter || key == kKeyEsc;
}

void AskWhatToClear() {
  OpenPopup(kClearPopup);
  WriteKeyPrompt(kClearPrompt, kYellow, kBlue);
  do {
    ReadKeyInto(editor.LastKey);
    editor.LastKey = UpperCaseKey(editor.LastKey);
  } while (!IsClearAnswer(editor.LastKey));
  ClosePopup();
}

}  // namespace

void ClearCurrentSetting() {
  DrawSettingsList();
  editor.Modified = true;
  // Wipe the old value from the bar at once; the list is drawn again after.
  MoveCursor(kValueColumn, kBarWindowRow);
  SetTextColour(kLightGrey);
  SetBackground(kBlack);
  WriteText(std::string_view(""), kValueWidth);
  editor.SettingValues[editor.CurrentSetting] = " ";
  BuildLines();
}

void ClearAllSettings() {
  editor.Modified = true;
  ResetSettings();
  BuildLines();
}

void ClearCommand() {
  AskWhatToClear();
  if (editor.LastKey == 'L') ClearCurrentSetting();
  if (editor.LastKey == 'A') ClearAllSettings();
  DrawSettingsList();
}
