// The editor's main screen image: three boxes, the title band, the empty list
// area and the key line, built once at compile time from the tables below and
// the labels of the command table.
#include <string_view>

#include "cfgedit.h"

namespace {

// Code page 437 frame characters of the three boxes.
struct BoxChars {
  // Top and bottom edges have their own characters, while the left and right sides share one.
  std::uint8_t top_left, horizontal_top, top_right, vertical, bottom_left, horizontal_bottom,
      bottom_right;
};
constexpr BoxChars kSingleBox = {0xDA, 0xC4, 0xBF, 0xB3, 0xC0, 0xC4, 0xD9};
// Single lines run across and double lines down, with corners that join the two kinds.
constexpr BoxChars kEditorFrame = {0xD6, 0xC4, 0xB7, 0xBA, 0xD3, 0xC4, 0xBD};
constexpr BoxChars kDoubleBox = {0xC9, 0xCD, 0xBB, 0xBA, 0xC8, 0xCD, 0xBC};

// Both rows are inclusive. Columns are not stored because DrawBox spans the full screen width.
struct Box {
  int top, bottom;
  BoxChars chars;
};
constexpr Box kBoxes[] = {
    {1, 6, kSingleBox},
    {7, 22, kEditorFrame},
    {23, 25, kDoubleBox},
};

// Attribute runs over the interior, applied before the texts.
struct AttributeRun {
  // Rows and columns count from 1, and last_column is included. The attribute's high hex digit is
  // the background and its low one the foreground: 0x2E is yellow on green.
  int row, first_column, last_column;
  std::uint8_t attribute;
};
// Later runs override earlier ones. Row 8 first gets 0x38 throughout, then 27 to 33 become 0x35
// and 35 to 45 become 0x34, so column 34 keeps 0x38.
constexpr AttributeRun kAttributeRuns[] = {
    {8, 2, 79, 0x38}, {8, 27, 33, 0x35}, {8, 35, 45, 0x34}, {21, 2, 79, 0x38}, {24, 2, 79, 0x2E},
};

struct TextRun {
  int row, column;
  std::string_view text;
  std::uint8_t attribute;
};
constexpr std::string_view kNotice = "Settings for the Doodlix communications program.";
constexpr TextRun kTextRuns[] = {
    {2, 37, "Doodlix", 0x07},
    {2, 74, "V", 0x0F},
    {4, 33, "Configure Editor", 0x09},
    {5, static_cast<int>(kScreenColumns - kNotice.size()) / 2 + 1, kNotice, 0x09},
    {8, 35, "E D I T O R", 0x34},
};
// The key line stands in the band of its row, yellow on green.
constexpr std::uint8_t kKeyLineAttribute = 0x2E;
// The blanks between the title's letters keep the band's magenta.
constexpr int kTitleBlankColumns[] = {36, 38, 40, 42, 44};
constexpr std::uint8_t kTitleBlankAttribute = 0x35;
constexpr std::uint8_t kPlainAttribute = 0x0F;

// Takes column before row, the reverse of the tables' field order; both are plain integers, so a
// swap would compile.
constexpr void Put(ScreenImage& image, int column, int row, std::uint8_t character,
                   std::uint8_t attribute) {
  image[CellOffset(column, row)] = character;
  image[CellOffset(column, row) + 1] = attribute;
}

constexpr void DrawBox(ScreenImage& image, const Box& box) {
  Put(image, 1, box.top, box.chars.top_left, kPlainAttribute);
  Put(image, kScreenColumns, box.top, box.chars.top_right, kPlainAttribute);
  Put(image, 1, box.bottom, box.chars.bottom_left, kPlainAttribute);
  Put(image, kScreenColumns, box.bottom, box.chars.bottom_right, kPlainAttribute);
  for (int column = 2; column < kScreenColumns; ++column) {
    Put(image, column, box.top, box.chars.horizontal_top, kPlainAttribute);
    Put(image, column, box.bottom, box.chars.horizontal_bottom, kPlainAttribute);
  }
  for (int row = box.top + 1; row < box.bottom; ++row) {
    Put(image, 1, row, box.chars.vertical, kPlainAttribute);
    Put(image, kScreenColumns, row, box.chars.vertical, kPlainAttribute);
  }
}

constexpr void WriteRun(ScreenImage& image, const TextRun& run) {
  for (std::size_t i = 0; i < run.text.size(); ++i) {
    Put(image, run.column + static_cast<int>(i), run.row, static_cast<std::uint8_t>(run.text[i]),
        run.attribute);
  }
}

// The last column the key line writes, 0 when no command has a label.
constexpr int WriteKeyLine(ScreenImage& image) {
  constexpr std::array<int, kEditorCommandCount> kColumns = KeyLineColumns();
  int last = 0;
  for (std::size_t i = 0; i < kEditorCommandCount; ++i) {
    if (kColumns[i] == 0) continue;
    const std::string_view label = kEditorCommands[i].key_line_label;
    if (last != 0) WriteRun(image, {kKeyLineRow, last + 1, kKeyLineSeparator, kKeyLineAttribute});
    WriteRun(image, {kKeyLineRow, kColumns[i], label, kKeyLineAttribute});
    last = kColumns[i] + static_cast<int>(label.size()) - 1;
  }
  return last;
}

constexpr ScreenImage BuildMainScreenImage() {
  ScreenImage image{};
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int column = 1; column <= kScreenColumns; ++column)
      Put(image, column, row, ' ', kPlainAttribute);
  }
  for (const Box& box : kBoxes) DrawBox(image, box);
  for (const AttributeRun& run : kAttributeRuns) {
    for (int column = run.first_column; column <= run.last_column; ++column) {
      image[CellOffset(column, run.row) + 1] = run.attribute;
    }
  }
  for (const TextRun& run : kTextRuns) WriteRun(image, run);
  WriteKeyLine(image);
  for (int column : kTitleBlankColumns) image[CellOffset(column, 8) + 1] = kTitleBlankAttribute;
  return image;
}

// The key line stays inside its box, clear of the frame.
static_assert([] {
  ScreenImage image{};
  return WriteKeyLine(image) < kScreenColumns;
}());

}  // namespace

// Namespace-scope constexpr means internal linkage unless an earlier declaration says extern,
// which the test's use from another file requires.
constexpr ScreenImage MainScreenImage = BuildMainScreenImage();
