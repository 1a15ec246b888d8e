// Tests of the harness's reading of `capture-pane -e` output.
#include "tmux_session.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Feeds captured terminal text, escape sequences included, to ParseCapturedCells and compares the
// cells that come back. A table pairs each captured string with the few cells worth checking, and
// one test walks it; a second test looks only at the shape of the result. No tmux server is
// started, since the input is literal text.
struct Expected {
  int row, column;  // 1-based
  std::string text;
  int foreground, background;
  bool bold, reverse, line_drawing;
};

struct Case {
  const char* name;
  std::string captured;
  std::vector<Expected> cells;
};

// In the colour case 31 gives foreground 1 and 44 background 4, 93 is a bright colour (93 - 90 + 8
// = 11), and 39 and 49 go back to -1. The last literal is split after \x0f because the b would
// otherwise be read as another hexadecimal digit.
const Case kCases[] = {
    {"plain text",
     "ab\ncd\n",
     {{1, 1, "a", -1, -1, false, false, false}, {2, 2, "d", -1, -1, false, false, false}}},
    {"8 and 16 colours",
     "\x1b[31m\x1b[44mx\x1b[93my\x1b[39m\x1b[49mz\n",
     {{1, 1, "x", 1, 4, false, false, false},
      {1, 2, "y", 11, 4, false, false, false},
      {1, 3, "z", -1, -1, false, false, false}}},
    {"256 colours", "\x1b[38;5;200;48;5;17mq\n", {{1, 1, "q", 200, 17, false, false, false}}},
    {"bold, reverse and reset",
     "\x1b[1;7ma\x1b[0mb\n",
     {{1, 1, "a", -1, -1, true, true, false}, {1, 2, "b", -1, -1, false, false, false}}},
    {"styles carry over line ends", "\x1b[32ma\nb\n", {{2, 1, "b", 2, -1, false, false, false}}},
    {"UTF-8 glyphs are one cell each",
     "\u2554\u2550x\n",
     {{1, 1, "\u2554", -1, -1, false, false, false}, {1, 3, "x", -1, -1, false, false, false}}},
    {"the line-drawing set",
     "a\x0elq\x0f"
     "b\n",
     {{1, 2, "l", -1, -1, false, false, true},
      {1, 3, "q", -1, -1, false, false, true},
      {1, 4, "b", -1, -1, false, false, false}}},
};

TEST(TmuxSessionTest, ParsesCapturedCells) {
  for (const Case& c : kCases) {
    const auto rows = ParseCapturedCells(c.captured);
    for (const Expected& e : c.cells) {
      // ASSERT, not EXPECT: the row is indexed next, so a short result has to end the test here.
      ASSERT_LE(e.row, static_cast<int>(rows.size())) << c.name;
      const auto& row = rows[static_cast<std::size_t>(e.row - 1)];
      ASSERT_LE(e.column, static_cast<int>(row.size())) << c.name;
      const TmuxSession::Cell& cell = row[static_cast<std::size_t>(e.column - 1)];
      EXPECT_EQ(cell.text, e.text) << c.name;
      EXPECT_EQ(cell.foreground, e.foreground) << c.name;
      EXPECT_EQ(cell.background, e.background) << c.name;
      EXPECT_EQ(cell.bold, e.bold) << c.name;
      EXPECT_EQ(cell.reverse, e.reverse) << c.name;
      EXPECT_EQ(cell.line_drawing, e.line_drawing) << c.name;
    }
  }
}

// A newline ends a row, so the last two give "de" and one empty row, and the colour sequence takes
// no cell.
TEST(TmuxSessionTest, RowsAndWidths) {
  const auto rows = ParseCapturedCells("abc\n\x1b[31mde\n\n");
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].size(), 3u);
  EXPECT_EQ(rows[1].size(), 2u);
  EXPECT_EQ(rows[2].size(), 0u);
}

}  // namespace
