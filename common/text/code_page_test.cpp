// Tests of the code-page-437 glyph table, its reverse and its look-alikes.
#include "code_page.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// Checks the glyph table against hand-picked values, then sweeps byte ranges for properties that
// must hold throughout: distinct glyphs, a working reverse lookup, no control characters and
// printable substitutes. The sweeps count in an int and narrow it at each call, because an 8-bit
// counter could never reach the end value of 256.
struct Case {
  int code;
  char32_t unicode;
  const char* utf8;
};

const Case kKnownGlyphs[] = {
    {0x00, U' ', " "},           {0x01, U'\u263A', "\u263A"}, {0x07, U'\u2022', "\u2022"},
    {0x0D, U'\u266A', "\u266A"}, {0x1B, U'\u2190', "\u2190"}, {0x20, U' ', " "},
    {0x41, U'A', "A"},           {0x7F, U'\u2302', "\u2302"}, {0x82, U'\u00E9', "\u00E9"},
    {0x9B, U'\u00A2', "\u00A2"}, {0xB3, U'\u2502', "\u2502"}, {0xC9, U'\u2554', "\u2554"},
    {0xCD, U'\u2550', "\u2550"}, {0xDB, U'\u2588', "\u2588"}, {0xE1, U'\u00DF', "\u00DF"},
    {0xFE, U'\u25A0', "\u25A0"}, {0xFF, U'\u00A0', "\u00A0"},
};

TEST(GlyphTableTest, KnownGlyphs) {
  for (const Case& c : kKnownGlyphs) {
    EXPECT_EQ(static_cast<std::uint32_t>(GlyphFor(static_cast<std::uint8_t>(c.code))),
              static_cast<std::uint32_t>(c.unicode))
        << c.code;
    EXPECT_EQ(GlyphUtf8(static_cast<std::uint8_t>(c.code)), c.utf8) << c.code;
  }
}

TEST(GlyphTableTest, AsciiStandsForItself) {
  for (int code = 32; code < 127; ++code) {
    EXPECT_EQ(static_cast<int>(GlyphFor(static_cast<std::uint8_t>(code))), code);
  }
}

TEST(GlyphTableTest, EveryByteButZeroRoundTrips) {
  std::set<char32_t> seen;
  for (int code = 1; code < 256; ++code) {
    const char32_t glyph = GlyphFor(static_cast<std::uint8_t>(code));
    // The insert fails on a repeated glyph. Two bytes sharing one would leave the reverse lookup
    // able to return only one of them.
    EXPECT_TRUE(seen.insert(glyph).second)
        << "two bytes show as U+" << std::hex << static_cast<std::uint32_t>(glyph);
    EXPECT_EQ(Cp437FromUnicode(glyph), code);
  }
  // Bytes 0 and 32 both show as a blank, so the loop skips 0 and this pins the answer to 32.
  EXPECT_EQ(Cp437FromUnicode(U' '), 32);
}

TEST(GlyphTableTest, NoControlCharacterIsEverShown) {
  for (int code = 0; code < 256; ++code) {
    const char32_t glyph = GlyphFor(static_cast<std::uint8_t>(code));
    // Covers both control ranges and DEL; U+00A0 is allowed because byte 0xFF shows it.
    EXPECT_FALSE(glyph < 0x20 || (glyph >= 0x7F && glyph < 0xA0)) << code;
  }
}

TEST(GlyphTableTest, CharactersOutsideTheCodePageHaveNoByte) {
  // Tab and DEL belong here because bytes 9 and 127 show as pictures, not as those control
  // characters.
  for (char32_t cp : {U'\u20AC', U'\u00E3', U'\U0001F600', U'\t', U'\x7F'}) {
    EXPECT_EQ(Cp437FromUnicode(cp), -1) << std::hex << static_cast<std::uint32_t>(cp);
  }
}

TEST(GlyphTableTest, FallbacksArePrintableAscii) {
  for (int code = 0; code < 256; ++code) {
    const GlyphFallback fallback = FallbackFor(static_cast<std::uint8_t>(code));
    EXPECT_GE(fallback.ascii, 32) << code;
    EXPECT_LE(fallback.ascii, 126) << code;
    if (code >= 32 && code < 127) {
      EXPECT_EQ(fallback.ascii, code);
    }
  }
}

TEST(GlyphTableTest, FrameCharactersHaveLineDrawingFallbacks) {
  struct Frame {
    int code;
    char line_drawing;
  };
  // Single, double and mixed corners must fall together: 0xDA, 0xC9, 0xD5 and 0xD6 all give 'l'.
  const Frame frames[] = {{0xC4, 'q'}, {0xB3, 'x'}, {0xDA, 'l'}, {0xBF, 'k'}, {0xD9, 'j'},
                          {0xC0, 'm'}, {0xCD, 'q'}, {0xBA, 'x'}, {0xC9, 'l'}, {0xBB, 'k'},
                          {0xBC, 'j'}, {0xC8, 'm'}, {0xD5, 'l'}, {0xB8, 'k'}, {0xBE, 'j'},
                          {0xD4, 'm'}, {0xD6, 'l'}, {0xB7, 'k'}, {0xBD, 'j'}, {0xD3, 'm'}};
  for (const Frame& f : frames) {
    EXPECT_EQ(FallbackFor(static_cast<std::uint8_t>(f.code)).line_drawing, f.line_drawing)
        << f.code;
  }
  // A letter has no line-drawing form, which is reported as 0, and an accented letter falls back
  // to its base letter.
  EXPECT_EQ(FallbackFor('A').line_drawing, 0);
  EXPECT_EQ(FallbackFor(0x82).ascii, 'e');
}

}  // namespace
