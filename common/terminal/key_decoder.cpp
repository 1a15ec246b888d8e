// The PC key stream from terminal bytes and ncurses key codes.
#include "key_decoder.h"

#include <curses.h>

#include <algorithm>

#include "ascii.h"
#include "code_page.h"

namespace {

using ascii::kBackspace, ascii::kCtrlC, ascii::kDelete, ascii::kEscape;

// An ncurses key, its PC scan code, and the scan code with Alt held (0: none).
struct CursesKey {
  int code;
  std::uint8_t scan;
  std::uint8_t alt_scan;
};

// Shift with F1-F12 is F13-F24 on terminfo's xterm-style terminals, Ctrl
// F25-F36, Alt F49-F60; the PC gives each its own scan codes.
constexpr CursesKey kCursesKeys[] = {
    {KEY_F(1), 59, 104},
    {KEY_F(2), 60, 105},
    {KEY_F(3), 61, 106},
    {KEY_F(4), 62, 107},
    {KEY_F(5), 63, 108},
    {KEY_F(6), 64, 109},
    {KEY_F(7), 65, 110},
    {KEY_F(8), 66, 111},
    {KEY_F(9), 67, 112},
    {KEY_F(10), 68, 113},
    {KEY_F(11), 133, 139},
    {KEY_F(12), 134, 140},
    {KEY_F(13), 84, 0},
    {KEY_F(14), 85, 0},
    {KEY_F(15), 86, 0},
    {KEY_F(16), 87, 0},
    {KEY_F(17), 88, 0},
    {KEY_F(18), 89, 0},
    {KEY_F(19), 90, 0},
    {KEY_F(20), 91, 0},
    {KEY_F(21), 92, 0},
    {KEY_F(22), 93, 0},
    {KEY_F(23), 135, 0},
    {KEY_F(24), 136, 0},
    {KEY_F(25), 94, 0},
    {KEY_F(26), 95, 0},
    {KEY_F(27), 96, 0},
    {KEY_F(28), 97, 0},
    {KEY_F(29), 98, 0},
    {KEY_F(30), 99, 0},
    {KEY_F(31), 100, 0},
    {KEY_F(32), 101, 0},
    {KEY_F(33), 102, 0},
    {KEY_F(34), 103, 0},
    {KEY_F(35), 137, 0},
    {KEY_F(36), 138, 0},
    {KEY_F(49), 104, 0},
    {KEY_F(50), 105, 0},
    {KEY_F(51), 106, 0},
    {KEY_F(52), 107, 0},
    {KEY_F(53), 108, 0},
    {KEY_F(54), 109, 0},
    {KEY_F(55), 110, 0},
    {KEY_F(56), 111, 0},
    {KEY_F(57), 112, 0},
    {KEY_F(58), 113, 0},
    {KEY_F(59), 139, 0},
    {KEY_F(60), 140, 0},
    {KEY_UP, 72, 152},
    {KEY_DOWN, 80, 160},
    {KEY_LEFT, 75, 155},
    {KEY_RIGHT, 77, 157},
    {KEY_HOME, 71, 151},
    {KEY_END, 79, 159},
    {KEY_PPAGE, 73, 153},
    {KEY_NPAGE, 81, 161},
    {KEY_IC, 82, 162},
    {KEY_DC, 83, 163},
    // The keypad's own codes, and the shifted forms, which the PC reads as the plain keys.
    {KEY_A1, 71, 151},
    {KEY_A3, 73, 153},
    {KEY_B2, 76, 0},
    {KEY_C1, 79, 159},
    {KEY_C3, 81, 161},
    {KEY_SR, 72, 0},
    {KEY_SF, 80, 0},
    {KEY_SLEFT, 75, 0},
    {KEY_SRIGHT, 77, 0},
    {KEY_SHOME, 71, 0},
    {KEY_SEND, 79, 0},
    {KEY_SPREVIOUS, 73, 0},
    {KEY_SNEXT, 81, 0},
    {KEY_SIC, 82, 0},
    {KEY_SDC, 83, 0},
    {KEY_BTAB, 15, 0},
};

// The PC's Alt scan codes: letters by keyboard row, digits as the function
// keys (terminals often keep F1 or F10 for themselves), and the punctuation
// keys of the enhanced keyboard.
constexpr const char* kAltLetters = "qwertyuiopasdfghjklzxcvbnm";
constexpr std::uint8_t kAltLetterScans[] = {16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 30, 31, 32,
                                            33, 34, 35, 36, 37, 38, 44, 45, 46, 47, 48, 49, 50};
struct AltKey {
  char character;
  std::uint8_t scan;
};
constexpr AltKey kAltPunctuation[] = {
    {'-', 130}, {'=', 131}, {'[', 26},   {']', 27},     {';', 39},
    {'\'', 40}, {'`', 41},  {'\\', 43},  {',', 51},     {'.', 52},
    {'/', 53},  {'\r', 28}, {'\t', 165}, {kDelete, 14}, {kBackspace, 14},
};

// Keys with modifiers that terminfo names by the xterm convention: 3 is
// Alt, 5 is Ctrl, 2 Shift (the PC reads Shift with these keys as the plain keys).
struct NamedKey {
  std::string_view name;
  std::uint8_t scan;
};
constexpr NamedKey kNamedKeys[] = {
    {"kUP5", 141},  {"kDN5", 145},  {"kLFT5", 115}, {"kRIT5", 116}, {"kHOM5", 119}, {"kEND5", 117},
    {"kPRV5", 132}, {"kNXT5", 118}, {"kIC5", 146},  {"kDC5", 147},  {"kUP3", 152},  {"kDN3", 160},
    {"kLFT3", 155}, {"kRIT3", 157}, {"kHOM3", 151}, {"kEND3", 159}, {"kPRV3", 153}, {"kNXT3", 161},
    {"kIC3", 162},  {"kDC3", 163},  {"kUP", 72},    {"kDN", 80},    {"kUP2", 72},   {"kDN2", 80},
};

const CursesKey* FindCursesKey(int code) {
  auto it = std::find_if(std::begin(kCursesKeys), std::end(kCursesKeys),
                         [code](const CursesKey& key) { return key.code == code; });
  return it == std::end(kCursesKeys) ? nullptr : it;
}

bool IsBackspace(const KeyDecoder& decoder, int code) {
  return code == kDelete || code == kBackspace || code == decoder.options.erase_character;
}

void ResetUtf8(KeyDecoder& decoder) { decoder.utf8_have = decoder.utf8_need = 0; }

void FeedUtf8(KeyDecoder& decoder, int byte, DecodedKeys& out);

// A byte with nothing pending.
void FeedPlainByte(KeyDecoder& decoder, int byte, DecodedKeys& out) {
  if (byte == kCtrlC) {
    out.Add(KeyStroke::Break());
  } else if (byte == kEscape) {
    decoder.escape_pending = true;
  } else if (IsBackspace(decoder, byte)) {
    out.Add(KeyStroke::Char(kBackspace));
  } else if (byte == 0) {
    out.Add(KeyStroke::Extended(3));  // Ctrl-@ gives 0 and 3 on a PC
  } else if (byte < 0x80) {
    out.Add(KeyStroke::Char(static_cast<std::uint8_t>(byte)));
  } else {
    FeedUtf8(decoder, byte, out);
  }
}

void FeedUtf8(KeyDecoder& decoder, int byte, DecodedKeys& out) {
  const bool continuation = (byte & 0xC0) == 0x80;
  if (decoder.utf8_need == 0 || !continuation) {
    const bool was_partial = decoder.utf8_need != 0;
    ResetUtf8(decoder);
    if (was_partial && byte < 0x80) {
      FeedPlainByte(decoder, byte, out);
      return;
    }
    decoder.utf8_need = Utf8SequenceLength(static_cast<std::uint8_t>(byte));
    if (decoder.utf8_need == 0) return;  // a stray byte is dropped
  }
  decoder.utf8[decoder.utf8_have++] = static_cast<std::uint8_t>(byte);
  if (decoder.utf8_have < decoder.utf8_need) return;
  char32_t code_point = 0;
  const std::string_view bytes(reinterpret_cast<const char*>(decoder.utf8.data()),
                               static_cast<std::size_t>(decoder.utf8_have));
  const bool valid = DecodeUtf8(bytes, 0, code_point) == decoder.utf8_have;
  ResetUtf8(decoder);
  const int code = valid ? Cp437FromUnicode(code_point) : -1;
  if (code >= 0) out.Add(KeyStroke::Char(static_cast<std::uint8_t>(code)));
}

void FeedCursesKey(int code, bool alt, DecodedKeys& out) {
  const CursesKey* key = FindCursesKey(code);
  if (key == nullptr) return;  // mouse events and keys the PC has not
  if (alt && key->alt_scan != 0) {
    out.Add(KeyStroke::Extended(key->alt_scan));
    return;
  }
  if (alt) out.Add(KeyStroke::Char(kEscape));
  out.Add(KeyStroke::Extended(key->scan));
}

// A key ncurses decoded, with no Esc before it; Backspace and Enter are
// characters on the PC.
void FeedNcursesKey(int code, DecodedKeys& out) {
  if (code == KEY_BACKSPACE) {
    out.Add(KeyStroke::Char(kBackspace));
  } else if (code == KEY_ENTER) {
    out.Add(KeyStroke::Char('\r'));
  } else {
    FeedCursesKey(code, false, out);
  }
}

DecodedKeys FeedAfterEscape(KeyDecoder& decoder, int code) {
  DecodedKeys out;
  decoder.escape_pending = false;
  if (code >= KEY_MIN) {
    FeedCursesKey(code, true, out);
    return out;
  }
  if (const std::uint8_t scan = AltScanCode(code); scan != 0) {
    out.Add(KeyStroke::Extended(scan));
    return out;
  }
  // Not an Alt key: the Esc stands alone and the key is read for itself.
  out.Add(KeyStroke::Char(kEscape));
  FeedPlainByte(decoder, code, out);
  return out;
}

}  // namespace

std::uint8_t AltScanCode(int character) {
  if (character >= 'A' && character <= 'Z') character += 'a' - 'A';
  for (int i = 0; kAltLetters[i] != '\0'; ++i) {
    if (kAltLetters[i] == character) return kAltLetterScans[i];
  }
  if (character >= '1' && character <= '9')
    return static_cast<std::uint8_t>(scan::kF1 + character - '1');
  if (character == '0') return scan::kF10;
  for (const AltKey& key : kAltPunctuation) {
    if (key.character == character) return key.scan;
  }
  return 0;
}

DecodedKeys FeedKey(KeyDecoder& decoder, int code, int gap_ms) {
  DecodedKeys out;
  if (decoder.escape_pending && gap_ms > decoder.options.alt_window_ms) out = FlushKeys(decoder);
  if (decoder.utf8_need != 0 && gap_ms > decoder.options.utf8_window_ms) ResetUtf8(decoder);
  if (decoder.escape_pending) {
    if (code == kEscape) {
      out.Add(KeyStroke::Char(kEscape));  // Esc Esc: the first stands alone, the second waits
      return out;
    }
    const DecodedKeys after = FeedAfterEscape(decoder, code);
    for (int i = 0; i < after.count; ++i) out.Add(after.keys[i]);
    return out;
  }
  if (code >= KEY_MIN) {
    ResetUtf8(decoder);
    FeedNcursesKey(code, out);
    return out;
  }
  if (decoder.utf8_need != 0) {
    FeedUtf8(decoder, code, out);
    return out;
  }
  FeedPlainByte(decoder, code, out);
  return out;
}

DecodedKeys FeedNamedKey(KeyDecoder& decoder, std::string_view name, int /*gap_ms*/) {
  DecodedKeys out = FlushKeys(decoder);
  for (const NamedKey& key : kNamedKeys) {
    if (key.name == name) out.Add(KeyStroke::Extended(key.scan));
  }
  return out;
}

DecodedKeys FlushKeys(KeyDecoder& decoder) {
  DecodedKeys out;
  ResetUtf8(decoder);
  if (decoder.escape_pending) {
    decoder.escape_pending = false;
    out.Add(KeyStroke::Char(kEscape));
  }
  return out;
}

int PendingWaitMs(const KeyDecoder& decoder) {
  if (decoder.escape_pending) return decoder.options.alt_window_ms;
  if (decoder.utf8_need != 0) return decoder.options.utf8_window_ms;
  return -1;
}
