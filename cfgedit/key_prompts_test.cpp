// Key prompts, single-key reads and the I/O error pop-up.
#include "editor_test_support.h"

namespace {

class KeyPromptsTest : public EditorTest {
 protected:
  // WriteKeyPrompt takes its plain colours from the open pop-up, so each test starts with one. Its
  // single text row is screen row 10, from column 5 to 70.
  void SetUp() override {
    EditorTest::SetUp();
    OpenPopup(5, 10, 70, 10, 0, 7, 3, 4);  // black on light grey, like the questions
  }
};

// One character of attribute per written character, as hex digit pairs.
std::string Colouring(std::string_view kinds, int text, int bracket, int key, int background) {
  // With text 0, bracket 14, key 1 and background 7, "bkb" becomes "7E717E". Any kind other than b
  // and k counts as plain text.
  std::string out;
  char hex[3];
  for (char kind : kinds) {
    const int foreground = kind == 'b' ? bracket : kind == 'k' ? key : text;
    std::snprintf(hex, sizeof hex, "%02X", Attribute(foreground, background));
    out += hex;
  }
  return out;
}

TEST_F(KeyPromptsTest, BracketsAndKeyLettersHaveTheirColours) {
  struct Case {
    std::string_view prompt;
    int bracket, key;
    std::string_view kinds;  // b bracket, k key letter, . plain
  };
  // A key letter is a capital right before a closing bracket, whether or not one opens ahead of
  // it. So B in "a]B]" is coloured, while E in "[Ex]" and the digits in "[1]" stay plain. The
  // closing X has no character after it to test.
  const Case cases[] = {
      {"[E],[C], or [Q]uit help.", 14, 15, "bkb.bkb.....bkb........."},
      {"Clear [L]ine or [A]ll lines?", 14, 1, "......bkb.......bkb........."},
      {"Press [D]irect, [H]ost, [A]lone, or [C]aller. ", 14, 1,
       "......bkb.......bkb.....bkb.........bkb......."},
      {"Communications Port [1] or [2]? ", 14, 1, "....................b.b....b.b.."},
      {"Baud Rate: [3]00, [1]200, or [2]400? ", 14, 1, "...........b.b....b.b........b.b....."},
      {"a]B]cD[Ex]", 2, 3, ".bkb..b..b"},
      {"end with capital X", 14, 1, ".................."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.prompt);
    // Blanks the prompt before and brings the cursor home, so each prompt starts at column 5 of
    // the screen.
    ClearWindow();
    WriteKeyPrompt(c.prompt, c.bracket, c.key);
    const int last = 5 + static_cast<int>(c.prompt.size()) - 1;
    EXPECT_EQ(Row(10, 5, last), c.prompt);
    EXPECT_EQ(Attributes(10, 5, last), Colouring(c.kinds, 0, c.bracket, c.key, 7));
    EXPECT_EQ(CursorColumn(), static_cast<int>(c.prompt.size()) + 1) << "no line end";
    EXPECT_EQ(console.text_attribute, Attribute(0, 7)) << "back to the pop-up's colours";
  }
}

TEST_F(KeyPromptsTest, PromptIsCutAtEightyCharacters) {
  // The pop-up is only 66 columns wide; at full width the 80 letters fill row 1 exactly, and an
  // uncut "[Z]" would show on row 2.
  SetWindow(1, 1, 80, 25);
  ClearWindow();
  WriteKeyPrompt(std::string(80, 'a') + "[Z]", 14, 1);
  EXPECT_EQ(Row(1), std::string(80, 'a'));
  EXPECT_EQ(Row(2), std::string(80, ' '));
}

TEST_F(KeyPromptsTest, EmptyPromptWritesNothing) {
  // Differs from the pop-up's text colour 0, so finding 3 afterwards shows that the empty prompt
  // returned before any colour was set.
  SetTextColour(3);
  WriteKeyPrompt("", 14, 1);
  EXPECT_EQ(CursorColumn(), 1);
  EXPECT_EQ(console.text_attribute, Attribute(3, 7));
}

// Each read takes one character: an extended key's scan code stays behind.
TEST_F(KeyPromptsTest, SingleReadsLeaveTheScanCode) {
  display.Press(scan::kUp).Key('q');
  // A start value that neither read can give, so the 0 below must come from the read.
  std::uint8_t key = 99;
  ReadKeyInto(key);
  EXPECT_EQ(key, 0);
  ReadKeyInto(key);
  EXPECT_EQ(key, scan::kUp);
  WaitForKey();
  EXPECT_EQ(display.KeysLeft(), 0u);
  display.Press(scan::kF1);
  // Takes only the leading 0, so the scan code is what the next read gets.
  WaitForKey();
  EXPECT_EQ(ReadKeyCode(), scan::kF1);
}

TEST_F(KeyPromptsTest, IoErrorPopUpShowsTheMessageAndWaits) {
  // Removes the pop-up from SetUp, so that the level can be checked for 0 at the end.
  ClosePopup();
  TakeScreen();
  SetWindow(1, 1, 80, 25);
  SetTextColour(7);
  SetBackground(0);
  ClearWindow();
  const ScreenImage before = console.ScreenBuffer;
  io_errors.IoErrorMessage = "File not found.";
  display.Key('x');
  ScreenImage shown{};
  // The key read happens with the pop-up on the screen: look at what was
  // presented when the program waited.
  ShowIoError();
  shown = display.presented;
  // The window is 31 columns wide: 15 for the message and 16 blanks.
  EXPECT_EQ(ScreenRowText(shown, 9, 25, 55), "File not found." + std::string(16, ' '));
  EXPECT_EQ(ScreenRowText(shown, 10, 25, 55), "Press Any Key to Continue...   ");
  EXPECT_EQ(ScreenRowAttributes(shown, 9, 25, 26), "3434");
  EXPECT_EQ(ScreenRowText(shown, 8, 24, 56), "\xD5" + std::string(31, '\xCD') + "\xB8");
  EXPECT_EQ(ScreenRowText(shown, 11, 24, 24), "\xD4");
  EXPECT_EQ(ScreenRowAttributes(shown, 8, 24, 24), "3F");
  EXPECT_EQ(display.KeysLeft(), 0u);
  EXPECT_EQ(console.ScreenBuffer, before) << "the screen under the pop-up is back";
  EXPECT_EQ(popups.PopupLevel, 0);
}

}  // namespace
