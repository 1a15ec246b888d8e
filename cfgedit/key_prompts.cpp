// The editor's small dialogue routines: questions with coloured answer keys,
// one-character reads and the pop-up for a failed file operation.
#include "cfgedit/cfgedit.h"
#include "common/console.h"
#include "common/io_error.h"
#include "popup/popup.h"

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

// The I/O error pop-up: two rows under a red-on-cyan window.
constexpr int kErrorLeft = 25, kErrorTop = 9, kErrorRight = 55, kErrorBottom = 10;
constexpr int kErrorText = 4, kErrorBackground = 3, kErrorFrameStyle = 3, kErrorFrame = 15;
constexpr std::string_view kPressAnyKey = "Press Any Key to Continue...";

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

void ReadKeyInto(std::uint8_t& key) { key = ReadKeyCode(); }

void WaitForKey() { ReadKeyCode(); }

void ShowIoError() {
  OpenPopup(kErrorLeft, kErrorTop, kErrorRight, kErrorBottom, kErrorText, kErrorBackground,
            kErrorFrameStyle, kErrorFrame);
  MoveCursor(1, 1);
  WriteLine(io_errors.IoErrorMessage.view());
  WriteText(kPressAnyKey);
  WaitForKey();
  ClosePopup();
}
