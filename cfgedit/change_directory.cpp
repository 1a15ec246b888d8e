// F7: shows the current directory and changes it.
#include <string>
#include <string_view>

#include "cfgedit.h"
#include "console.h"
#include "dos.h"
#include "popup.h"

namespace {

constexpr std::string_view kCurrentPrompt = "Current Dir/Path: ";
constexpr std::string_view kNewPrompt = "Enter new Dir/Path";
constexpr std::string_view kInputMark = ":";
constexpr std::string_view kInvalidPath = "Invalid Path!";
constexpr PopupFrame kChangeDirectoryPopup{
    20, 7, 60, 9, kDarkGrey, kLightGrey, kDoubleVerticalFrame, kCyan};

// Shows the directory and asks for the new one; false when a code was
// already pending or the user gave no answer.
bool AskForDirectory(BoundedString<40>& answer) {
  WriteText(kCurrentPrompt);
  const std::string directory = GetCurrentDirectory(kCurrentDrive);
  if (LastIoResult() != 0) return false;
  // A long directory shows as its tail on the prompt's row: wrapped, it
  // would scroll the prompt and the answer's row out of the window.
  WriteLine(ShownName(directory, ColumnsLeftInRow()));
  WriteLine(kNewPrompt);
  WriteText(kInputMark);
  answer = ReadLine(kPathMaximum);
  return !answer.empty() && answer != kEscapeMarker;
}

}  // namespace

void ChangeDirectoryCommand() {
  OpenPopup(kChangeDirectoryPopup);
  BoundedString<40> answer;
  if (AskForDirectory(answer)) {
    ChangeDirectory(answer.view());
    // Reading the directory again leaves no code; the one taken next is the change's.
    GetCurrentDirectory(kCurrentDrive);
    if (LastIoResult() != 0) {
      WriteText(kInvalidPath);
      WaitForKey();
    }
  }
  ClosePopup();
  DrawSettingsList();
}
