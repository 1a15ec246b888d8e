// The console's PC semantics on the headless display.
#include "console.h"

#include <gtest/gtest.h>

#include <ostream>

#include "headless_display.h"
#include "program_state.h"
#include "program_stop.h"
#include "screen_rows.h"

namespace {

// Drives the console operations against a scripted display and checks the cell buffer, the cursor
// and what reached the display. Each test starts the console anew, queues input on the display if
// it will read any, calls the operations, then compares the global console state or the display's
// records. Writing rules run as a table of cases, while keys, breaks, presenting and plain output
// have tests of their own. Input must be queued before a read, because a read on an empty script
// throws.
class ConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override { StartHeadlessConsole(display); }
  // GoogleTest builds a new fixture for each test, so the script and the counters begin empty
  // every time.
  HeadlessDisplay display;
};

TEST_F(ConsoleTest, StartsWithWholeScreenWindowAndTheAttributeUnderTheCursor) {
  EXPECT_EQ(console.WindowLeft, 1);
  EXPECT_EQ(console.WindowBottom, 25);
  EXPECT_EQ(console.text_attribute, 0x07);
  EXPECT_EQ(console.start_attribute, 0x07);
  EXPECT_EQ(CursorColumn(), 1);
  EXPECT_EQ(CursorRow(), 1);
}

struct WriteCase {
  const char* name;
  int x1, y1, x2, y2;  // window
  std::string text;
  // Expected window-relative cursor afterwards and rows of the window.
  int column, row;
  // Each string must be as wide as the window, blanks included, since whole window rows are
  // compared; rows left out of the list go unchecked.
  std::vector<std::string> rows;
};

// The case by its name, so that test names and reports stay short and stable
// (printed as bytes they would hold the case's addresses).
void PrintTo(const WriteCase& c, std::ostream* out) { *out << c.name; }

// Joins the fixture to the case table, so each case gets its own freshly started console.
class ConsoleWriteTest : public ConsoleTest, public ::testing::WithParamInterface<WriteCase> {};

TEST_P(ConsoleWriteTest, WritesInsideTheWindow) {
  const WriteCase& c = GetParam();
  SetWindow(c.x1, c.y1, c.x2, c.y2);
  ClearWindow();
  WriteText(c.text);
  EXPECT_EQ(CursorColumn(), c.column);
  EXPECT_EQ(CursorRow(), c.row);
  for (std::size_t i = 0; i < c.rows.size(); ++i) {
    EXPECT_EQ(Row(c.y1 + static_cast<int>(i), c.x1, c.x2), c.rows[i]) << "row " << i + 1;
  }
}

// In scroll_at_bottom the window is 3 by 2: "abc" fills row 1, "def" fills row 2, and the wrap
// after "f" scrolls at once, leaving "def" above a blank row that takes "gh", with the cursor in
// column 3. In backspace_stops_at_left the first two backspaces do nothing, and the three after
// "ab" stop at the left edge, so "X" replaces only the "a".
INSTANTIATE_TEST_SUITE_P(
    Cases, ConsoleWriteTest,
    ::testing::Values(
        WriteCase{"plain", 1, 1, 5, 2, "abc", 4, 1, {"abc  ", "     "}},
        WriteCase{"wrap_at_right_edge", 1, 1, 5, 2, "abcdefg", 3, 2, {"abcde", "fg   "}},
        WriteCase{"last_column_wraps_at_once", 1, 1, 5, 2, "abcde", 1, 2, {"abcde", "     "}},
        WriteCase{"scroll_at_bottom", 1, 1, 3, 2, "abcdefgh", 3, 2, {"def", "gh "}},
        WriteCase{"carriage_return", 3, 3, 8, 4, "abcd\rX", 2, 1, {"Xbcd  ", "      "}},
        WriteCase{"line_feed_keeps_column", 3, 3, 8, 4, "ab\ncd", 5, 2, {"ab    ", "  cd  "}},
        WriteCase{"line_feed_scrolls", 1, 1, 4, 2, "a\r\nb\r\nc", 2, 2, {"b   ", "c   "}},
        WriteCase{"backspace_steps_back", 1, 1, 5, 1, "abc\bX", 4, 1, {"abX  "}},
        WriteCase{"backspace_stops_at_left", 2, 1, 6, 1, "\b\bab\b\b\bX", 2, 1, {"Xb   "}},
        WriteCase{
            "other_controls_are_glyphs", 1, 1, 4, 1, "\x01\x1a\x1b", 4, 1, {"\x01\x1a\x1b "}}),
    [](const ::testing::TestParamInfo<WriteCase>& param_info) {
      // GoogleTest needs these names unique and made of letters, digits and underscores.
      return std::string(param_info.param.name);
    });

// One ring comes from the bell inside the text and one from Beep; neither fills a cell, so "a" and
// "b" stay adjacent.
TEST_F(ConsoleTest, BellRingsAndDoesNotMoveTheCursor) {
  WriteText("a\ab");
  Beep();
  EXPECT_EQ(display.rings, 2);
  EXPECT_EQ(Row(1, 1, 3), "ab ");
}

TEST_F(ConsoleTest, FieldWidthPadsOnTheLeft) {
  WriteText("ab", 5);
  // The L suffix is needed: a plain int converts equally well to the char and long overloads, and
  // the call would be ambiguous.
  WriteText(42L, 4);
  WriteText("toolong", 3);
  WriteText(7L, 0);
  EXPECT_EQ(Row(1, 1, 19), "   ab  42toolong7  ");
}

TEST_F(ConsoleTest, WriteLineEndsTheLine) {
  SetWindow(10, 5, 20, 6);
  WriteLine("hi");
  EXPECT_EQ(CursorColumn(), 1);
  EXPECT_EQ(CursorRow(), 2);
}

TEST_F(ConsoleTest, ScrollUsesTheCurrentColoursAndLeavesOutsideAlone) {
  SetCell(1, 1, 'Z', 0x07);
  SetWindow(2, 1, 4, 2);
  SetBackground(kBlue);
  WriteText("abcdefg");
  // "f" fills the window's last cell and scrolls, so "def" moves up to row 1 and "g" starts row 2.
  // Column 1 lies outside the window and keeps its "Z".
  EXPECT_EQ(Row(1, 1, 5), "Zdef ");
  // The blanks scrolled in take the current attribute: background 1 over the starting foreground 7
  // gives 0x17.
  EXPECT_EQ(CellAttribute(4, 2), 0x17);
  EXPECT_EQ(CellCharacter(1, 1), 'Z');
}

struct WindowCase {
  int x1, y1, x2, y2;
  bool accepted;
};

TEST_F(ConsoleTest, InvalidWindowsAreIgnored) {
  const WindowCase cases[] = {
      {1, 1, 80, 25, true},  {5, 5, 5, 5, true},    {0, 1, 10, 10, false}, {1, 0, 10, 10, false},
      {1, 1, 81, 10, false}, {1, 1, 10, 26, false}, {10, 1, 9, 10, false}, {1, 10, 10, 9, false},
  };
  for (const WindowCase& c : cases) {
    // Sets a known window before each case, so a refused one must leave the left edge and the
    // cursor at 3.
    SetWindow(3, 3, 30, 10);
    SetWindow(c.x1, c.y1, c.x2, c.y2);
    int expected_left = c.accepted ? c.x1 : 3;
    EXPECT_EQ(console.WindowLeft, expected_left)
        << c.x1 << "," << c.y1 << "," << c.x2 << "," << c.y2;
    EXPECT_EQ(console.cursor_x, expected_left);
  }
}

TEST_F(ConsoleTest, MoveCursorOutsideTheWindowIsIgnored) {
  SetWindow(10, 10, 19, 14);
  MoveCursor(3, 2);
  // The window is 10 by 5, so 11 and 6 are the first column and row past its edges.
  const std::pair<int, int> outside[] = {{0, 1}, {1, 0}, {11, 1}, {1, 6}, {-1, -1}};
  for (auto [x, y] : outside) {
    MoveCursor(x, y);
    EXPECT_EQ(CursorColumn(), 3);
    EXPECT_EQ(CursorRow(), 2);
  }
  MoveCursor(10, 5);
  EXPECT_EQ(console.cursor_x, 19);
  EXPECT_EQ(console.cursor_y, 14);
}

TEST_F(ConsoleTest, ColoursCombineIntoTheAttribute) {
  SetTextColour(kYellow);
  SetBackground(kCyan);
  EXPECT_EQ(console.text_attribute, 0x3E);
  SetTextColour(kRed);
  EXPECT_EQ(console.text_attribute, 0x34);
  SetBackground(9);  // backgrounds are 0-7: the bright bit is dropped
  EXPECT_EQ(console.text_attribute, 0x14);
}

TEST_F(ConsoleTest, ClearWindowFillsOnlyTheWindow) {
  SetTextColour(kWhite);
  SetBackground(kRed);
  SetWindow(2, 2, 3, 3);
  WriteText("xyz");
  ClearWindow();
  EXPECT_EQ(Row(2, 1, 4), "    ");
  EXPECT_EQ(CellAttribute(2, 2), 0x4F);
  EXPECT_EQ(CellAttribute(1, 2), 0x07);
  EXPECT_EQ(CursorColumn(), 1);
  EXPECT_EQ(CursorRow(), 1);
}

TEST_F(ConsoleTest, DirectAccessOffTheScreenIsIgnored) {
  // A full copy of the state, so a stray write anywhere in the buffer shows up below.
  const ConsoleState before = console;
  const std::pair<int, int> off_screen[] = {{0, 1}, {1, 0}, {81, 25}, {1, 26}, {80, 30}, {-5, 3}};
  for (auto [column, row] : off_screen) {
    SetCell(column, row, 'X', 0x4F);
    SetCellAttribute(column, row, 0x4F);
    EXPECT_EQ(CellCharacter(column, row), 0) << column << "," << row;
    EXPECT_EQ(CellAttribute(column, row), 0) << column << "," << row;
  }
  EXPECT_EQ(console.ScreenBuffer, before.ScreenBuffer);
  EXPECT_EQ(console.WindowLeft, before.WindowLeft);
  EXPECT_EQ(console.WindowTop, before.WindowTop);
  EXPECT_EQ(console.cursor_x, before.cursor_x);
}

TEST_F(ConsoleTest, ExtendedKeyGivesZeroThenItsScanCode) {
  display.Press(scan::kF2).Type("a");
  EXPECT_EQ(ReadKeyCode(), 0);
  EXPECT_EQ(ReadKeyCode(), scan::kF2);
  EXPECT_EQ(ReadKeyCode(), 'a');
  EXPECT_THROW(ReadKeyCode(), ScriptExhausted);
}

// A paste reaches only a read that takes it as typed (a line entry); every
// other read passes over its characters to the next key.
TEST_F(ConsoleTest, PastedCharactersReachOnlyAReadThatTypesThem) {
  // The first read skips "a" and "b" to reach "c". The F1 press then spans two reads: the typed
  // one gets the 0, and the next gets the held scan code without touching the script.
  display.Paste("ab").Type("c").Paste("d").Press(scan::kF1);
  EXPECT_EQ(ReadKeyCode(), 'c');
  EXPECT_EQ(ReadKeyCode(Pastes::kTyped), 'd');
  EXPECT_EQ(ReadKeyCode(Pastes::kTyped), 0);
  EXPECT_EQ(ReadKeyCode(), scan::kF1);
  display.Paste("e");
  EXPECT_THROW(ReadKeyCode(), ScriptExhausted) << "a paste alone is no key";
}

TEST_F(ConsoleTest, ScreenIsPresentedOnlyBeforeWaiting) {
  // Without owning the screen, UpdateScreen returns early and nothing would be presented.
  TakeScreen();
  display.Type("k");
  WriteText("hello");
  EXPECT_EQ(display.presents, 0);
  ReadKeyCode();
  EXPECT_EQ(display.presents, 1);
  EXPECT_EQ(ScreenRowText(display.presented, 1, 1, 5), "hello");
  EXPECT_EQ(display.presented_cursor, (CursorState{6, 1, true}));
  Pause(2000);
  EXPECT_EQ(display.presents, 2);
  EXPECT_EQ(display.pauses, std::vector<int>{2000});
}

TEST_F(ConsoleTest, CtrlBreakStopsWith255) {
  display.Break();
  try {
    ReadKeyCode();
    FAIL() << "Ctrl-Break did not stop";
  } catch (const ProgramStop& stop) {
    EXPECT_EQ(stop.exit_code, 255);
    EXPECT_EQ(stop.message, "^C");
  }
}

TEST_F(ConsoleTest, BreakRequestedStopsAtTheNextOperation) {
  BreakRequested = 1;
  EXPECT_THROW(WriteText("x"), ProgramStop);
  // The flag is a global outside ConsoleState and is cleared before the stop is thrown; left set,
  // it would stop the next operation too.
  EXPECT_EQ(BreakRequested, 0);
}

TEST_F(ConsoleTest, ABreakTheTerminalEchoedIsNotShownTwice) {
  BreakRequested = 1;
  BreakEchoed = 1;
  try {
    WriteText("x");
    FAIL() << "the break did not stop";
  } catch (const ProgramStop& stop) {
    EXPECT_EQ(stop.exit_code, 255);
    EXPECT_TRUE(stop.echoed_by_terminal);
  }
  EXPECT_EQ(BreakEchoed, 0);
  display.Break();
  try {
    ReadKeyCode();
    FAIL() << "Ctrl-Break did not stop";
  } catch (const ProgramStop& stop) {
    EXPECT_FALSE(stop.echoed_by_terminal) << "a Ctrl-C read as a key was not echoed";
  }
}

TEST_F(ConsoleTest, SetTextModeClearsInTheStartColours) {
  SetTextColour(kWhite);
  SetBackground(kBlue);
  SetWindow(5, 5, 10, 10);
  WriteText("abc");
  HideCursor();
  // The start attribute and the full window are restored before the clearing, so the old text at
  // column 5, row 5 is blanked in 0x07 as well.
  SetTextMode(3);
  EXPECT_EQ(console.text_attribute, 0x07);
  EXPECT_EQ(console.WindowLeft, 1);
  EXPECT_EQ(console.WindowRight, 80);
  EXPECT_EQ(Row(5, 5, 8), "    ");
  EXPECT_TRUE(console.cursor_visible);
}

TEST_F(ConsoleTest, OutputOffTheOwnedScreenReachesTheUserAsPlainText) {
  WriteLine("Updated Files:");
  TakeScreen();
  WriteText("hidden");
  GiveBackScreen();
  MoveCursor(1, 3);
  WriteText(std::string(82, 'x'));
  // "hidden" went only to the cells and MoveCursor sends nothing. The 82 characters start in
  // column 1, so the wrap after the 80th adds the line end before the last two.
  EXPECT_EQ(display.plain_output, "Updated Files:\r\n" + std::string(80, 'x') + "\r\nxx");
}

}  // namespace
