// PC attribute bytes onto terminal colours, pairs and attributes.
#include "colour_map.h"

#include <array>

namespace {

// ANSI orders the colour bits red, green, blue; the PC orders them blue, green, red.
constexpr std::array<int, 8> kPcToAnsi = {0, 4, 2, 6, 1, 5, 3, 7};

constexpr int kGreyOnBlackIndex = 7 * 8 + 0;  // light grey (ANSI 7) on black

}  // namespace

int AnsiColour(int pc_colour) { return kPcToAnsi[pc_colour & 7] + ((pc_colour & 8) != 0 ? 8 : 0); }

ColourDepth DepthFor(int colours, int colour_pairs, bool no_colour) {
  if (no_colour || colours < 8 || colour_pairs < 64) return ColourDepth::kMonochrome;
  if (colours >= 16 && colour_pairs > ColourPairCount(ColourDepth::kSixteen))
    return ColourDepth::kSixteen;
  return ColourDepth::kEight;
}

TerminalStyle StyleFor(std::uint8_t attribute, ColourDepth depth) {
  const int foreground = attribute & 0x0F;
  const int background = (attribute >> 4) & 0x07;
  const bool bright = foreground >= 8;
  switch (depth) {
    case ColourDepth::kSixteen:
      return {AnsiColour(foreground), AnsiColour(background), false, false};
    case ColourDepth::kEight:
      return {AnsiColour(foreground & 7), AnsiColour(background), bright, false};
    case ColourDepth::kMonochrome:
      break;
  }
  return {-1, -1, bright, background != 0};
}

bool PairZeroIsGreyOnBlack(ColourDepth depth, int colour_pairs) {
  return depth == ColourDepth::kEight && colour_pairs <= ColourPairCount(depth);
}

int ColourPairCount(ColourDepth depth) {
  switch (depth) {
    case ColourDepth::kSixteen:
      return 16 * 8;
    case ColourDepth::kEight:
      return 8 * 8;
    case ColourDepth::kMonochrome:
      break;
  }
  return 0;
}

int ColourPairFor(const TerminalStyle& style, ColourDepth depth, int colour_pairs) {
  if (depth == ColourDepth::kMonochrome || style.foreground < 0) return 0;
  const int index = style.foreground * 8 + style.background;
  if (!PairZeroIsGreyOnBlack(depth, colour_pairs)) return index + 1;
  // Grey on black takes pair 0; black on black takes the slot grey left.
  if (index == kGreyOnBlackIndex) return 0;
  if (index == 0) return kGreyOnBlackIndex;
  return index;
}
