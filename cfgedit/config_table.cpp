// The configuration table: the field labels, the fifteen settings and the
// display lines built from them, and the editor state every command shares.
#include "cfgedit.h"

EditorState editor;

// Label 3 stands under label 2 in the list: its two double quotes are ditto
// marks under "Modem" and "Initialization", "Continued" stands under "String".
const std::array<BoundedString<40>, kSettingCount + 1> FieldLabels = {
    "",
    "Connection Type ",
    "Modem Initialization String ",
    "  \"         \"     Continued ",
    "Modem Dial Command ",
    "Modem Dial Suffix ",
    "Modem Hang-Up String ",
    "Modem Auto Answer String ",
    "Communications Port ",
    "Modem Baud Rate ",
    "Down Load Path ",
    "PAUSE Xlat Char ",
    "CR Xlat Char ",
    "CTRL Xlat Char ",
    "ESCcape Xlat Char ",
    "Sound On/Off ",
};

namespace {

// Setting k stands on display line k + 5; lines 4 and 5 name the program.
constexpr int kFirstSettingLine = 6;
constexpr int kProgramNameLine = 4;
constexpr int kVersionLine = 5;

void SetLine(int line, std::string_view label, std::string_view value) {
  editor.LineLabels[line] = label;
  editor.LineValues[line] = value;
}

}  // namespace

void ResetSettings() {
  for (int k = 1; k <= kSettingCount; ++k) editor.SettingValues[k] = " ";
}

void BuildLines() {
  for (int line = 1; line <= kLineCount; ++line) SetLine(line, " ", " ");
  SetLine(kProgramNameLine, "Program Name ", "DOODLIX");
  SetLine(kVersionLine, "Version # ", "1.0");
  for (int k = 1; k <= kSettingCount; ++k) {
    SetLine(k + kFirstSettingLine - 1, FieldLabels[k].view(), editor.SettingValues[k].view());
  }
}
