// The PC text screen: 80 x 25 cells of code-page-437 character and attribute.
#pragma once

#include <array>
#include <cstdint>

inline constexpr int kScreenColumns = 80;
inline constexpr int kScreenRows = 25;
inline constexpr int kScreenBytes = kScreenColumns * kScreenRows * 2;

// Row by row, each cell a character byte followed by its attribute byte.
using ScreenImage = std::array<std::uint8_t, kScreenBytes>;

// Byte offset of the character of cell (column, row), both 1-based.
constexpr int CellOffset(int column, int row) {
  return ((row - 1) * kScreenColumns + (column - 1)) * 2;
}

// An attribute is foreground + 16 x background (+128 for blink).
constexpr std::uint8_t Attribute(int foreground, int background) {
  return static_cast<std::uint8_t>((foreground & 0x0F) | ((background & 0x07) << 4));
}

enum PcColour : int {
  kBlack = 0,
  kBlue,
  kGreen,
  kCyan,
  kRed,
  kMagenta,
  kBrown,
  kLightGrey,
  kDarkGrey,
  kLightBlue,
  kLightGreen,
  kLightCyan,
  kLightRed,
  kLightMagenta,
  kYellow,
  kWhite
};
