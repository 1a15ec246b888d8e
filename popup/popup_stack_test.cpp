// The pop-up stack: clamping, frames, nesting and giving the screen back.
#include <gtest/gtest.h>

#include "console.h"
#include "headless_display.h"
#include "popup.h"
#include "program_state.h"
#include "screen_rows.h"

namespace {

// Checks the pop-up stack against a headless console by reading back cells, attributes, the window
// and the cursor. Each test starts at level 0 over a screen filled with a letter pattern, so
// leftovers of a pop-up differ from what was there before. Tests of closing take a copy of the
// screen buffer before an open and compare it after the matching close.
class PopupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StartHeadlessConsole(display);
    InitPopups();
    for (int row = 1; row <= kScreenRows; ++row) {
      // The letter changes with each step right or down, so an image put back one column or one
      // row off would not match. Cell (1, 1) holds 'c', as (1 + 1) % 26 is 2.
      for (int x = 1; x <= kScreenColumns; ++x) SetCell(x, row, 'a' + (x + row) % 26, 0x07);
    }
  }
  HeadlessDisplay display;
};

TEST_F(PopupTest, FramesOneCellOutsideTheWindowInEachStyle) {
  struct Case {
    int style;
    std::string top, middle, bottom;
  } cases[] = {
      {1, "\xDA\xC4\xC4\xC4\xBF", "\xB3   \xB3", "\xC0\xC4\xC4\xC4\xD9"},
      {2, "\xC9\xCD\xCD\xCD\xBB", "\xBA   \xBA", "\xC8\xCD\xCD\xCD\xBC"},
      {3, "\xD5\xCD\xCD\xCD\xB8", "\xB3   \xB3", "\xD4\xCD\xCD\xCD\xBE"},
      {4, "\xD6\xC4\xC4\xC4\xB7", "\xBA   \xBA", "\xD3\xC4\xC4\xC4\xBD"},
  };
  for (const Case& c : cases) {
    // The window spans columns 10 to 12 and rows 5 to 6, so the frame is read at columns 9 to 13
    // and rows 4 to 7.
    OpenPopup(10, 5, 12, 6, kBlack, kRed, c.style, kYellow);
    EXPECT_EQ(Row(4, 9, 13), c.top) << "style " << c.style;
    EXPECT_EQ(Row(5, 9, 13), c.middle);
    EXPECT_EQ(Row(6, 9, 13), c.middle);
    EXPECT_EQ(Row(7, 9, 13), c.bottom);
    // The high digit is the background and the low one the text colour: 4 is red, E is yellow.
    EXPECT_EQ(Attributes(4, 9, 13), "4E4E4E4E4E") << "frame colour on the pop-up's background";
    EXPECT_EQ(Attributes(5, 10, 12), "404040") << "window cleared in the pop-up's colours";
    // Without this close the fourth style would be refused, as only three levels can be open.
    ClosePopup();
  }
}

TEST_F(PopupTest, OpenLeavesTheWindowClearedWithTheCursorHome) {
  OpenPopup(20, 12, 60, 16, kMagenta, kLightGrey, 2, kWhite);
  EXPECT_EQ(console.WindowLeft, 20);
  EXPECT_EQ(console.WindowTop, 12);
  EXPECT_EQ(console.WindowRight, 60);
  EXPECT_EQ(console.WindowBottom, 16);
  // Cursor positions count from the window's corner, so home is (1, 1) although the window starts
  // at column 20, row 12.
  EXPECT_EQ(CursorColumn(), 1);
  EXPECT_EQ(CursorRow(), 1);
  EXPECT_EQ(console.text_attribute, 0x75);
  EXPECT_EQ(popups.PopupTextColour, kMagenta);
  EXPECT_EQ(popups.PopupBackground, kLightGrey);
  EXPECT_EQ(popups.PopupLevel, 1);
}

TEST_F(PopupTest, WholeScreenRequestIsClampedSoTheFrameStaysOnScreen) {
  OpenPopup(1, 1, 80, 25, kWhite, kBlue, 1, kRed);
  const PopupLevelRecord& r = popups.records[1];
  // Each edge moves in by one cell, which leaves columns 1 and 80 and rows 1 and 25 for the frame.
  EXPECT_EQ((std::vector<int>{r.left, r.top, r.right, r.bottom}), (std::vector<int>{2, 2, 79, 24}));
  EXPECT_EQ(CellCharacter(1, 1), 0xDA);
  EXPECT_EQ(CellCharacter(80, 25), 0xD9);
  EXPECT_EQ(CellCharacter(1, 13), 0xB3);
}

TEST_F(PopupTest, AWindowBelowOrRightOfTheScreenDrawsOnlyWhatIsOnIt) {
  // Clamping leaves such a window empty (top past bottom, left past right);
  // its frame would stand off the screen.
  struct Case {
    // In the first case bottom is clamped from 28 to 24 while top stays 27; in the third, right
    // becomes 79 while left stays 85. The last case is empty both ways.
    int left, top, right, bottom;
  } cases[] = {{2, 27, 3, 28}, {2, 40, 60, 50}, {85, 3, 90, 4}, {120, 30, 130, 40}};
  const ScreenImage before = console.ScreenBuffer;
  for (const Case& c : cases) {
    OpenPopup(c.left, c.top, c.right, c.bottom, kWhite, kBlue, 2, kYellow);
    // The window expected is the whole screen, not the empty rectangle that was asked for.
    EXPECT_EQ(console.WindowLeft, 1) << c.left << "," << c.top;
    EXPECT_EQ(console.WindowTop, 1) << c.left << "," << c.top;
    EXPECT_EQ(console.WindowRight, kScreenColumns) << c.left << "," << c.top;
    EXPECT_EQ(console.WindowBottom, kScreenRows) << c.left << "," << c.top;
    EXPECT_EQ(console.display, &display);
    // The open took a level even though its window was empty, so it needs its own close.
    ClosePopup();
    EXPECT_EQ(console.ScreenBuffer, before);
  }
}

TEST_F(PopupTest, OneRowPopupHasItsFrameRowsRightAboveAndBelow) {
  // With top equal to bottom the side lines are one cell high, and the corners fall on rows 22 and
  // 24.
  OpenPopup(25, 23, 54, 23, kBlack, kLightGrey, 3, kRed);
  EXPECT_EQ(CellCharacter(24, 22), 0xD5);
  EXPECT_EQ(CellCharacter(55, 24), 0xBE);
  EXPECT_EQ(CellCharacter(30, 23), ' ');
}

TEST_F(PopupTest, CloseGivesTheScreenBackAndNestedLevelsTheirWindowAndColours) {
  ScreenImage before = console.ScreenBuffer;
  OpenPopup(2, 2, 26, 6, kLightGrey, kBlue, 1, kRed);
  WriteText("menu");
  // Taken after the text is written, so closing the second pop-up must bring back the first one's
  // contents as well as its frame.
  ScreenImage with_menu = console.ScreenBuffer;
  OpenPopup(23, 6, 74, 15, kWhite, kBlue, 2, kYellow);
  WriteText("page");
  ClosePopup();
  EXPECT_EQ(console.ScreenBuffer, with_menu);
  EXPECT_EQ(console.WindowLeft, 2);
  EXPECT_EQ(console.WindowBottom, 6);
  // Light grey on blue, the first pop-up's colours, taken from its record.
  EXPECT_EQ(console.text_attribute, 0x17);
  EXPECT_EQ(popups.PopupTextColour, kLightGrey);
  // The cursor goes home in the uncovered window; it does not return to the end of "menu".
  EXPECT_EQ(CursorColumn(), 1);
  EXPECT_EQ(CursorRow(), 1);
  ClosePopup();
  EXPECT_EQ(console.ScreenBuffer, before);
  EXPECT_EQ(popups.PopupLevel, 0);
}

TEST_F(PopupTest, AfterTheLastCloseTheWindowIsWholeAndTheColoursStay) {
  OpenPopup(25, 9, 55, 10, kRed, kCyan, 3, kWhite);
  ClosePopup();
  EXPECT_EQ(console.WindowLeft, 1);
  EXPECT_EQ(console.WindowTop, 1);
  EXPECT_EQ(console.WindowRight, 80);
  EXPECT_EQ(console.WindowBottom, 25);
  // Red on cyan, still the closed pop-up's colours, because the last close resets only the window
  // and the cursor.
  EXPECT_EQ(console.text_attribute, 0x34);
  EXPECT_EQ(popups.PopupTextColour, kRed);
}

TEST_F(PopupTest, FourthOpenChangesNothingAndNextCloseClosesTheThird) {
  OpenPopup(5, 5, 10, 6, kWhite, kBlue, 1, kRed);
  OpenPopup(7, 7, 12, 8, kWhite, kGreen, 1, kRed);
  ScreenImage before_third = console.ScreenBuffer;
  OpenPopup(9, 9, 14, 10, kWhite, kRed, 1, kRed);
  ScreenImage with_three = console.ScreenBuffer;
  int left = console.WindowLeft;
  // Position, colours and style all differ from the third pop-up's, so any effect of the refused
  // open would show.
  OpenPopup(30, 15, 40, 20, kBlack, kCyan, 2, kYellow);
  EXPECT_EQ(popups.PopupLevel, 3);
  EXPECT_EQ(console.ScreenBuffer, with_three);
  EXPECT_EQ(console.WindowLeft, left);
  // The refused open took no level, so this close removes the third pop-up.
  ClosePopup();
  EXPECT_EQ(popups.PopupLevel, 2);
  EXPECT_EQ(console.ScreenBuffer, before_third);
}

TEST_F(PopupTest, CloseWithNothingOpenChangesNothing) {
  // A window smaller than the screen shows that the close returns early: going on to the
  // last-level branch would set the left edge to 1.
  SetWindow(3, 3, 9, 9);
  ScreenImage before = console.ScreenBuffer;
  ClosePopup();
  EXPECT_EQ(console.ScreenBuffer, before);
  EXPECT_EQ(console.WindowLeft, 3);
}

TEST_F(PopupTest, StyleZeroDrawsNoFrameButSavesAndClears) {
  ScreenImage before = console.ScreenBuffer;
  OpenPopup(10, 10, 12, 10, kWhite, kGreen, 0, kRed);
  // Row 9 is where the top of a frame would stand, and it must still hold the pattern.
  EXPECT_EQ(Row(9, 9, 13), ScreenRowText(before, 9, 9, 13));
  EXPECT_EQ(Row(10, 10, 12), "   ");
  EXPECT_EQ(Attributes(10, 10, 12), "2F2F2F");
  ClosePopup();
  EXPECT_EQ(console.ScreenBuffer, before);
}

}  // namespace
