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
constexpr std::string_view kEditorCommandsTitle = "              <<< Editor Commands >>>";

// The editor commands page: its title, an empty line, then the help line of
// each command that has one, in the command table's order.
constexpr std::size_t EditorCommandsLineCount() {
  std::size_t count = 2;
  for (const EditorCommand& command : kEditorCommands) count += command.help_line.empty() ? 0 : 1;
  return count;
}
constexpr std::array<std::string_view, EditorCommandsLineCount()> BuildEditorCommandsPage() {
  std::array<std::string_view, EditorCommandsLineCount()> page{kEditorCommandsTitle, ""};
  std::size_t line = 2;
  for (const EditorCommand& command : kEditorCommands) {
    if (!command.help_line.empty()) page[line++] = command.help_line;
  }
  return page;
}
constexpr auto kEditorCommandsPage = BuildEditorCommandsPage();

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

// Both pages fit their windows, so nothing wraps or scrolls while they are
// written: a line as wide as the window would wrap, and the line end after
// the last line needs a row of its own.
template <std::size_t N>
constexpr bool Fits(const std::array<std::string_view, N>& lines, const PopupFrame& frame) {
  for (std::string_view line : lines) {
    if (line.size() >= static_cast<std::size_t>(frame.right - frame.left + 1)) return false;
  }
  return lines.size() < static_cast<std::size_t>(frame.bottom - frame.top + 1);
}
static_assert(Fits(kEditorCommandsPage, kEditorCommandsFrame));
static_assert(Fits(kConfigureHelpPage, kConfigureHelpFrame));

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
