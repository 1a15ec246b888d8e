// The command loop: the arrows, the keys it ignores, the quit keys and the
// command keys.
#include "editor_test_support.h"

namespace {

// The screen row of the highlight bar. The bar stays here and the list moves beneath it, so this
// row shows the current setting.
constexpr int kBarRow = 14;

class CommandLoopTest : public EditorTest {
 protected:
  void StartCase() override { StartEditor(); }
  // The scripted keys must end with a quit key, since CommandLoop returns on nothing else. The
  // check for leftover keys catches a loop that quit too soon. The editor's state stays between
  // calls, so one test can run the loop several times.
  void RunLoop(std::string_view what) {
    SCOPED_TRACE(what);
    CommandLoop();
    EXPECT_EQ(display.KeysLeft(), 0u);
  }
};

TEST_F(CommandLoopTest, ScrollingToTheLastSettingAndBack) {
  for (int i = 0; i < 14; ++i) display.Press(scan::kDown);
  display.Press(scan::kF10);
  RunLoop("down to the end");
  EXPECT_EQ(editor.CurrentSetting, 15);
  EXPECT_EQ(ListRow(kBarRow), ListLine("Sound On/Off ", " "));
  EXPECT_EQ(ListRow(13), ListLine("ESCcape Xlat Char ", " "));
  // With setting 15 under the bar nothing follows it, so the five rows below show a blank label
  // and a blank value.
  for (int row = 15; row <= 19; ++row) EXPECT_EQ(ListRow(row), ListLine(" ", " ")) << row;

  for (int i = 0; i < 14; ++i) display.Press(scan::kUp);
  display.Press(scan::kF10);
  RunLoop("up to the start");
  EXPECT_EQ(editor.CurrentSetting, 1);
  EXPECT_EQ(ListRow(kBarRow), ListLine("Connection Type ", " "));
}

TEST_F(CommandLoopTest, ArrowsAtTheEndsKeepTheSetting) {
  display.Press(scan::kUp).Press(scan::kF10);
  RunLoop("up at the start");
  EXPECT_EQ(editor.CurrentSetting, 1);
  // No redraw is needed after this assignment, because CommandLoop draws the list before it reads
  // a key.
  editor.CurrentSetting = 15;
  display.Press(scan::kDown).Press(scan::kDown).Press(scan::kF10);
  RunLoop("down at the end");
  EXPECT_EQ(editor.CurrentSetting, 15);
}

TEST_F(CommandLoopTest, OrdinaryKeysAndUnusedExtendedKeysAreIgnored) {
  const ScreenImage before = console.ScreenBuffer;
  // The typed characters are dropped in ReadCommandKey. The extended keys get as far as
  // RunCommand, which finds no table entry for them and returns before it redraws or keeps edits.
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
    // CommandLoop shows the cursor again before it returns, so this looks at what was last
    // presented, during the wait for the key.
    EXPECT_FALSE(display.presented_cursor.visible) << "the loop waits with the cursor hidden";
  }
}

// Esc that cancels a command's dialogue is not a quit key of the loop.
TEST_F(CommandLoopTest, EscInsideACommandDoesNotEndTheLoop) {
  editor.CurrentSetting = 8;
  DrawSettingsList();
  // The Esc is read by the F2 dialogue. If the loop took it for its own, Down and F10 would stay
  // unread and the setting would remain 8 instead of moving to 9.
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
    // The previous row was cut off by an exception inside its command with the dialogue still
    // open, so each row needs a new start.
    Restart();
    display.Press(c.scan_code);
    EXPECT_THROW(CommandLoop(), ScriptExhausted);
    std::string screen;
    // The line break after each row keeps a text from being found across the end of one row and
    // the start of the next.
    for (int row = 1; row <= kScreenRows; ++row) screen += Row(row) + "\n";
    EXPECT_NE(screen.find(c.shown), std::string::npos) << screen;
  }
}

}  // namespace
