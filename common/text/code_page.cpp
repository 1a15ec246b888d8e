// The code-page-437 glyph table, its reverse and the non-UTF-8 look-alikes.
#include "code_page.h"

#include <algorithm>
#include <string_view>
#include <utility>

namespace {

// Converts between code-page-437 bytes and Unicode in both directions, and gives plain substitutes
// for output that cannot show the real glyph. The reverse and fallback tables are built at compile
// time and never change, so the functions share no mutable state and can be called in any order.
// Bytes going out pass through GlyphFor and then AppendUtf8. Host text coming in passes through
// DecodeUtf8 and then Cp437FromUnicode, with ScreenTextFromHost putting a question mark where
// either finds nothing usable.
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
  // Cp437FromUnicode does a binary search, so the entries must be in ascending code point order.
  std::sort(entries.begin(), entries.end(), [](const ReverseEntry& a, const ReverseEntry& b) {
    return a.code_point < b.code_point;
  });
  return entries;
}

// ASCII look-alikes of bytes 0-31 and 128-255; 32-126 stand for themselves.
constexpr char kLowAscii[] = " oo****o#o#mfdd*><|!PS_|^v><L-^v";
constexpr char kHighAscii[] =
    "CueaaaaceeeiiiAAEaAooouuyOUcLYPf"   // 80-9F
    "aiounNao?--%%!<>###|++++++|+++++"   // A0-BF
    "++++-++++++++=+++++++++++++#####"   // C0-DF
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
    // The high table starts at byte 128, so 0x82 reads index 2 and gives 'e'.
    if (code >= 128) ascii = kHighAscii[code - 128];
    table[code] = {0, ascii};
  }
  // This must follow the loop above, which sets line_drawing to 0, meaning no such character. Byte
  // 0xC4 ends up with 'q' here and keeps '-' as its ASCII form.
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
  // The search stops at the first entry not below code_point, which may be a larger one: U+20AC is
  // absent, so its neighbour must not be taken for a match.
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

// Gives 0 for bytes that cannot start a multi-byte sequence: ASCII, continuation bytes, 0xC0 and
// 0xC1 (overlong forms only) and 0xF5 upwards (beyond U+10FFFF).
int Utf8SequenceLength(std::uint8_t lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

// Returns the bytes used, or 0 for a malformed or cut-off sequence. The caller must pass pos
// inside text, handle ASCII itself, and ignore code_point on 0, since it may hold a partial value.
int DecodeUtf8(std::string_view text, std::size_t pos, char32_t& code_point) {
  auto lead = static_cast<std::uint8_t>(text[pos]);
  int length = Utf8SequenceLength(lead);
  if (length == 0 || pos + static_cast<std::size_t>(length) > text.size()) return 0;
  // Strips the length marker from the lead byte: the mask is 0x1F, 0x0F or 0x07 for lengths 2, 3
  // and 4.
  code_point = lead & (0x7F >> length);
  for (int i = 1; i < length; ++i) {
    auto next = static_cast<std::uint8_t>(text[pos + static_cast<std::size_t>(i)]);
    if ((next & 0xC0) != 0x80) return 0;
    code_point = (code_point << 6) | (next & 0x3F);
  }
  // Two-byte overlong forms need no test here, because their lead bytes were already refused.
  bool overlong = (length == 3 && code_point < 0x800) || (length == 4 && code_point < 0x10000);
  bool surrogate = code_point >= 0xD800 && code_point <= 0xDFFF;
  return overlong || surrogate || code_point > 0x10FFFF ? 0 : length;
}

std::string ScreenTextFromHost(std::string_view text) {
  std::string shown;
  for (std::size_t pos = 0; pos < text.size();) {
    auto byte = static_cast<std::uint8_t>(text[pos]);
    int shown_byte = byte;
    int length = 1;
    if (byte >= 0x80) {
      char32_t code_point = 0;
      length = DecodeUtf8(text, pos, code_point);
      shown_byte = length == 0 ? -1 : Cp437FromUnicode(code_point);
      // A malformed sequence uses up one byte only, so decoding can pick up again at the next one
      // and the loop always advances.
      if (length == 0) length = 1;
    }
    // Also turns away characters whose byte is a control code: U+263A maps to 1 and becomes '?',
    // while U+00E9 maps to 0x82 and is kept.
    bool printable = shown_byte >= 32 && shown_byte != 127;
    shown.push_back(printable ? static_cast<char>(shown_byte) : '?');
    pos += static_cast<std::size_t>(length);
  }
  return shown;
}
