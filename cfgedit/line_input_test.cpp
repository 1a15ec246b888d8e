// ReadLine: limits, echo, Backspace, Enter, Esc and the keys it ignores.
#include <string>

#include "editor_test_support.h"

namespace {

using namespace std::literals;

// Drives ReadLine with scripted keys and pastes, then compares the returned text, the echoed cells
// and the cursor, which together show whether a key was kept, dropped or erased. SetUp opens a
// cleared window narrower than the longest line ReadLine takes, so a long entry wraps. Two tests
// move away from that start: one widens the window to the whole screen, the other begins on the
// bottom row.
class LineInputTest : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    SetWindow(11, 5, 60, 8);  // 50 columns, 4 rows
    SetTextColour(15);
    SetBackground(3);
    ClearWindow();
  }
  // Window row 1 is screen row 5, hence the 4; this holds only for the window SetUp opens.
  std::string WindowRow(int row) const { return Row(4 + row, 11, 60); }
  static std::string Padded(std::string_view text) {
    // The text may have at most 50 characters: the subtraction is unsigned and would wrap round at
    // 51.
    return std::string(text) + std::string(50 - text.size(), ' ');
  }
};

TEST_F(LineInputTest, Cases) {
  struct Case {
    std::string_view name;
    int maximum;
    std::string_view keys;
    std::string_view result;
    std::string_view echo;          // the first row afterwards
    int cursor_column, cursor_row;  // window coordinates afterwards
  };
  // Enter puts the cursor in column 1 of the next row, while Esc leaves it behind the echo. The
  // last case is cut to 80 characters, blank to 'o': 50 fill row 1, 30 go to row 2, and Enter ends
  // on row 3. The sv suffix keeps the NULs of the extended keys, where a plain literal would end
  // at the first.
  const Case cases[] = {
      {"plain text", 20, "Hello, World!\r", "Hello, World!", "Hello, World!", 1, 2},
      {"maximum 0 means 1", 0, "abc\r", "a", "a", 1, 2},
      {"negative maximum means 1", -5, "abc\r", "a", "a", 1, 2},
      {"at the maximum nothing more is kept or echoed", 3, "abcdef\r", "abc", "abc", 1, 2},
      {"Backspace at the maximum makes room", 3, "abcd\bxy\r", "abx", "abx", 1, 2},
      {"Backspace with nothing collected", 10, "\b\bq\r", "q", "q", 1, 2},
      {"Backspace blanks the cell", 10, "ab\b\r", "a", "a", 1, 2},
      {"Enter at once", 10, "\r", "", "", 1, 2},
      {"Esc at once", 10, "\x1b", kEscapeMarker, "", 1, 1},
      {"Esc keeps the echo", 10, "ab\x1b", kEscapeMarker, "ab", 3, 1},
      {"typed escape marker", 10, "^ESC^\r", kEscapeMarker, "^ESC^", 1, 2},
      {"extended keys count for nothing", 10, "a\0H\0;\0Pb\r"sv, "ab", "ab", 1, 2},
      {"Tab, control characters, 127 and high bytes", 10, "a\t\x01\x7f\xc8\xffz\r", "az", "az", 1,
       2},
      {"every printable character", 95,
       " !\"#$%&'()*+,-./"
       "0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~\r",
       " !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmno",
       " !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQ", 1, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearWindow();
    Script(display, c.keys);
    EXPECT_EQ(ReadLine(c.maximum).view(), c.result);
    // Characters beyond the maximum must still be taken, or they would reach the next case.
    EXPECT_EQ(display.KeysLeft(), 0u);
    EXPECT_EQ(WindowRow(1), Padded(c.echo));
    EXPECT_EQ(CursorColumn(), c.cursor_column);
    EXPECT_EQ(CursorRow(), c.cursor_row);
  }
  EXPECT_EQ(display.rings, 0) << "ReadLine never sounds";
}

TEST_F(LineInputTest, AcceptsAtMostEightyCharacters) {
  SetWindow(1, 1, 80, 25);
  ClearWindow();
  display.Type(std::string(85, 'x') + "\r");
  EXPECT_EQ(ReadLine(200).view(), std::string(80, 'x'));
  EXPECT_EQ(Row(1), std::string(80, 'x'));
  EXPECT_EQ(Row(2), std::string(80, ' ')) << "the five extra characters are not echoed";
}

// What a paste brings is typed into the entry as if typed, up to its
// maximum; the Enter that ends the entry is the user's.
TEST_F(LineInputTest, APasteIsTypedIntoTheEntry) {
  // With a maximum of 4, "abcd" is full, Backspace leaves "abc", and of "ef" only the 'e' fits.
  display.Type("a").Paste("bcd").Key(kKeyBackspace).Paste("ef").Type("\r");
  EXPECT_EQ(ReadLine(4).view(), "abce");
  EXPECT_EQ(WindowRow(1), Padded("abce"));
  EXPECT_EQ(display.KeysLeft(), 0u);
}

TEST_F(LineInputTest, EchoUsesTheCurrentColours) {
  display.Type("ok\r");
  ReadLine(5);
  // Two hex digits a cell, background first: 3 and 15 give 3F.
  EXPECT_EQ(Attributes(5, 11, 12), "3F3F");
}

TEST_F(LineInputTest, EnterOnTheLastRowScrollsTheWindow) {
  // Enter below row 4 has no row to go to, so the text moves up to row 3.
  MoveCursor(1, 4);
  display.Type("last\r");
  EXPECT_EQ(ReadLine(10).view(), "last");
  EXPECT_EQ(WindowRow(3), Padded("last"));
  EXPECT_EQ(WindowRow(4), Padded(""));
  EXPECT_EQ(CursorRow(), 4);
}

}  // namespace
