// The code-page-437 glyph table, its reverse and the non-UTF-8 look-alikes.
#include "code_page.h"

#include <algorithm>
#include <utility>

namespace {

struct ReverseEntry {
  char32_t code_point;
  std::uint8_t code;
};

// Byte 0 also shows as a blank; typed blanks must give 32, so 0 is left out.
constexpr std::array<ReverseEntry, 255> BuildReverse(const std::array<char32_t, 256>& glyphs) {
  std::array<ReverseEntry, 255> entries{};
  for (int code = 1; code < 256; ++code) {
    entries[code - 1] = {glyphs[code], static_cast<std::uint8_t>(code)};
  }
  std::sort(entries.begin(), entries.end(),
            [](const ReverseEntry& a, const ReverseEntry& b) { return a.code_point < b.code_point; });
  return entries;
}

// ASCII look-alikes of bytes 0-31 and 128-255; 32-126 stand for themselves.
constexpr char kLowAscii[] = " oo****o#o#mfdd*><|!PS_|^v><L-^v";
constexpr char kHighAscii[] =
    "CueaaaaceeeiiiAAEaAooouuyOUcLYPf"  // 80-9F
    "aiounNao?--%%!<>###|++++++|+++++"  // A0-BF
    "++++-++++++++=+++++++++++++#####"  // C0-DF
    "aBGpSsutOOOd8oen=+><()/~o..vn2# ";  // E0-FF

// Bytes that the VT100 line-drawing set can show; single and double lines
// both become single lines there.
constexpr std::pair<std::uint8_t, char> kLineDrawing[] = {
    {0x04, '`'}, {0x07, '~'}, {0x10, '+'}, {0x11, ','}, {0x18, '-'}, {0x19, '.'}, {0x1A, '+'},
    {0x1B, ','}, {0x1E, '-'}, {0x1F, '.'}, {0x9C, '}'}, {0xB0, 'h'}, {0xB1, 'a'}, {0xB2, 'a'},
    {0xB3, 'x'}, {0xB4, 'u'}, {0xB5, 'u'}, {0xB6, 'u'}, {0xB7, 'k'}, {0xB8, 'k'}, {0xB9, 'u'},
    {0xBA, 'x'}, {0xBB, 'k'}, {0xBC, 'j'}, {0xBD, 'j'}, {0xBE, 'j'}, {0xBF, 'k'}, {0xC0, 'm'},
    {0xC1, 'v'}, {0xC2, 'w'}, {0xC3, 't'}, {0xC4, 'q'}, {0xC5, 'n'}, {0xC6, 't'}, {0xC7, 't'},
    {0xC8, 'm'}, {0xC9, 'l'}, {0xCA, 'v'}, {0xCB, 'w'}, {0xCC, 't'}, {0xCD, 'q'}, {0xCE, 'n'},
    {0xCF, 'v'}, {0xD0, 'v'}, {0xD1, 'w'}, {0xD2, 'w'}, {0xD3, 'm'}, {0xD4, 'm'}, {0xD5, 'l'},
    {0xD6, 'l'}, {0xD7, 'n'}, {0xD8, 'n'}, {0xD9, 'j'}, {0xDA, 'l'}, {0xDB, '0'}, {0xE3, '{'},
    {0xF1, 'g'}, {0xF2, 'z'}, {0xF3, 'y'}, {0xF8, 'f'}, {0xF9, '~'}, {0xFA, '~'}, {0xFE, '0'},
};

constexpr std::array<GlyphFallback, 256> BuildFallbacks() {
  std::array<GlyphFallback, 256> table{};
  for (int code = 0; code < 256; ++code) {
    char ascii = static_cast<char>(code);
    if (code < 32) ascii = kLowAscii[code];
    if (code == 127) ascii = '^';
    if (code >= 128) ascii = kHighAscii[code - 128];
    table[code] = {0, ascii};
  }
  for (const auto& [code, letter] : kLineDrawing) table[code].line_drawing = letter;
  return table;
}

constexpr auto kReverse = BuildReverse(kCp437Unicode);
constexpr auto kFallbacks = BuildFallbacks();

}  // namespace

char32_t GlyphFor(std::uint8_t code) { return kCp437Unicode[code]; }

int Cp437FromUnicode(char32_t code_point) {
  auto it = std::lower_bound(kReverse.begin(), kReverse.end(), code_point,
                             [](const ReverseEntry& e, char32_t cp) { return e.code_point < cp; });
  if (it == kReverse.end() || it->code_point != code_point) return -1;
  return it->code;
}

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::string GlyphUtf8(std::uint8_t code) {
  std::string out;
  AppendUtf8(out, GlyphFor(code));
  return out;
}

GlyphFallback FallbackFor(std::uint8_t code) { return kFallbacks[code]; }
