// F2: each editor kind with the keys it accepts and the keys it ignores.
#include "editor_test_support.h"

namespace {

using namespace std::literals;

// The list window starts at screen row 9, so this is its row 6, the row CursorRow() gives below.
constexpr int kBarRow = 14;

class FieldEditingTest : public EditorTest {
 protected:
  void StartCase() override { StartEditor(); }
  // The value must be stored before BuildLines copies it into the list lines, and those must be
  // ready before DrawSettingsList paints them.
  void Highlight(int setting, std::string_view value) {
    editor.CurrentSetting = setting;
    editor.SettingValues[setting] = value;
    BuildLines();
    DrawSettingsList();
  }
  // What the bar shows as the value (screen columns 42 to 66).
  std::string BarValue() const { return Row(kBarRow, 42, 66); }
  // The width 25 matches columns 42 to 66: "Alone" gets 20 blanks in front. A value longer than 25
  // would make the unsigned subtraction wrap to a huge count.
  static std::string RightAligned(std::string_view value) {
    return std::string(25 - value.size(), ' ') + std::string(value);
  }
};

TEST_F(FieldEditingTest, EachEditorWithItsKeys) {
  struct Case {
    std::string_view name;
    int setting;
    std::string_view before;
    std::string_view keys;  // 0 and a byte: an extended key
    std::string_view after;
    // Not the same as before differing from after: answering H over "Host" stores the word again
    // and counts as a change.
    bool modified;
  };
  // Keys with a zero byte need the sv suffix, since a plain literal would end at the zero.
  // "x1\x01" stands apart from "a" because the escape would otherwise take the letter as a hex
  // digit and give 0x1A. The choice editors test each byte by itself: "\0H" is an ignored 0, then
  // H, which answers Host. The character editor drops both bytes, so "\0H\0;q" stores q.
  const Case cases[] = {
      {"connection d", 1, " ", "d", "Direct", true},
      {"connection h", 1, " ", "h", "Host", true},
      {"connection a", 1, " ", "a", "Alone", true},
      {"connection C", 1, " ", "C", "Caller", true},
      {"connection ignores x and digits", 1, "Host",
       "x1\x01"
       "a",
       "Alone", true},
      {"connection same word counts", 1, "Host", "H", "Host", true},
      {"connection Enter", 1, "Host", "\r", "Host", false},
      {"connection Esc", 1, "Host", "\x1b", "Host", false},
      {"up arrow's scan code answers Host", 1, "Alone", "\0H"sv, "Host", true},
      {"port 1", 8, " ", "1", "1", true},
      {"port 2 after ignored keys", 8, "1", "3a\0P2"sv, "2", true},
      {"port Enter", 8, "2", "\r", "2", false},
      {"baud 3", 9, " ", "3", "300", true},
      {"baud 1", 9, " ", "1", "1200", true},
      {"baud 2 after 4", 9, " ", "42", "2400", true},
      {"baud Esc", 9, "300", "\x1b", "300", false},
      {"sound y", 15, " ", "y", "Yes", true},
      {"sound N after x", 15, "Yes", "xN", "No", true},
      {"sound Enter", 15, "Yes", "\r", "Yes", false},
      {"character Ctrl+A", 11, " ", "\x01", "\x01", true},
      {"character blank", 12, "x", " ", " ", true},
      {"character after an ignored arrow", 13, " ", "\0H\0;q"sv, "q", true},
      {"character Backspace", 14, " ", "\b", "\b", true},
      {"character Tab", 11, " ", "\t", "\t", true},
      {"character 200", 11, " ", "\xc8", "\xc8", true},
      {"character Enter", 11, "z", "\r", "z", false},
      {"character Esc", 12, "z", "\x1b", "z", false},
      {"free text", 4, " ", "ATDT\r", "ATDT", true},
      {"free text keeps 20 of 25", 2, " ", "ABCDEFGHIJKLMNOPQRSTUVWXY\r", "ABCDEFGHIJKLMNOPQRST",
       true},
      {"free text Enter alone keeps the value", 5, "old", "\r", "old", true},
      {"free text Esc keeps the value", 6, "old", "new\x1b", "old", true},
      {"free text typed escape marker", 7, "old", "^ESC^\r", "old", true},
      {"free text one blank", 10, "/tmp", " \r", " ", true},
      {"free text ignores extended keys", 3, " ", "a\0Hb\r"sv, "ab", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one editor, so the flag left by the case before would hide an editor that
    // fails to set it.
    editor.Modified = false;
    Highlight(c.setting, c.before);
    Script(display, c.keys);
    EditSetting();
    // An editor that stops too early leaves keys behind; one that wants more than the script holds
    // throws ScriptExhausted.
    EXPECT_EQ(display.KeysLeft(), 0u);
    EXPECT_EQ(editor.SettingValues[c.setting].view(), c.after);
    EXPECT_EQ(editor.LineValues[c.setting + 5].view(), c.after) << "lines rebuilt";
    EXPECT_EQ(editor.Modified, c.modified);
    EXPECT_EQ(editor.CurrentSetting, c.setting);
    EXPECT_EQ(popups.PopupLevel, 0);
    EXPECT_EQ(console.text_attribute, 0x07);
    EXPECT_EQ(CursorRow(), 6) << "the list is drawn again";
    // Yellow on cyan is the bar itself; the entry field's white on cyan would read 3F.
    EXPECT_EQ(Attributes(kBarRow, 2, 3), "3E3E");
    // Control characters such as Tab are checked only as stored values. Where char is signed, the
    // byte 0xC8 is negative and skips the screen check too. No case expects an empty value, so the
    // first character exists.
    if (c.after[0] >= ' ') {
      EXPECT_EQ(BarValue(), RightAligned(c.after));
    }
  }
}

TEST_F(FieldEditingTest, HalvesOfTheInitialisationStringAreEditedApart) {
  // No BuildLines is needed here, because Highlight runs it for the whole list.
  editor.SettingValues[2] = "first";
  Highlight(3, "second");
  display.Type("other\r");
  EditSetting();
  EXPECT_EQ(editor.SettingValues[2].view(), "first");
  EXPECT_EQ(editor.SettingValues[3].view(), "other");
  Highlight(2, "first");
  display.Type("new\r");
  EditSetting();
  EXPECT_EQ(editor.SettingValues[2].view(), "new");
  EXPECT_EQ(editor.SettingValues[3].view(), "other");
}

// The connection-type question stands over the list, which shows its value
// and bar again while the question waits with the cursor hidden.
TEST_F(FieldEditingTest, ConnectionQuestionOverTheRedrawnList) {
  Highlight(1, "Direct");
  // With no keys scripted, the first read throws while the pop-up is still open, which leaves the
  // waiting screen to be examined.
  EXPECT_THROW(EditSetting(), ScriptExhausted);
  const std::string prompt = "Press [D]irect, [H]ost, [A]lone, or [C]aller. ";
  EXPECT_EQ(Row(23, 18, 17 + static_cast<int>(prompt.size())), prompt);
  EXPECT_EQ(Row(22, 17, 17), "\xD5");
  EXPECT_EQ(Row(24, 65, 65), "\xBE");
  EXPECT_EQ(Attributes(22, 17, 18), "7474") << "red frame on light grey";
  EXPECT_EQ(Attributes(23, 18, 25), "7070707070707E71") << "\"Press [D\" in black, yellow, blue";
  // EditSetting has already blanked the entry field, so the word can be here only because the list
  // was drawn again.
  EXPECT_EQ(BarValue(), RightAligned("Direct"));
  EXPECT_EQ(Attributes(kBarRow, 2, 79).substr(0, 4), "3E3E");
  EXPECT_FALSE(display.presented_cursor.visible);
}

TEST_F(FieldEditingTest, OtherChoiceQuestionsLeaveTheWipedEntryField) {
  struct Case {
    int setting, left;
    std::string_view question, attributes_of_first_eight;
  };
  const Case cases[] = {
      {8, 23, "Communications Port [1] or [2]? ", "7070707070707070"},
      {9, 21, "Baud Rate: [3]00, [1]200, or [2]400? ", "7070707070707070"},
      {15, 22, "Do You Want Sound To Be On? [Y/N]: ", "7070707070707070"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.question);
    // The value only has to be visible, so that its absence afterwards proves the wipe.
    Highlight(c.setting, "2");
    EXPECT_THROW(EditSetting(), ScriptExhausted);
    // The port question has 32 characters from column 23, so it ends at 23 + 32 - 1 = 54, inside
    // the pop-up's right edge of 57.
    const int right = c.left + static_cast<int>(c.question.size()) - 1;
    EXPECT_EQ(Row(23, c.left, right), c.question);
    EXPECT_EQ(Attributes(23, c.left, c.left + 7), c.attributes_of_first_eight);
    // The entry field covers window columns 46 to 66, and the window begins at screen column 2, so
    // each column is one higher on screen.
    EXPECT_EQ(Row(kBarRow, 47, 67), std::string(21, ' ')) << "the value is wiped";
    EXPECT_EQ(Attributes(kBarRow, 47, 48), "3F3F") << "white on cyan entry field";
    // Only the connection question hides the cursor. The exception skipped the editor's own
    // ClosePopup, so the loop below closes the pop-up before the next case.
    EXPECT_TRUE(display.presented_cursor.visible);
    while (popups.PopupLevel > 0) ClosePopup();
  }
}

TEST_F(FieldEditingTest, SoundQuestionHasNoKeyColours) {
  Highlight(15, "No");
  EXPECT_THROW(EditSetting(), ScriptExhausted);
  const std::string question = "Do You Want Sound To Be On? [Y/N]: ";
  // WriteKeyPrompt would colour the brackets and the N, a capital followed by a bracket; black on
  // light grey throughout shows that plain WriteText was used.
  EXPECT_EQ(Attributes(23, 22, 21 + static_cast<int>(question.size())), [&] {
    std::string a;
    for (std::size_t i = 0; i < question.size(); ++i) a += "70";
    return a;
  }());
}

TEST_F(FieldEditingTest, CharacterQuestionPopUp) {
  Highlight(11, " ");
  EXPECT_THROW(EditSetting(), ScriptExhausted);
  // The text takes 24 of the 31 columns, which leaves 7 blanks.
  EXPECT_EQ(Row(23, 25, 55), "    Enter a character..." + std::string(7, ' '));
  EXPECT_EQ(Row(22, 24, 24), "\xC9");
  EXPECT_EQ(Row(24, 56, 56), "\xBC");
}

// Typed text appears white on cyan in the bar from window column 46 on.
TEST_F(FieldEditingTest, FreeTextIsTypedIntoTheBar) {
  Highlight(4, "ATDT");
  // No Enter follows, so the line is still being typed when the keys run out. The last letter
  // differs from the stored "ATDT", which tells typed text from the old value.
  display.Type("ATDP");
  EXPECT_THROW(EditSetting(), ScriptExhausted);
  EXPECT_EQ(Row(kBarRow, 47, 67), "ATDP" + std::string(17, ' '));
  EXPECT_EQ(Attributes(kBarRow, 47, 50), "3F3F3F3F");
  EXPECT_EQ(popups.PopupLevel, 0);
}

}  // namespace
