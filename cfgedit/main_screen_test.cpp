// The main screen, cell by cell, against a golden transcribed by hand.
#include <string_view>
#include <vector>

#include "editor_test_support.h"

namespace {

// The golden's text rows are UTF-8; the screen holds code page 437.
struct BoxGlyph {
  std::string_view utf8;
  char code_page;
};
// Covers each distinct character of the three boxes in main_screen.cpp; a new frame character
// needs an entry here before a golden can contain it.
constexpr BoxGlyph kBoxDrawing[] = {{"┌", '\xDA'}, {"─", '\xC4'}, {"┐", '\xBF'}, {"│", '\xB3'},
                                    {"└", '\xC0'}, {"┘", '\xD9'}, {"╓", '\xD6'}, {"╖", '\xB7'},
                                    {"║", '\xBA'}, {"╙", '\xD3'}, {"╜", '\xBD'}, {"╔", '\xC9'},
                                    {"═", '\xCD'}, {"╗", '\xBB'}, {"╚", '\xC8'}, {"╝", '\xBC'}};

// Every box-drawing glyph is three bytes of UTF-8; any other is a fault of
// the golden file.
char BoxCharacter(std::string_view glyph) {
  // An unmatched glyph records a non-fatal failure and yields '?', so the conversion goes on and
  // the row keeps one character for it.
  for (const BoxGlyph& box : kBoxDrawing) {
    if (box.utf8 == glyph) return box.code_page;
  }
  ADD_FAILURE() << "no box-drawing glyph: " << glyph;
  return '?';
}

// Makes one byte per screen cell, so that column n sits at index n - 1: the six bytes of "┌─"
// become two characters.
std::string ToCodePage(const std::string& utf8) {
  std::string out;
  for (std::size_t i = 0; i < utf8.size();) {
    // Without the cast, a signed char would make the lead byte of a glyph negative, and it would
    // pass as ASCII.
    if (static_cast<unsigned char>(utf8[i]) < 0x80) {
      out += utf8[i++];
      continue;
    }
    out += BoxCharacter(std::string_view(utf8).substr(i, 3));
    i += 3;
  }
  return out;
}

std::vector<std::string> ReadGolden(const std::string& name, bool text) {
  std::vector<std::string> rows = GoldenRows(name);
  if (text) {
    for (std::string& row : rows) row = ToCodePage(row);
  }
  return rows;
}

class MainScreenTest : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    golden_text = ReadGolden("main_screen_start.txt", true);
    golden_attributes = ReadGolden("main_screen_start.attr", false);
    // A fatal failure here keeps the test body from running, so the tests can index rows 0 to 24.
    ASSERT_EQ(golden_text.size(), 25u);
    ASSERT_EQ(golden_attributes.size(), 25u);
  }
  std::vector<std::string> golden_text, golden_attributes;
};

// The first frame of a run: the editor waits for its first command.
TEST_F(MainScreenTest, FirstFrameMatchesGoldenCellByCell) {
  EXPECT_THROW(EditorMain(), ScriptExhausted);
  for (int row = 1; row <= kScreenRows; ++row) {
    EXPECT_EQ(Row(row), golden_text[row - 1]) << "text of row " << row;
    EXPECT_EQ(Attributes(row), golden_attributes[row - 1]) << "attributes of row " << row;
  }
  EXPECT_EQ(display.screen_takes, 1);
  EXPECT_FALSE(console.cursor_visible) << "the loop waits with the cursor hidden";
  EXPECT_EQ(console.cursor_x, 2);
  EXPECT_EQ(console.cursor_y, 14);
}

// The image alone has no date, version or list: those cells are blank 0F.
TEST_F(MainScreenTest, ImageIsGoldenWithoutPaintedTexts) {
  // Works on copies of the golden row. Attributes take two hex digits per cell, so column 75
  // starts at index 148.
  auto blanked = [&](int row, int first, int last) {
    std::string text = golden_text[row - 1], attributes = golden_attributes[row - 1];
    for (int column = first; column <= last; ++column) {
      text[column - 1] = ' ';
      attributes.replace((column - 1) * 2, 2, "0F");
    }
    return std::pair{text, attributes};
  };
  for (int row = 1; row <= kScreenRows; ++row) {
    std::pair expected{golden_text[row - 1], golden_attributes[row - 1]};
    if (row == 2) {
      // Row 2 has two painted ranges. The first result goes back into the golden because blanked
      // starts from there again; otherwise the second call would bring the date back. The V in
      // column 74 belongs to the image and stays.
      expected = blanked(2, 2, 9);
      golden_text[1] = expected.first;
      golden_attributes[1] = expected.second;
      expected = blanked(2, 75, 78);
    }
    if (row >= 9 && row <= 20) expected = blanked(row, 2, 79);
    EXPECT_EQ(ScreenRowText(MainScreenImage, row), expected.first) << row;
    EXPECT_EQ(ScreenRowAttributes(MainScreenImage, row), expected.second) << row;
  }
}

TEST_F(MainScreenTest, PaintWritesDateAndVersionInCurrentColours) {
  SetTextColour(7);
  SetBackground(0);
  PaintMainScreen();
  EXPECT_EQ(Row(2, 2, 9), "05/05/88");
  EXPECT_EQ(Row(2, 74, 78), "V1.00");
  // The V keeps the image's 0F; only the four characters after it take colour 7 on 0.
  EXPECT_EQ(Attributes(2, 74, 78), "0F07070707");
  SetTextColour(14);
  SetBackground(1);
  PaintMainScreen();
  // Foreground 14 on background 1 gives 1E, so a second paint follows the changed colours.
  EXPECT_EQ(Attributes(2, 2, 3), "1E1E");
}

}  // namespace
