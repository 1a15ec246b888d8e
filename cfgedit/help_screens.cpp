// F1: the help menu and its two pages, the editor's commands and the settings.
#include <array>
#include <cstdint>
#include <string_view>

#include "cfgedit.h"
#include "console.h"
#include "popup.h"

namespace {

// The menu sits over the top left corner of the main screen.
constexpr PopupFrame kMenuFrame{2, 2, 26, 6, kLightGrey, kBlue, kSingleLineFrame, kRed};
constexpr std::string_view kMenuTitle = "   <-Configure Help->";
constexpr std::array<std::string_view, 2> kMenuChoices = {
    "-  Editor Commands    -",
    "-  Configure Commands -",
};
constexpr std::string_view kMenuPrompt = "[E],[C], or [Q]uit help.";
// The menu's prompt stands on row 5; the cursor waits right after it.
constexpr int kPromptRow = 5;
constexpr int kAfterPromptColumn = static_cast<int>(kMenuPrompt.size()) + 1;

constexpr PopupFrame kEditorCommandsFrame{23, 6, 74, 15, kWhite, kBlue, kDoubleLineFrame, kYellow};
constexpr std::array<std::string_view, 9> kEditorCommandsPage = {
    "              <<< Editor Commands >>>",
    "",
    " F2 - EDIT, Use to change a command value.",
    " F3 - DIRECTORY, Displays directory from disk.",
    " F4 - LOAD, Loads a CONFIGURE file from disk.",
    " F5 - SAVE, Saves CONFIGURE file in memory to disk.",
    " F6 - CLEAR, Erase CONFIGURE file in memory.",
    " F7 - Change Directory/Path.",
    "F10 - QUIT, Terminates program and exits to DOS.",
};

constexpr PopupFrame kConfigureHelpFrame{7, 6, 74, 22, kWhite, kBlue, kDoubleLineFrame, kYellow};
constexpr std::array<std::string_view, 16> kConfigureHelpPage = {
    "                      <<< Configure Help >>>",
    "",
    "  Connection Type    - Either DIRECT, HOST, ALONE, or CALLER.",
    "  Init. String       - Initializes modem.  Refer to modem manual.",
    "  Dial Command       - Command for modem to DIAL.",
    "  Dial Suffix        - Follows a modem command. (ei: !)",
    "  Hang Up String     - Sequence that makes modem HANG UP.",
    "  Auto Answer String - Sequence to set modem to answer.",
    "  Comm Port          - Communications port modem is connected to.",
    "  Baud Rate          - 300, 1200, or 2400.",
    "  Down Load Path     - Path for all DOWNLOADS.",
    "  PAUSE Xlat Char    - Character translation for PAUSE.",
    "  CR Xlat Char       - Character translation for CARRIAGE RETURN.",
    "  CTRL Xlat Char     - Character translation for CONTROL.",
    "  ESCape Xlat Char   - Character translation for ESCape.",
    "  Sound On/Off       - Determines if BEEPing will be present.",
};

// Both pages fit their windows, so nothing scrolls while they are written.
constexpr std::size_t Rows(const PopupFrame& frame) {
  return static_cast<std::size_t>(frame.bottom - frame.top + 1);
}
static_assert(kEditorCommandsPage.size() <= Rows(kEditorCommandsFrame));
static_assert(kConfigureHelpPage.size() <= Rows(kConfigureHelpFrame));

template <std::size_t N>
void ShowPage(const PopupFrame& frame, const std::array<std::string_view, N>& lines) {
  OpenPopup(frame);
  for (std::string_view line : lines) WriteLine(line);
  WaitForKey();
  ClosePopup();
}

void DrawMenu() {
  MoveCursor(1, 1);
  SetTextColour(kCyan);
  WriteLine(kMenuTitle);
  SetTextColour(kLightGrey);
  for (std::string_view choice : kMenuChoices) WriteLine(choice);
  WriteLine();
  WriteKeyPrompt(kMenuPrompt, kYellow, kWhite);
}

// Reads the stream a character at a time, so an extended key's scan code
// counts as a letter: F9 (67) is "C", PgDn (81) is "Q".
void ReadMenuChoice() {
  do {
    ReadKeyInto(editor.LastKey);
    editor.LastKey = UpperCaseKey(editor.LastKey);
    if (editor.LastKey == kKeyEsc) editor.LastKey = 'Q';
  } while (editor.LastKey != 'E' && editor.LastKey != 'C' && editor.LastKey != 'Q');
}

}  // namespace

void ShowEditorCommands() { ShowPage(kEditorCommandsFrame, kEditorCommandsPage); }

void ShowConfigureHelp() { ShowPage(kConfigureHelpFrame, kConfigureHelpPage); }

void HelpMenu() {
  OpenPopup(kMenuFrame);
  DrawMenu();
  do {
    ReadMenuChoice();
    if (editor.LastKey == 'E') ShowEditorCommands();
    if (editor.LastKey == 'C') ShowConfigureHelp();
    MoveCursor(kAfterPromptColumn, kPromptRow);
  } while (editor.LastKey != 'Q');
  ClosePopup();
  DrawSettingsList();
}
