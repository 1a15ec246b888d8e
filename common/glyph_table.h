// The 256 code-page-437 glyphs as Unicode, the way back from typed Unicode to
// code-page bytes, and the look-alikes for terminals without UTF-8.
#pragma once

#include <array>
#include <cstdint>
#include <string>

// What a PC text screen shows for each byte: 0 as a blank, 1-31 and 127 as
// the PC's graphic glyphs (never as control characters).
extern const std::array<char32_t, 256> kCp437Unicode;

// A glyph for terminals whose locale is not UTF-8: the VT100 line-drawing
// letter (ncurses ACS, e.g. 'q' for a horizontal line) or 0 when there is
// none, and a printable ASCII look-alike used when there is no line drawing.
struct GlyphFallback {
  char line_drawing;
  char ascii;
};

// glyph_table.cpp
char32_t GlyphFor(std::uint8_t code);
// The code-page byte that shows the character, or -1 when code page 437 has
// none. A blank gives 32, not 0.
int Cp437FromUnicode(char32_t code_point);
void AppendUtf8(std::string& out, char32_t code_point);
// The glyph of the byte, encoded as UTF-8.
std::string GlyphUtf8(std::uint8_t code);
GlyphFallback FallbackFor(std::uint8_t code);
