// Host names as the screen shows them, and the room left in a row.
#include <string>

#include "editor_test_support.h"

namespace {

// Runs ShownName over a table of names and widths, and ColumnsLeftInRow over cursor positions set
// through the console. Widths count screen glyphs, so a two-byte UTF-8 letter takes one column.
TEST(ShownNameTest, GlyphsAndTheTailOfALongName) {
  struct Case {
    const char* name;
    std::string host_name;
    std::size_t columns;
    std::string shown;
  };
  const Case cases[] = {
      {"fits", "/srv/doodlix", 12, "/srv/doodlix"},
      {"one too long", "/srv/doodlix", 11, ".../doodlix"},
      {"UTF-8 counts its characters", "/caf\xC3\xA9", 5, "/caf\x82"},
      {"UTF-8 in the tail", "/srv/caf\xC3\xA9", 7, "...caf\x82"},
      {"no glyph", "/\xE2\x82\xAC", 2, "/?"},
      {"a control character", "a\nb", 3, "a?b"},
      {"room for the mark only", "/srv/doodlix", 3, "lix"},
      {"no room", "/srv", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ShownName(c.host_name, c.columns), c.shown);
  }
}

class ColumnsLeftTest : public EditorTest {};

TEST_F(ColumnsLeftTest, TheLastColumnIsKeptFree) {
  struct Case {
    int column;  // of the cursor in a window of 41 columns
    std::size_t left;
  };
  const Case cases[] = {{1, 40}, {17, 24}, {40, 1}, {41, 0}};
  // Columns 20 to 60 inclusive make 41. Cursor column 17 is screen column 36, and 60 - 36 leaves
  // 24; in the last column nothing is left.
  SetWindow(20, 12, 60, 16);
  for (const Case& c : cases) {
    MoveCursor(c.column, 1);
    EXPECT_EQ(ColumnsLeftInRow(), c.left) << "column " << c.column;
  }
}

}  // namespace
