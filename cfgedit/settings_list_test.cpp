// The settings list: the eleven lines under the bar, scrolling at the ends,
// and values that the console acts on.
#include "editor_test_support.h"

namespace {

constexpr int kBarRow = 14;

std::string Repeat(std::string_view text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

class SettingsListTest : public EditorTest {
 protected:
  void StartCase() override { StartEditor(); }
};

TEST_F(SettingsListTest, StartShowsHeaderLinesAndFirstSixSettings) {
  EXPECT_EQ(ListRow(9), ListLine(" ", " "));
  EXPECT_EQ(ListRow(12), ListLine("Program Name ", "DOODLIX"));
  EXPECT_EQ(ListRow(13), ListLine("Version # ", "1.0"));
  EXPECT_EQ(ListRow(kBarRow), ListLine("Connection Type ", " "));
  EXPECT_EQ(ListRow(19), ListLine("Modem Hang-Up String ", " "));
  EXPECT_EQ(Row(20, 2, 79), std::string(78, ' '));
  EXPECT_EQ(Attributes(kBarRow, 2, 79), Repeat("3E", 78));
  EXPECT_EQ(Attributes(kBarRow + 1, 2, 66), Repeat("07", 65));
  EXPECT_TRUE(console.cursor_visible);
  EXPECT_EQ(CursorColumn(), 1);
  EXPECT_EQ(CursorRow(), 6);
}

// At either end the arrow changes nothing and draws nothing: a cell marked
// in the list keeps its mark.
TEST_F(SettingsListTest, ScrollAtTheEndsDrawsNothing) {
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

TEST_F(SettingsListTest, TwentyCharacterValueIsShownWhole) {
  editor.SettingValues[1] = "ABCDEFGHIJKLMNOPQRST";
  BuildLines();
  DrawSettingsList();
  EXPECT_EQ(ListRow(kBarRow), ListLine("Connection Type ", "ABCDEFGHIJKLMNOPQRST"));
  EXPECT_EQ(Row(kBarRow, 47, 66), "ABCDEFGHIJKLMNOPQRST");
}

// A bell in a shown value rings at every drawing that shows it.
TEST_F(SettingsListTest, BellValueRingsWhenShown) {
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
TEST_F(SettingsListTest, BackspaceValueLeavesTheLastColumnAlone) {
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
TEST_F(SettingsListTest, LineFeedValuePushesTheListDown) {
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
