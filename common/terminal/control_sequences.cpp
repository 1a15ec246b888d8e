// What a complete control sequence or SS3 key stands for: one PC key, a
// mouse event, the start of a paste, or nothing.
#include <algorithm>
#include <string_view>

#include "ascii.h"
#include "code_page.h"
#include "key_decoder.h"

namespace {

using ascii::kBackspace, ascii::kCtrlC, ascii::kDelete, ascii::kEscape, ascii::kTab;

constexpr int kLargestParameter = 65535;    // larger values are clamped
constexpr std::uint8_t kAltEscapeScan = 1;  // Alt+Esc on the PC
constexpr std::uint8_t kBackTabScan = 15, kCtrlTabScan = 148;
constexpr int kPasteStart = 200;
// The kitty keyboard protocol's event types, the second sub-parameter of
// the modifiers: a press, a repeat (a press again) and a release.
constexpr int kKeyReleased = 3;
// modifyOtherKeys: CSI 27 ; modifiers ; character ~.
constexpr int kModifiedCharacter = 27;

// A control sequence's numbers: the fields between ';', each with its
// sub-parameters between ':' (the kitty keyboard protocol's shifted key and
// event type).
struct Parameters {
  static constexpr int kFields = 4, kSubs = 3;
  std::array<std::array<int, kSubs>, kFields> values{};
  std::array<int, kFields> subs{};  // the sub-parameters each field has, 0 for an empty one
  int count = 0;
  char marker = 0;  // a private marker '<', '=', '>' or '?' before them
  bool valid = true;
  int operator[](int field) const { return Sub(field, 0, 0); }
  // A sub-parameter, or `absent` where the sequence leaves it out.
  int Sub(int field, int sub, int absent) const {
    if (field >= std::min(count, kFields) || sub >= subs[static_cast<std::size_t>(field)])
      return absent;
    return values[static_cast<std::size_t>(field)][static_cast<std::size_t>(sub)];
  }
};

void AddDigit(Parameters& p, int field, int sub, char digit) {
  if (field >= Parameters::kFields || sub >= Parameters::kSubs) return;
  const auto f = static_cast<std::size_t>(field);
  p.subs[f] = std::max(p.subs[f], sub + 1);
  int& value = p.values[f][static_cast<std::size_t>(sub)];
  value = std::min(value * 10 + (digit - '0'), kLargestParameter);
}

Parameters ParseParameters(std::string_view text) {
  Parameters p;
  if (!text.empty() && text.front() >= '<' && text.front() <= '?') {
    p.marker = text.front();
    text.remove_prefix(1);
  }
  if (text.empty()) return p;
  p.count = 1;
  int sub = 0;
  for (const char c : text) {
    if (c == ';') {
      ++p.count;
      sub = 0;
    } else if (c == ':') {
      ++sub;
    } else if (c < '0' || c > '9') {
      p.valid = false;  // a marker in the middle
    } else {
      AddDigit(p, p.count - 1, sub, c);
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

int Modifiers(bool alt, int parameter) {
  const int bits = ModifierBits(parameter);
  return bits < 0 ? bits : bits | (alt ? modifier::kAlt : 0);
}

void AddKey(TerminalKey key, int modifiers, DecodedKeys& out) {
  if (modifiers >= 0) AddScan(out, PcScanCode(key, modifiers));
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

// The character of a key without Alt, Ctrl or Tab: as the PC gives it, or
// nothing for a character code page 437 lacks. Character 0 is never one:
// it is the PC's mark of an extended key.
void AddPlainCharacter(int code, DecodedKeys& out) {
  if (code == kCtrlC) {
    out.Add(KeyStroke::Break());
  } else if (code == kDelete || code == kBackspace) {
    out.Add(KeyStroke::Char(kBackspace));
  } else if (code > 0 && code < 0x80) {
    out.Add(KeyStroke::Char(static_cast<std::uint8_t>(code)));
  } else if (const int cp437 = code >= 0x80 ? Cp437FromUnicode(static_cast<char32_t>(code)) : -1;
             cp437 > 0) {
    out.Add(KeyStroke::Char(static_cast<std::uint8_t>(cp437)));
  }
}

void AddCtrlCharacter(int code, DecodedKeys& out) {
  if (code == ' ' || code == '2' || code == '@') {
    out.Add(KeyStroke::Extended(kCtrlAtScan));
  } else if (code == kDelete || code == kBackspace) {
    out.Add(KeyStroke::Char(kDelete));  // Ctrl+Backspace gives 127 on the PC
  } else if (const int control = CtrlCharacter(code); control != 0) {
    AddPlainCharacter(control, out);
  }
}

// A character key with modifiers (CSI u, modifyOtherKeys, SS3 keypad) as the
// PC gives it.
void AddCharacterKey(int code, int modifiers, DecodedKeys& out) {
  if (modifiers < 0) return;
  if ((modifiers & (modifier::kAlt | modifier::kMeta)) != 0) {
    AddScan(out, code == kEscape ? kAltEscapeScan : AltScanCode(code));
  } else if (code == kTab && (modifiers & (modifier::kCtrl | modifier::kShift)) != 0) {
    AddScan(out, (modifiers & modifier::kCtrl) != 0 ? kCtrlTabScan : kBackTabScan);
  } else if ((modifiers & modifier::kCtrl) != 0) {
    AddCtrlCharacter(code, out);
  } else if ((modifiers & modifier::kShift) != 0 && code >= 'a' && code <= 'z') {
    AddPlainCharacter(code - ('a' - 'A'), out);
  } else {
    AddPlainCharacter(code, out);
  }
}

// CSI u, the kitty keyboard protocol's form: the key's code, with the key
// Shift makes of it as the second sub-parameter when the terminal gives it;
// its keypad keys are the PC's.
void AddCodedKey(const Parameters& p, bool alt, DecodedKeys& out) {
  int modifiers = Modifiers(alt, p[1]);
  int code = p[0];
  if (const int shifted = p.Sub(0, 1, 0);
      shifted > 0 && modifiers > 0 && (modifiers & modifier::kShift) != 0) {
    code = shifted;
    modifiers &= ~modifier::kShift;
  }
  if (const TerminalKey key = KittyKeypadKey(code); key != TerminalKey::kNone)
    return AddKey(key, modifiers, out);
  if (const int character = KittyKeypadCharacter(code); character >= 0) code = character;
  AddCharacterKey(code, modifiers, out);
}

void AddNumberedKey(const Parameters& p, bool alt, DecodedKeys& out) {
  if (p[0] == kModifiedCharacter && p.count >= 3)
    return AddCharacterKey(p[2], Modifiers(alt, p[1]), out);
  AddKey(KeyOfNumber(p[0]), Modifiers(alt, p[1]), out);
}

// rxvt's $, ^ and @ after a key's number: with Shift, with Ctrl, with both.
int RxvtModifierParameter(std::uint8_t final_byte) {
  switch (final_byte) {
    case '$':
      return 1 + modifier::kShift;
    case '^':
      return 1 + modifier::kCtrl;
    case '@':
      return 1 + modifier::kCtrl + modifier::kShift;
    default:
      return 0;
  }
}

// A key named by its final byte: xterm's forms (CSI A, CSI 1;5A, the older
// CSI 5A), rxvt's shifted arrows (CSI a..d) and PuTTY's SCO function keys
// (CSI M..X with nothing before the final byte).
void AddLetterKey(const Parameters& p, std::uint8_t final_byte, bool alt, DecodedKeys& out) {
  if (p.count == 0) {
    if (const TerminalKey sco = ScoFunctionKey(final_byte); sco != TerminalKey::kNone)
      return AddKey(sco, Modifiers(alt, 1), out);
  }
  const TerminalKey key = KeyOfFinal(final_byte, false);
  if (key == TerminalKey::kNone || p.count > 2 || (p.count == 2 && p[0] > 1)) return;
  const int rxvt_shift = final_byte >= 'a' && final_byte <= 'd' ? modifier::kShift : 0;
  const int modifiers = Modifiers(alt, p.count == 2 ? p[1] : p[0]);
  AddKey(key, modifiers < 0 ? modifiers : modifiers | rxvt_shift, out);
}

}  // namespace

bool StartsPaste(const ControlSequence& s) {
  if (s.malformed || s.intermediate != 0 || s.final_byte != '~') return false;
  const Parameters p = ParseParameters(s.parameters);
  return p.valid && p.marker == 0 && p.count == 1 && p.subs[0] == 1 && p[0] == kPasteStart;
}

void AddSequenceKeys(const ControlSequence& s, DecodedKeys& out) {
  const Parameters p = ParseParameters(s.parameters);
  if (s.malformed || !p.valid || s.intermediate != 0) return;
  if (p.marker == '<' && (s.final_byte == 'M' || s.final_byte == 'm') && p.count == 3)
    return AddMouseReport(p[0], p[1], p[2], s.final_byte == 'M', out);  // SGR (1006)
  if (p.marker != 0) return;                                            // the terminal's replies
  if (p.Sub(1, 1, 1) == kKeyReleased) return;
  if (const int rxvt = RxvtModifierParameter(s.final_byte); rxvt != 0)
    return AddKey(KeyOfNumber(p[0]), Modifiers(s.alt, rxvt), out);
  switch (s.final_byte) {
    case '~':
      return AddNumberedKey(p, s.alt, out);
    case 'u':
      return AddCodedKey(p, s.alt, out);
    case 'Z':
      return AddCharacterKey(kTab, Modifiers(s.alt, p[1]) | modifier::kShift, out);
    default:
      return AddLetterKey(p, s.final_byte, s.alt, out);
  }
}

void AddSs3Keys(std::string_view digits, std::uint8_t final_byte, bool alt, DecodedKeys& out) {
  const Parameters p = ParseParameters(digits);
  const int modifiers = Modifiers(alt, p[0]);
  const TerminalKey key = KeyOfFinal(final_byte, true);
  if (key != TerminalKey::kNone) {
    const int rxvt_ctrl = final_byte >= 'a' && final_byte <= 'd' ? modifier::kCtrl : 0;
    AddKey(key, modifiers < 0 ? modifiers : modifiers | rxvt_ctrl, out);
  } else if (const int character = KeypadCharacter(final_byte); character >= 0) {
    AddCharacterKey(character, modifiers, out);
  }
}

// xterm's bits: 0-2 the button, 3 a release in the X10 form; 4 Shift, 8
// Meta, 16 Ctrl; 32 motion; 64 the wheel.
void AddMouseReport(int button, int column, int row, bool press, DecodedKeys& out) {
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
