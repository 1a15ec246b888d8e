// How the 16 PC colours of an attribute byte show on a terminal with 16 or
// more colours, with 8 colours, or with none.
#pragma once

#include <cstdint>

enum class ColourDepth { kMonochrome, kEight, kSixteen };

// The terminal's rendering of one attribute: ANSI colour numbers (-1 when the
// terminal shows no colours) and the attributes that stand in for colours.
struct TerminalStyle {
  int foreground = -1;
  int background = -1;
  bool bold = false;
  bool reverse = false;
  friend bool operator==(const TerminalStyle&, const TerminalStyle&) = default;
};

// colour_map.cpp
// The ANSI number of a PC colour 0-15 (PC blue 1 is ANSI 4, PC red 4 is ANSI 1).
int AnsiColour(int pc_colour);
// What the terminal can show: colour count and pair count as terminfo gives
// them; no_colour is the NO_COLOR convention.
ColourDepth DepthFor(int colours, int colour_pairs, bool no_colour);
// 16 colours: the 16 ANSI colours. 8 colours: bold for the bright
// foregrounds. None: bold for the bright foregrounds and reverse for every
// background other than black, so the highlight bar and the pop-ups stay
// visible. The blink bit is ignored: the programs never blink.
TerminalStyle StyleFor(std::uint8_t attribute, ColourDepth depth);

// Colour pairs: every (foreground, background) the depth can show has a pair
// of its own. An 8-colour terminal with only 64 pairs (pair 0 is fixed) gets
// light grey on black as pair 0, which the display then declares as the
// terminal's default colours.
bool PairZeroIsGreyOnBlack(ColourDepth depth, int colour_pairs);
int ColourPairCount(ColourDepth depth);
int ColourPairFor(const TerminalStyle& style, ColourDepth depth, int colour_pairs);
