// The editor's small dialogue routines: questions with coloured answer keys,
// one-character reads and the pop-up for a failed file operation.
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
  OpenPopup(kIoErrorPopup);
  MoveCursor(1, 1);
  WriteLine(io_errors.IoErrorMessage.view());
  WriteText(kPressAnyKey);
  WaitForKey();
  ClosePopup();
}
