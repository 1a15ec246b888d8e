// Tests of the PC colour mapping onto 16-, 8- and 0-colour terminals.
#include "colour_map.h"

#include <gtest/gtest.h>

#include <set>

#include "screen.h"

namespace {

// Checks the colour mapping in the order a display depends on it: colour numbers, the style of an
// attribute, the depth a terminal allows, and the pair each style gets. The pair tests go through
// StyleFor and ColourPairFor together, so a change in either can show up there.
TEST(ColourMapTest, PcOrderOntoAnsiOrder) {
  // The index is the PC colour. Red and blue swap bits, and the bright half repeats the first with
  // 8 added: PC 9 is 1 + 8, so it becomes 4 + 8 = 12.
  const int expected[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  for (int pc = 0; pc < 16; ++pc) EXPECT_EQ(AnsiColour(pc), expected[pc]) << pc;
}

struct StyleCase {
  std::uint8_t attribute;
  ColourDepth depth;
  TerminalStyle expected;
};

// The same attribute appears at several depths on purpose. Yellow on cyan is 11 on 6 with sixteen
// colours, 3 on 6 in bold with eight, and bold plus reverse with none.
const StyleCase kStyles[] = {
    {Attribute(kLightGrey, kBlack), ColourDepth::kSixteen, {7, 0, false, false}},
    {Attribute(kYellow, kCyan), ColourDepth::kSixteen, {11, 6, false, false}},
    {Attribute(kWhite, kBlue), ColourDepth::kSixteen, {15, 4, false, false}},
    {Attribute(kRed, kLightGrey), ColourDepth::kSixteen, {1, 7, false, false}},
    {Attribute(kYellow, kCyan), ColourDepth::kEight, {3, 6, true, false}},
    {Attribute(kDarkGrey, kLightGrey), ColourDepth::kEight, {0, 7, true, false}},
    {Attribute(kBrown, kRed), ColourDepth::kEight, {3, 1, false, false}},
    {Attribute(kLightGrey, kBlack), ColourDepth::kMonochrome, {-1, -1, false, false}},
    {Attribute(kYellow, kCyan), ColourDepth::kMonochrome, {-1, -1, true, true}},
    {Attribute(kBlack, kLightGrey), ColourDepth::kMonochrome, {-1, -1, false, true}},
    {Attribute(kWhite, kBlack), ColourDepth::kMonochrome, {-1, -1, true, false}},
    {0x80 | Attribute(kGreen, kBlack),
     ColourDepth::kSixteen,
     {2, 0, false, false}},  // blink ignored
};

TEST(ColourMapTest, StylesForEachDepth) {
  for (const StyleCase& c : kStyles) {
    EXPECT_EQ(StyleFor(c.attribute, c.depth), c.expected)
        << "attribute " << int(c.attribute) << " depth " << int(c.depth);
  }
}

TEST(ColourMapTest, DepthFromTheTerminal) {
  struct Case {
    int colours, pairs;
    bool no_colour;
    ColourDepth expected;
  };
  // Sixteen colours need more than 128 pairs, so 16 colours with 64 pairs fall back to eight.
  // Eight colours need 64 pairs, so 8 with 8 end up monochrome, as does a count of -1.
  const Case cases[] = {
      {256, 65536, false, ColourDepth::kSixteen},   {16, 256, false, ColourDepth::kSixteen},
      {8, 64, false, ColourDepth::kEight},          {16, 64, false, ColourDepth::kEight},
      {256, 65536, true, ColourDepth::kMonochrome}, {0, 0, false, ColourDepth::kMonochrome},
      {-1, -1, false, ColourDepth::kMonochrome},    {8, 8, false, ColourDepth::kMonochrome},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DepthFor(c.colours, c.pairs, c.no_colour), c.expected) << c.colours << " " << c.pairs;
  }
}

// Every colour combination the depth shows gets a pair of its own, within the pairs available.
void ExpectDistinctPairs(ColourDepth depth, int pairs_available) {
  std::set<int> pairs;
  std::set<std::pair<int, int>> combinations;
  // Bit 7 is the blink bit, which StyleFor ignores, so 0 to 127 already covers 16 foregrounds on 8
  // backgrounds.
  for (int attribute = 0; attribute < 128; ++attribute) {
    const TerminalStyle style = StyleFor(static_cast<std::uint8_t>(attribute), depth);
    const int pair = ColourPairFor(style, depth, pairs_available);
    EXPECT_GE(pair, 0);
    EXPECT_LT(pair, pairs_available);
    // Only a combination's first appearance must bring a new pair. With eight colours 0x07 and
    // 0x0F both give 7 on 0 and differ only in bold, so they rightly share one.
    if (combinations.insert({style.foreground, style.background}).second) {
      EXPECT_TRUE(pairs.insert(pair).second) << "pair " << pair << " used twice";
    }
  }
  // Shows that no combination was missed: 128 pairs for sixteen colours, 64 for eight.
  EXPECT_EQ(static_cast<int>(pairs.size()), ColourPairCount(depth));
}

TEST(ColourMapTest, PairsOnSixteenColours) {
  ExpectDistinctPairs(ColourDepth::kSixteen, 256);
  EXPECT_FALSE(PairZeroIsGreyOnBlack(ColourDepth::kSixteen, 256));
}

TEST(ColourMapTest, PairsOnEightColoursWithRoomToSpare) {
  ExpectDistinctPairs(ColourDepth::kEight, 256);
  // With spare pairs the index moves up by one, so pairs 1 to 64 are used and pair 0 is left
  // alone.
  EXPECT_FALSE(PairZeroIsGreyOnBlack(ColourDepth::kEight, 256));
}

TEST(ColourMapTest, PairsOnEightColoursWithOnly64) {
  // All 64 pairs are needed here, pair 0 included. Light grey on black has index 7 * 8 + 0 = 56
  // and takes pair 0, and black on black, index 0, takes the freed 56.
  ExpectDistinctPairs(ColourDepth::kEight, 64);
  EXPECT_TRUE(PairZeroIsGreyOnBlack(ColourDepth::kEight, 64));
  EXPECT_EQ(ColourPairFor(StyleFor(0x07, ColourDepth::kEight), ColourDepth::kEight, 64), 0);
}

TEST(ColourMapTest, MonochromeUsesNoPairs) {
  // Pair 0 is the answer even with no pairs available, since a monochrome style carries -1 instead
  // of colours.
  EXPECT_EQ(ColourPairFor(StyleFor(0x3E, ColourDepth::kMonochrome), ColourDepth::kMonochrome, 0),
            0);
}

}  // namespace
