// The clear command: its question, clearing one setting or all, and Modified.
#include <string>
#include <vector>

#include "editor_test_support.h"

namespace {

// Distinct values, so that a test sees exactly which settings were cleared.
const char* const kValues[kSettingCount + 1] = {"",    "Host", "ATZ", "S0=1", "ATDT", "!",
                                                "+++", "ATA",  "2",   "2400", "/dl",  "p",
                                                "r",   "c",    "e",   "Yes"};

// Each case starts from values of which none is a single blank, so a blank found afterwards was
// put there by the command. Index 0 of kValues is an unused filler, because settings count from 1.
class ClearCommandTest : public EditorTest {
 protected:
  void StartCase() override {
    StartEditor();
    for (int k = 1; k <= kSettingCount; ++k) editor.SettingValues[k] = kValues[k];
    editor.ConfigFileName = "MODEM.cfg";
    editor.CurrentPath = "*.cfg";
    editor.UpdatedFiles[1] = "MODEM";
    editor.UpdatedCount = 1;
    // The values must be in place before BuildLines, which carries them into LineValues, and the
    // list is drawn from there last.
    BuildLines();
    DrawSettingsList();
  }
  // Settings 1..15 that now hold one blank.
  std::vector<int> BlankSettings() const {
    std::vector<int> blank;
    for (int k = 1; k <= kSettingCount; ++k) {
      // Cleared means exactly one blank; an empty string would not be counted.
      if (editor.SettingValues[k] == " ") blank.push_back(k);
    }
    return blank;
  }
};

// Ascending like the result of BlankSettings, since the two vectors are compared element by
// element.
std::vector<int> AllSettings() {
  std::vector<int> all;
  for (int k = 1; k <= kSettingCount; ++k) all.push_back(k);
  return all;
}

struct ClearCase {
  const char* name;
  std::vector<KeyStroke> keys;
  int current_setting;
  bool modified_before;
  std::vector<int> cleared;
  bool modified_after;
};

const ClearCase kClearCases[] = {
    {"L clears the highlighted setting", {KeyStroke::Char('L')}, 4, false, {4}, true},
    {"l works like L", {KeyStroke::Char('l')}, 15, false, {15}, true},
    {"A clears all", {KeyStroke::Char('A')}, 1, false, AllSettings(), true},
    {"a works like A", {KeyStroke::Char('a')}, 9, false, AllSettings(), true},
    {"Enter changes nothing", {KeyStroke::Char(kKeyEnter)}, 4, false, {}, false},
    {"Enter keeps Modified set", {KeyStroke::Char(kKeyEnter)}, 4, true, {}, true},
    {"Esc changes nothing", {KeyStroke::Char(kKeyEsc)}, 4, false, {}, false},
    {"Esc keeps Modified set", {KeyStroke::Char(kKeyEsc)}, 4, true, {}, true},
    {"other keys are ignored until an answer",
     {KeyStroke::Char('x'), KeyStroke::Char('1'), KeyStroke::Char(' '), KeyStroke::Char('l')},
     2,
     false,
     {2},
     true},
    // The question reads one character at a time: F7's scan code 65 is "A".
    {"F7 gives A", {KeyStroke::Extended(scan::kF7)}, 3, false, AllSettings(), true},
    {"a paste answers nothing",
     {KeyStroke::Pasted('a'), KeyStroke::Pasted('L'), KeyStroke::Char(kKeyEsc)},
     3,
     false,
     {},
     false},
    {"an arrow's scan code is ignored",
     {KeyStroke::Extended(scan::kUp), KeyStroke::Char(kKeyEsc)},
     3,
     false,
     {},
     false},
};

TEST_F(ClearCommandTest, AnswersToTheQuestion) {
  for (const ClearCase& c : kClearCases) {
    SCOPED_TRACE(c.name);
    // Rows depend on a fresh start: the third row clears everything, yet the fifth expects no
    // blank setting at all.
    Restart();
    editor.CurrentSetting = c.current_setting;
    editor.Modified = c.modified_before;
    Script(display, c.keys);
    ClearCommand();
    // No key may be left over, so the question ended on the row's last key and not earlier. With
    // x, 1, blank, l the first three are refused and l, made upper case, answers.
    EXPECT_EQ(display.KeysLeft(), 0u);
    EXPECT_EQ(BlankSettings(), c.cleared);
    EXPECT_EQ(editor.Modified, c.modified_after);
    EXPECT_EQ(editor.CurrentSetting, c.current_setting);
    EXPECT_EQ(popups.PopupLevel, 0);
    // Nothing but the settings is cleared.
    EXPECT_EQ(editor.ConfigFileName, "MODEM.cfg");
    EXPECT_EQ(editor.CurrentPath, "*.cfg");
    EXPECT_EQ(editor.UpdatedFiles[1], "MODEM");
    EXPECT_EQ(editor.UpdatedCount, 1);
    for (int k = 1; k <= kSettingCount; ++k) {
      EXPECT_EQ(editor.LineValues[k + 5], editor.SettingValues[k]) << "line of setting " << k;
    }
    EXPECT_EQ(display.rings, 0) << "ignored keys make no sound";
  }
}

TEST_F(ClearCommandTest, QuestionStandsInItsOneLinePopup) {
  // With no key scripted, the first read throws while the popup is still open, which leaves the
  // question on the screen to be examined.
  EXPECT_THROW(ClearCommand(), ScriptExhausted);
  EXPECT_EQ(Row(22, 24, 55), "\xD5" + std::string(30, '\xCD') + "\xB8");
  // The inside runs from column 25 to 54, 30 cells. The question takes 28 of them, up to column
  // 52, so two blanks follow and the cursor waits in column 53.
  EXPECT_EQ(Row(23, 24, 55),
            "\xB3"
            "Clear [L]ine or [A]ll lines?  "
            "\xB3");
  EXPECT_EQ(Row(24, 24, 55), "\xD4" + std::string(30, '\xCD') + "\xBE");
  EXPECT_EQ(Attributes(22, 24, 24), "74") << "red frame on light grey";
  // Brackets yellow, L and A blue, the rest black, all on light grey.
  EXPECT_EQ(Attributes(23, 25, 38), "7070707070707E717E7070707070");
  EXPECT_EQ(Attributes(23, 41, 44), "7E717E70");
  EXPECT_EQ(console.cursor_x, 53) << "the cursor waits right after the question";
  EXPECT_EQ(console.cursor_y, 23);
}

TEST_F(ClearCommandTest, BlankSettingsStillSetModified) {
  ResetSettings();
  BuildLines();
  display.Key('L');
  ClearCommand();
  EXPECT_TRUE(editor.Modified) << "L on a setting already blank";

  Restart();
  ResetSettings();
  BuildLines();
  display.Key('A');
  ClearCommand();
  EXPECT_TRUE(editor.Modified) << "A right after start";
}

TEST_F(ClearCommandTest, ListShowsTheClearedLineUnderTheBar) {
  editor.CurrentSetting = 4;
  DrawSettingsList();
  // The neighbouring rows are taken after the redraw, because moving to setting 4 changes what
  // every row around the bar shows.
  const std::string row_above = Row(13), row_below = Row(15);
  display.Key('L');
  ClearCommand();
  // Setting 4 under the bar now shows its label with one blank as its value.
  EXPECT_EQ(Row(14, 2, 66),
            std::string(16, ' ') + "Modem Dial Command " + "   = " + std::string(25, ' '));
  std::string bar_attributes;
  // The command wipes the value field in light grey on black before the value changes. One
  // attribute across the whole bar shows that the final redraw covered that wipe.
  for (int column = 2; column <= 79; ++column) bar_attributes += "3E";
  EXPECT_EQ(Attributes(14, 2, 79), bar_attributes);
  EXPECT_EQ(Row(13), row_above);
  EXPECT_EQ(Row(15), row_below);
}

TEST_F(ClearCommandTest, ClearAllKeepsTheHeaderLines) {
  editor.CurrentSetting = 1;
  DrawSettingsList();
  display.Key('a');
  ClearCommand();
  EXPECT_EQ(Row(12, 2, 66),
            std::string(22, ' ') + "Program Name " + "   = " + std::string(18, ' ') + "DOODLIX");
  EXPECT_EQ(Row(13, 2, 66),
            std::string(25, ' ') + "Version # " + "   = " + std::string(22, ' ') + "1.0");
  EXPECT_EQ(Row(14, 2, 66),
            std::string(19, ' ') + "Connection Type " + "   = " + std::string(25, ' '));
  for (int row = 15; row <= 19; ++row) {
    // The old values of settings 2 to 6 are at most four characters and end in column 66, so a
    // leftover would show within these six columns.
    EXPECT_EQ(Row(row, 61, 66), "      ") << "a blank value on row " << row;
  }
}

}  // namespace
