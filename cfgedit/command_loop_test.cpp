// The command loop: the eleven lines under the bar, scrolling, key handling.
#include "editor_test_support.h"

namespace {

constexpr int kBarRow = 14;

std::string Repeat(std::string_view text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

class CommandLoopTest : public EditorTest {
 protected:
  void StartCase() override { StartEditor(); }
  // The expected text of a list row: label, separator and value.
  static std::string ListLine(std::string_view label, std::string_view value) {
    return std::string(35 - label.size(), ' ') + std::string(label) + "   = " +
           std::string(25 - value.size(), ' ') + std::string(value);
  }
  std::string ListRow(int screen_row) const { return Row(screen_row, 2, 66); }
  void RunLoop(std::string_view what) {
    SCOPED_TRACE(what);
    CommandLoop();
    EXPECT_EQ(display.KeysLeft(), 0u);
  }
};

TEST_F(CommandLoopTest, StartShowsHeaderLinesAndFirstSixSettings) {
  EXPECT_EQ(ListRow(9), ListLine(" ", " "));
  EXPECT_EQ(ListRow(12), ListLine("Program Name ", "DOODLIX"));
  EXPECT_EQ(ListRow(13), ListLine("Version # ", "1.0"));
  EXPECT_EQ(ListRow(kBarRow), ListLine("Connection Type ", " "));
  EXPECT_EQ(ListRow(19), ListLine("Modem Hang-Up String ", " "));
  EXPECT_EQ(Row(20, 2, 79), std::string(78, ' '));
  EXPECT_EQ(Attributes(kBarRow, 2, 79), Repeat("3E", 78));
  EXPECT_EQ(Attributes(kBarRow + 1, 2, 66), Repeat("07", 65));
  EXPECT_TRUE(console.CursorVisible);
  EXPECT_EQ(CursorColumn(), 1);
  EXPECT_EQ(CursorRow(), 6);
}

TEST_F(CommandLoopTest, ScrollingToTheLastSettingAndBack) {
  for (int i = 0; i < 14; ++i) display.Press(scan::kDown);
  display.Press(scan::kF10);
  RunLoop("down to the end");
  EXPECT_EQ(editor.CurrentSetting, 15);
  EXPECT_EQ(ListRow(kBarRow), ListLine("Sound On/Off ", " "));
  EXPECT_EQ(ListRow(13), ListLine("ESCcape Xlat Char ", " "));
  for (int row = 15; row <= 19; ++row) EXPECT_EQ(ListRow(row), ListLine(" ", " ")) << row;

  for (int i = 0; i < 14; ++i) display.Press(scan::kUp);
  display.Press(scan::kF10);
  RunLoop("up to the start");
  EXPECT_EQ(editor.CurrentSetting, 1);
  EXPECT_EQ(ListRow(kBarRow), ListLine("Connection Type ", " "));
}

// At either end the arrow changes nothing and draws nothing: a cell marked
// in the list keeps its mark.
TEST_F(CommandLoopTest, ScrollAtTheEndsDrawsNothing) {
  struct Case {
    int setting;
    void (*scroll)();
  };
  for (const Case c : {Case{1, ScrollUp}, Case{15, ScrollDown}}) {
    editor.CurrentSetting = c.setting;
    DrawSettingsList();
    SetCell(30, 10, 'X', 0x4F);
    c.scroll();
    EXPECT_EQ(editor.CurrentSetting, c.setting);
    EXPECT_EQ(CellCharacter(30, 10), 'X');
  }
}

TEST_F(CommandLoopTest, ArrowsAtTheEndsKeepTheSetting) {
  display.Press(scan::kUp).Press(scan::kF10);
  RunLoop("up at the start");
  EXPECT_EQ(editor.CurrentSetting, 1);
  editor.CurrentSetting = 15;
  display.Press(scan::kDown).Press(scan::kDown).Press(scan::kF10);
  RunLoop("down at the end");
  EXPECT_EQ(editor.CurrentSetting, 15);
}

TEST_F(CommandLoopTest, OrdinaryKeysAndUnusedExtendedKeysAreIgnored) {
  const ScreenImage before = console.ScreenBuffer;
  display.Type("a1 \r\t~")
      .Key(8)
      .Key(200)
      .Press(scan::kF8)
      .Press(scan::kF9)
      .Press(scan::kF11)
      .Press(scan::kLeft);
  display.Key(kKeyEsc);
  RunLoop("ignored keys, then Esc");
  EXPECT_EQ(editor.LastKey, kKeyEsc);
  EXPECT_EQ(editor.CurrentSetting, 1);
  EXPECT_FALSE(editor.Modified);
  EXPECT_EQ(console.ScreenBuffer, before);
}

TEST_F(CommandLoopTest, QuitKeysReturnWithTheirCode) {
  struct Case {
    bool extended;
    std::uint8_t key;
  };
  for (const Case c : {Case{true, scan::kF10}, Case{false, kKeyEsc}}) {
    c.extended ? display.Press(c.key) : display.Key(c.key);
    RunLoop("quit");
    EXPECT_EQ(editor.LastKey, c.key);
    EXPECT_FALSE(display.presented_cursor.visible) << "the loop waits with the cursor hidden";
  }
}

// Esc that cancels a command's dialogue is not a quit key of the loop.
TEST_F(CommandLoopTest, EscInsideACommandDoesNotEndTheLoop) {
  editor.CurrentSetting = 8;
  DrawSettingsList();
  display.Press(scan::kF2).Key(kKeyEsc).Press(scan::kDown).Press(scan::kF10);
  RunLoop("F2, Esc, Down, F10");
  EXPECT_EQ(editor.CurrentSetting, 9);
}

// Each command key opens its own command: the script ends while the
// command's dialogue waits, so its text is on the screen.
TEST_F(CommandLoopTest, CommandKeysReachTheirCommands) {
  ScratchDirectory scratch;  // no configuration files to list
  struct Case {
    std::uint8_t scan_code;
    std::string_view shown;
  };
  const Case cases[] = {
      {scan::kF1, "[E],[C], or [Q]uit help."},
      {scan::kF2, "Press [D]irect, [H]ost, [A]lone, or [C]aller."},
      {scan::kF3, "Enter Path: "},
      {scan::kF4, "Configure Filer Currently in Memory will Be erased..."},
      {scan::kF5, "Enter FileName: "},
      {scan::kF6, "Clear [L]ine or [A]ll lines?"},
      {scan::kF7, "Enter new Dir/Path"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    Restart();
    display.Press(c.scan_code);
    EXPECT_THROW(CommandLoop(), ScriptExhausted);
    std::string screen;
    for (int row = 1; row <= kScreenRows; ++row) screen += Row(row) + "\n";
    EXPECT_NE(screen.find(c.shown), std::string::npos) << screen;
  }
}

TEST_F(CommandLoopTest, TwentyCharacterValueIsShownWhole) {
  editor.SettingValues[1] = "ABCDEFGHIJKLMNOPQRST";
  BuildLines();
  DrawSettingsList();
  EXPECT_EQ(ListRow(kBarRow), ListLine("Connection Type ", "ABCDEFGHIJKLMNOPQRST"));
  EXPECT_EQ(Row(kBarRow, 47, 66), "ABCDEFGHIJKLMNOPQRST");
}

// A bell in a shown value rings at every drawing that shows it.
TEST_F(CommandLoopTest, BellValueRingsWhenShown) {
  editor.SettingValues[11] = "\x07";
  BuildLines();
  DrawSettingsList();
  EXPECT_EQ(display.rings, 0) << "setting 11 is not among the first eleven lines";
  editor.CurrentSetting = 6;
  DrawSettingsList();
  DrawSettingsList();
  EXPECT_EQ(display.rings, 2);
}

// A backspace value steps back over the value's last column, which keeps
// what stood there before.
TEST_F(CommandLoopTest, BackspaceValueLeavesTheLastColumnAlone) {
  editor.CurrentSetting = 12;
  editor.SettingValues[12] = "\x08";
  BuildLines();
  SetCell(66, kBarRow, 'Q', 0x07);
  DrawSettingsList();
  EXPECT_EQ(Row(kBarRow, 2, 65), ListLine("CR Xlat Char ", " ").substr(0, 64));
  EXPECT_EQ(CellCharacter(66, kBarRow), 'Q');
}

// A line-feed value pushes the following lines a row lower, so the window
// scrolls at its bottom and the bar's row shows what the scroll brought up.
TEST_F(CommandLoopTest, LineFeedValuePushesTheListDown) {
  editor.CurrentSetting = 11;
  DrawSettingsList();
  const std::string row_below_bar = ListRow(kBarRow + 1);
  editor.SettingValues[11] = "\n";
  BuildLines();
  DrawSettingsList();
  for (int row = 9; row <= 12; ++row) {
    const int line = 11 + (row - 9) + 1;
    EXPECT_EQ(ListRow(row),
              ListLine(editor.LineLabels[line].view(), editor.LineValues[line].view()))
        << row;
  }
  EXPECT_EQ(ListRow(13), ListLine("PAUSE Xlat Char ", " ")) << "the line feed itself is not a cell";
  EXPECT_EQ(ListRow(kBarRow), row_below_bar);
  for (int row = 15; row <= 19; ++row) {
    const int line = 17 + (row - 15);
    EXPECT_EQ(ListRow(row),
              ListLine(editor.LineLabels[line].view(), editor.LineValues[line].view()))
        << row;
  }
  EXPECT_EQ(Row(20, 2, 79), std::string(78, ' '));
}

}  // namespace
