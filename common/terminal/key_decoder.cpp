// The PC key stream from terminal bytes: typed characters, Esc and Alt, and
// every control sequence, control string and mouse report parsed whole.
#include "key_decoder.h"

#include <algorithm>
#include <string_view>

#include "ascii.h"
#include "code_page.h"

namespace {

using ascii::kBackspace, ascii::kBell, ascii::kCtrlC, ascii::kDelete, ascii::kEscape, ascii::kTab;

constexpr std::uint8_t kCancel = 0x18, kSubstitute = 0x1A;  // abort a control string
constexpr int kLargestParameter = 65535;                    // larger values are clamped
constexpr std::uint8_t kAltEscapeScan = 1;                  // Alt+Esc on the PC
constexpr std::uint8_t kCtrlAtScan = 3;                     // Ctrl-@ gives 0 and 3 on a PC
constexpr std::uint8_t kBackTabScan = 15, kCtrlTabScan = 148;

// A control sequence's numbers: the fields between ';', each up to its first
// ':' (the sub-parameters of newer terminals are not needed).
struct Parameters {
  std::array<int, 4> values{};
  int count = 0;
  char marker = 0;  // a private marker '<', '=', '>' or '?' before them
  bool valid = true;
  int operator[](int i) const { return i < count ? values[static_cast<std::size_t>(i)] : 0; }
};

Parameters ParseParameters(const KeyDecoder& d) {
  Parameters p;
  std::string_view text(d.parameters.data(), static_cast<std::size_t>(d.parameter_count));
  if (!text.empty() && text.front() >= '<' && text.front() <= '?') {
    p.marker = text.front();
    text.remove_prefix(1);
  }
  if (text.empty()) return p;
  p.count = 1;
  bool in_sub_parameter = false;
  for (const char c : text) {
    if (c == ';') {
      ++p.count;
      in_sub_parameter = false;
    } else if (c == ':') {
      in_sub_parameter = true;
    } else if (c < '0' || c > '9') {
      p.valid = false;  // a marker in the middle
    } else if (!in_sub_parameter && p.count <= static_cast<int>(p.values.size())) {
      int& value = p.values[static_cast<std::size_t>(p.count - 1)];
      value = std::min(value * 10 + (c - '0'), kLargestParameter);
    }
  }
  return p;
}

// The modifier bits of a modifier parameter (1 + bits), or -1 for modifiers
// the PC has no key for (Super, Hyper). Caps Lock and Num Lock do not count.
int ModifierBits(int parameter) {
  if (parameter <= 1) return 0;
  constexpr int kLocks = 64 | 128, kSuperHyper = 16 | 32;
  const int bits = (parameter - 1) & ~kLocks;
  return (bits & kSuperHyper) != 0 ? -1 : bits;
}

bool IsBackspace(const KeyDecoder& d, int byte) {
  return byte == kDelete || byte == kBackspace || byte == d.options.erase_character;
}

void Reset(KeyDecoder& d) {
  const KeyDecoderOptions options = d.options;
  d = KeyDecoder{};
  d.options = options;
}

void AddScan(DecodedKeys& out, std::uint8_t scan) {
  if (scan != 0) out.Add(KeyStroke::Extended(scan));
}

void FeedGround(KeyDecoder& d, std::uint8_t byte, DecodedKeys& out);

void FeedUtf8(KeyDecoder& d, std::uint8_t byte, DecodedKeys& out) {
  if ((byte & 0xC0) != 0x80) {  // cut short: the partial character is dropped
    Reset(d);
    FeedGround(d, byte, out);
    return;
  }
  d.utf8[static_cast<std::size_t>(d.utf8_have++)] = byte;
  if (d.utf8_have < d.utf8_need) return;
  char32_t code_point = 0;
  const std::string_view bytes(reinterpret_cast<const char*>(d.utf8.data()),
                               static_cast<std::size_t>(d.utf8_have));
  const bool valid = DecodeUtf8(bytes, 0, code_point) == d.utf8_have;
  Reset(d);
  const int code = valid ? Cp437FromUnicode(code_point) : -1;
  if (code >= 0) out.Add(KeyStroke::Char(static_cast<std::uint8_t>(code)));
}

// A byte typed with nothing under way.
void FeedGround(KeyDecoder& d, std::uint8_t byte, DecodedKeys& out) {
  if (byte == kEscape) {
    d.stage = DecoderStage::kEscape;
  } else if (byte == kCtrlC) {
    out.Add(KeyStroke::Break());
  } else if (IsBackspace(d, byte)) {
    out.Add(KeyStroke::Char(kBackspace));
  } else if (byte == 0) {
    out.Add(KeyStroke::Extended(kCtrlAtScan));
  } else if (byte < 0x80) {
    out.Add(KeyStroke::Char(byte));
  } else if ((d.utf8_need = Utf8SequenceLength(byte)) > 1) {
    d.utf8[0] = byte;
    d.utf8_have = 1;
    d.stage = DecoderStage::kUtf8;
  }  // else a stray byte, dropped
}

// Esc and then a byte that opens no sequence: Alt with that key, or, where
// the PC has no Alt code for it, a lone Esc and the key for itself.
void FeedAltKey(KeyDecoder& d, std::uint8_t byte, DecodedKeys& out) {
  if (const std::uint8_t scan = AltScanCode(byte); scan != 0) {
    out.Add(KeyStroke::Extended(scan));
    return;
  }
  out.Add(KeyStroke::Char(kEscape));
  FeedGround(d, byte, out);
}

// Ctrl with a character key as the PC gives it, or 0 when it gives nothing.
int CtrlCharacter(int code) {
  if ((code >= 'a' && code <= 'z') || (code >= 'A' && code <= 'Z')) return code & 0x1F;
  struct CtrlKey {
    int character, code;
  };
  constexpr CtrlKey kCtrlKeys[] = {{'[', 27}, {'\\', 28}, {']', 29}, {'^', 30},
                                   {'6', 30}, {'_', 31},  {'-', 31}, {'\r', ascii::kLineFeed}};
  for (const CtrlKey& key : kCtrlKeys) {
    if (key.character == code) return key.code;
  }
  return 0;
}

// A character key with modifiers (CSI u, modifyOtherKeys, SS3 keypad) as the
// PC gives it.
void AddCharacterKey(int code, int modifiers, DecodedKeys& out) {
  if (modifiers < 0) return;
  if ((modifiers & (modifier::kAlt | modifier::kMeta)) != 0) {
    AddScan(out, code == kEscape ? kAltEscapeScan : AltScanCode(code));
    return;
  }
  if (code == kTab && (modifiers & (modifier::kCtrl | modifier::kShift)) != 0) {
    AddScan(out, (modifiers & modifier::kCtrl) != 0 ? kCtrlTabScan : kBackTabScan);
    return;
  }
  if ((modifiers & modifier::kCtrl) != 0) {
    if (code == ' ' || code == '2' || code == '@') {
      out.Add(KeyStroke::Extended(kCtrlAtScan));
      return;
    }
    if (code == kDelete || code == kBackspace) {
      out.Add(KeyStroke::Char(kDelete));  // Ctrl+Backspace gives 127 on the PC
      return;
    }
    code = CtrlCharacter(code);
    if (code == 0) return;
  } else if ((modifiers & modifier::kShift) != 0 && code >= 'a' && code <= 'z') {
    code -= 'a' - 'A';
  }
  if (code == kCtrlC) {
    out.Add(KeyStroke::Break());
  } else if (code == kDelete || code == kBackspace) {
    out.Add(KeyStroke::Char(kBackspace));
  } else if (code < 0x80) {
    out.Add(KeyStroke::Char(static_cast<std::uint8_t>(code)));
  } else if (const int cp437 = Cp437FromUnicode(static_cast<char32_t>(code)); cp437 >= 0) {
    out.Add(KeyStroke::Char(static_cast<std::uint8_t>(cp437)));
  }
}

void AddKey(TerminalKey key, int modifiers, DecodedKeys& out) {
  if (modifiers >= 0) AddScan(out, PcScanCode(key, modifiers));
}

int Modifiers(const KeyDecoder& d, int parameter) {
  const int bits = ModifierBits(parameter);
  return bits < 0 ? bits : bits | (d.alt ? modifier::kAlt : 0);
}

// The mouse event of a report's button code (xterm's bits: 0-2 the button,
// 3 a release; 4 Shift, 8 Meta, 16 Ctrl; 32 motion; 64 the wheel).
void AddMouse(int button, int column, int row, bool press, DecodedKeys& out) {
  constexpr int kShift = 4, kMotion = 32, kWheel = 64, kMoreButtons = 128;
  if (!press || (button & (kShift | kMotion | kMoreButtons)) != 0) return;
  MouseAction action = MouseAction::kClick;
  if ((button & kWheel) != 0) {
    if ((button & 3) > 1) return;
    action = (button & 3) == 0 ? MouseAction::kWheelUp : MouseAction::kWheelDown;
  } else if ((button & 3) != 0) {
    return;
  }
  out.has_mouse = true;
  out.mouse = {action, column, row};
}

// The whole control sequence: one key or nothing.
void FinishCsi(const KeyDecoder& d, std::uint8_t final_byte, DecodedKeys& out) {
  const Parameters p = ParseParameters(d);
  if (d.malformed || !p.valid || d.intermediate != 0) return;
  if (p.marker == '<' && (final_byte == 'M' || final_byte == 'm') && p.count == 3)
    return AddMouse(p[0], p[1], p[2], final_byte == 'M', out);  // SGR (1006)
  if (p.marker != 0) return;                                    // the terminal's replies
  switch (final_byte) {
    case '~':
      if (p[0] == 27 && p.count >= 3) return AddCharacterKey(p[2], Modifiers(d, p[1]), out);
      return AddKey(KeyOfNumber(p[0]), Modifiers(d, p[1]), out);
    case '$':  // rxvt: with Shift, with Ctrl, with both
      return AddKey(KeyOfNumber(p[0]), Modifiers(d, 1 + modifier::kShift), out);
    case '^':
      return AddKey(KeyOfNumber(p[0]), Modifiers(d, 1 + modifier::kCtrl), out);
    case '@':
      return AddKey(KeyOfNumber(p[0]), Modifiers(d, 1 + modifier::kCtrl + modifier::kShift), out);
    case 'u':
      return AddCharacterKey(p[0], Modifiers(d, p[1]), out);
    case 'Z':
      return AddCharacterKey(kTab, Modifiers(d, p[1]) | modifier::kShift, out);
    default:
      break;
  }
  const TerminalKey key = KeyOfFinal(final_byte, false);
  if (key == TerminalKey::kNone || p.count > 2 || (p.count == 2 && p[0] > 1)) return;
  const int rxvt_shift = final_byte >= 'a' && final_byte <= 'd' ? modifier::kShift : 0;
  const int modifiers = Modifiers(d, p.count == 2 ? p[1] : p[0]);
  AddKey(key, modifiers < 0 ? modifiers : modifiers | rxvt_shift, out);
}

void FinishSs3(const KeyDecoder& d, std::uint8_t final_byte, DecodedKeys& out) {
  const Parameters p = ParseParameters(d);
  const int modifiers = Modifiers(d, p[0]);
  const TerminalKey key = KeyOfFinal(final_byte, true);
  if (key != TerminalKey::kNone) {
    const int rxvt_ctrl = final_byte >= 'a' && final_byte <= 'd' ? modifier::kCtrl : 0;
    AddKey(key, modifiers < 0 ? modifiers : modifiers | rxvt_ctrl, out);
  } else if (const int character = KeypadCharacter(final_byte); character >= 0) {
    AddCharacterKey(character, modifiers, out);
  }
}

// A byte that cannot stand inside a sequence: the sequence is dropped and
// the byte read for itself.
void Abandon(KeyDecoder& d, std::uint8_t byte, DecodedKeys& out) {
  Reset(d);
  FeedGround(d, byte, out);
}

void AddParameter(KeyDecoder& d, std::uint8_t byte) {
  d.digits_only = d.digits_only && byte >= '0' && byte <= '9';
  if (d.intermediate != 0 || d.parameter_count >= static_cast<int>(d.parameters.size())) {
    d.malformed = true;
    return;
  }
  d.parameters[static_cast<std::size_t>(d.parameter_count++)] = static_cast<char>(byte);
}

// rxvt ends its shifted keys with '$', an intermediate byte by the
// standard: it is the end when a single number comes before it. A number
// longer than the room for parameters counts whole, so that an overlong
// sequence with other bytes in it runs on to its own final byte.
bool IsRxvtShiftEnd(const KeyDecoder& d, std::uint8_t byte) {
  return byte == '$' && d.intermediate == 0 && d.parameter_count > 0 && d.digits_only;
}

void FeedCsi(KeyDecoder& d, std::uint8_t byte, DecodedKeys& out) {
  if (d.length == 0 && byte == '[') {
    d.stage = DecoderStage::kLinuxFunction;
    return;
  }
  if (d.length == 0 && byte == 'M') {
    d.stage = DecoderStage::kMouseBytes;
    return;
  }
  ++d.length;
  if (byte >= 0x30 && byte <= 0x3F) {
    AddParameter(d, byte);
  } else if (IsRxvtShiftEnd(d, byte) || (byte >= 0x40 && byte <= 0x7E)) {
    FinishCsi(d, byte, out);
    Reset(d);
  } else if (byte >= 0x20 && byte <= 0x2F) {
    d.intermediate = byte;
  } else {
    Abandon(d, byte, out);
  }
}

void FeedSs3(KeyDecoder& d, std::uint8_t byte, DecodedKeys& out) {
  ++d.length;
  if (byte >= '0' && byte <= '9' && d.parameter_count < 2) {
    AddParameter(d, byte);
  } else if (byte >= 0x20 && byte <= 0x7E) {
    FinishSs3(d, byte, out);
    Reset(d);
  } else {
    Abandon(d, byte, out);
  }
}

// The Linux console's F1-F5: Esc [ [ A to Esc [ [ E.
void FeedLinuxFunction(KeyDecoder& d, std::uint8_t byte, DecodedKeys& out) {
  if (byte < 0x20 || byte > 0x7E) return Abandon(d, byte, out);
  if (byte >= 'A' && byte <= 'E') {
    const auto key = static_cast<TerminalKey>(static_cast<int>(TerminalKey::kF1) + byte - 'A');
    AddKey(key, Modifiers(d, 1), out);
  }
  Reset(d);
}

// An X10 mouse report: button, column and row, each a byte from 32 up.
void FeedMouseBytes(KeyDecoder& d, std::uint8_t byte, DecodedKeys& out) {
  if (byte < 0x20) return Abandon(d, byte, out);
  d.mouse_bytes[static_cast<std::size_t>(d.length)] = static_cast<std::uint8_t>(byte - 0x20);
  if (++d.length < 3) return;
  const int button = d.mouse_bytes[0];
  AddMouse(button, d.mouse_bytes[1], d.mouse_bytes[2], (button & 3) != 3, out);
  Reset(d);
}

void FeedString(KeyDecoder& d, std::uint8_t byte) {
  if (byte == kEscape) {
    d.stage = DecoderStage::kStringEscape;
  } else if (byte == kBell || byte == kCancel || byte == kSubstitute) {
    Reset(d);
  } else {
    ++d.length;
  }
}

void FeedEscape(KeyDecoder& d, std::uint8_t byte, DecodedKeys& out);

// Esc inside a control string: ST (Esc \) ends it; any other byte ends it
// too and starts a sequence of its own, as terminals do.
void FeedStringEscape(KeyDecoder& d, std::uint8_t byte, DecodedKeys& out) {
  Reset(d);
  if (byte == '\\') return;
  d.stage = DecoderStage::kEscape;
  FeedEscape(d, byte, out);
}

void FeedEscape(KeyDecoder& d, std::uint8_t byte, DecodedKeys& out) {
  d.opener = byte;
  d.length = 0;
  switch (byte) {
    case '[':
      d.stage = DecoderStage::kCsi;
      return;
    case 'O':
      d.stage = DecoderStage::kSs3;
      return;
    case ']':  // OSC
    case 'P':  // DCS
    case '_':  // APC
    case '^':  // PM
    case 'X':  // SOS
      d.stage = DecoderStage::kString;
      return;
    case kEscape:
      d.stage = DecoderStage::kEscapeEscape;
      return;
    default:
      Reset(d);
      FeedAltKey(d, byte, out);
  }
}

// Esc Esc and a sequence: Alt with that sequence's key (rxvt's Alt). Esc Esc
// and anything else: the first Esc stands alone.
void FeedEscapeEscape(KeyDecoder& d, std::uint8_t byte, DecodedKeys& out) {
  if (byte == '[' || byte == 'O') {
    d.alt = true;
  } else {
    out.Add(KeyStroke::Char(kEscape));
  }
  FeedEscape(d, byte, out);
}

// Only the opener of a sequence or string has come (Esc [, Esc O, Esc ]...).
bool OnlyOpener(const KeyDecoder& d) {
  switch (d.stage) {
    case DecoderStage::kCsi:
    case DecoderStage::kSs3:
    case DecoderStage::kString:
      return d.length == 0;
    default:
      return false;
  }
}

int WindowMs(const KeyDecoder& d) {
  switch (d.stage) {
    case DecoderStage::kGround:
      return -1;
    case DecoderStage::kEscape:
    case DecoderStage::kEscapeEscape:
      return d.options.escape_ms;
    case DecoderStage::kUtf8:
      return d.options.utf8_ms;
    default:
      return OnlyOpener(d) ? d.options.escape_ms : d.options.sequence_ms;
  }
}

}  // namespace

std::uint8_t AltScanCode(int character) {
  // The PC's Alt scan codes: letters by keyboard row, digits as the function
  // keys (terminals often keep F1 or F10 for themselves), and the
  // punctuation keys of the enhanced keyboard.
  constexpr std::string_view kAltLetters = "qwertyuiopasdfghjklzxcvbnm";
  constexpr std::uint8_t kAltLetterScans[] = {16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 30, 31, 32,
                                              33, 34, 35, 36, 37, 38, 44, 45, 46, 47, 48, 49, 50};
  struct AltKey {
    int character;
    std::uint8_t scan;
  };
  constexpr AltKey kAltPunctuation[] = {
      {'-', 130}, {'=', 131}, {'[', 26},   {']', 27},     {';', 39},
      {'\'', 40}, {'`', 41},  {'\\', 43},  {',', 51},     {'.', 52},
      {'/', 53},  {'\r', 28}, {'\t', 165}, {kDelete, 14}, {kBackspace, 14},
  };
  if (character >= 'A' && character <= 'Z') character += 'a' - 'A';
  if (character > 0 && character < 128) {
    if (const auto at = kAltLetters.find(static_cast<char>(character));
        at != std::string_view::npos)
      return kAltLetterScans[at];
  }
  if (character >= '1' && character <= '9')
    return static_cast<std::uint8_t>(scan::kF1 + character - '1');
  if (character == '0') return scan::kF10;
  for (const AltKey& key : kAltPunctuation) {
    if (key.character == character) return key.scan;
  }
  return 0;
}

DecodedKeys FeedByte(KeyDecoder& d, std::uint8_t byte, int gap_ms) {
  DecodedKeys out;
  if (const int window = WindowMs(d); window >= 0 && gap_ms > window) out = FlushKeys(d);
  switch (d.stage) {
    case DecoderStage::kGround:
      FeedGround(d, byte, out);
      break;
    case DecoderStage::kEscape:
      FeedEscape(d, byte, out);
      break;
    case DecoderStage::kEscapeEscape:
      FeedEscapeEscape(d, byte, out);
      break;
    case DecoderStage::kCsi:
      FeedCsi(d, byte, out);
      break;
    case DecoderStage::kSs3:
      FeedSs3(d, byte, out);
      break;
    case DecoderStage::kLinuxFunction:
      FeedLinuxFunction(d, byte, out);
      break;
    case DecoderStage::kMouseBytes:
      FeedMouseBytes(d, byte, out);
      break;
    case DecoderStage::kString:
      FeedString(d, byte);
      break;
    case DecoderStage::kStringEscape:
      FeedStringEscape(d, byte, out);
      break;
    case DecoderStage::kUtf8:
      FeedUtf8(d, byte, out);
      break;
  }
  return out;
}

DecodedKeys FlushKeys(KeyDecoder& d) {
  DecodedKeys out;
  const bool alt = d.alt;
  const std::uint8_t opener = d.opener;
  if (d.stage == DecoderStage::kEscape) {
    out.Add(KeyStroke::Char(kEscape));
  } else if (d.stage == DecoderStage::kEscapeEscape) {
    out.Add(KeyStroke::Char(kEscape));
    out.Add(KeyStroke::Char(kEscape));
  } else if (OnlyOpener(d)) {
    // What a person types as Alt+[, Alt+O or Alt+]: Esc and the character.
    Reset(d);
    if (alt) out.Add(KeyStroke::Char(kEscape));
    FeedAltKey(d, opener, out);
  }
  Reset(d);
  return out;
}

int PendingWaitMs(const KeyDecoder& d) { return WindowMs(d); }
