// Reading screens back as text.
#include "screen_rows.h"

#include <cstdio>

#include "console.h"

// Turns a span of screen cells into a string, characters or attributes, with both end columns
// included. A cell is two bytes, the character at CellOffset and the attribute right after it; a
// first column beyond the last gives an empty string.
std::string ScreenRowText(const ScreenImage& screen, int row, int first_column, int last_column) {
  std::string text;
  for (int x = first_column; x <= last_column; ++x) {
    text.push_back(static_cast<char>(screen[CellOffset(x, row)]));
  }
  return text;
}

std::string ScreenRowAttributes(const ScreenImage& screen, int row, int first_column,
                                int last_column) {
  std::string text;
  for (int x = first_column; x <= last_column; ++x) {
    // Two digits and the terminating zero: 0x0F becomes "0F".
    char digits[3];
    std::snprintf(digits, sizeof digits, "%02X", screen[CellOffset(x, row) + 1]);
    text += digits;
  }
  return text;
}

std::string Row(int row, int first_column, int last_column) {
  return ScreenRowText(console.ScreenBuffer, row, first_column, last_column);
}

std::string Attributes(int row, int first_column, int last_column) {
  return ScreenRowAttributes(console.ScreenBuffer, row, first_column, last_column);
}
