// The tables behind the key decoder: which key each terminal sequence names,
// and which PC scan code each key gives with its modifiers.
#include <algorithm>
#include <string_view>

#include "key_decoder.h"

namespace {

// Final bytes of CSI and SS3 key sequences. The rxvt forms a..d are the
// arrows with Shift after CSI and with Ctrl after SS3; the decoder adds that
// modifier.
struct FinalKey {
  std::uint8_t final_byte;
  TerminalKey key;
};
// PuTTY's VT100+ function keys after SS3 P..S. As CSI finals these are not
// keys (SS3 X was the application keypad's "=", which PC keyboards lack).
constexpr FinalKey kSs3FunctionKeys[] = {
    {'T', TerminalKey::kF5},  {'U', TerminalKey::kF6},  {'V', TerminalKey::kF7},
    {'W', TerminalKey::kF8},  {'X', TerminalKey::kF9},  {'Y', TerminalKey::kF10},
    {'Z', TerminalKey::kF11}, {'[', TerminalKey::kF12},
};
// PuTTY's SCO function keys: CSI M, N, O ... X.
constexpr std::uint8_t kScoFirstFinal = 'M', kScoLastFinal = 'X';
constexpr FinalKey kFinalKeys[] = {
    {'A', TerminalKey::kUp},     {'B', TerminalKey::kDown},   {'C', TerminalKey::kRight},
    {'D', TerminalKey::kLeft},   {'H', TerminalKey::kHome},   {'F', TerminalKey::kEnd},
    {'E', TerminalKey::kCentre}, {'G', TerminalKey::kCentre}, {'P', TerminalKey::kF1},
    {'Q', TerminalKey::kF2},     {'R', TerminalKey::kF3},     {'S', TerminalKey::kF4},
    {'a', TerminalKey::kUp},     {'b', TerminalKey::kDown},   {'c', TerminalKey::kRight},
    {'d', TerminalKey::kLeft},
};

// CSI n ~ (and rxvt's n $, n ^, n @): VT220's editing keys 1-6, rxvt's Home
// and End 7 and 8, the function keys 11-24. F13-F20 (25-34), which some
// terminals send for Shift with F3-F10, are keys the PC does not have.
struct NumberKey {
  int number;
  TerminalKey key;
};
constexpr NumberKey kNumberKeys[] = {
    {1, TerminalKey::kHome}, {2, TerminalKey::kInsert}, {3, TerminalKey::kDelete},
    {4, TerminalKey::kEnd},  {5, TerminalKey::kPageUp}, {6, TerminalKey::kPageDown},
    {7, TerminalKey::kHome}, {8, TerminalKey::kEnd},    {11, TerminalKey::kF1},
    {12, TerminalKey::kF2},  {13, TerminalKey::kF3},    {14, TerminalKey::kF4},
    {15, TerminalKey::kF5},  {17, TerminalKey::kF6},    {18, TerminalKey::kF7},
    {19, TerminalKey::kF8},  {20, TerminalKey::kF9},    {21, TerminalKey::kF10},
    {23, TerminalKey::kF11}, {24, TerminalKey::kF12},
};

// SS3 in the application keypad mode: the keypad's characters.
constexpr const char* kKeypadFinals = "jklmnopqrstuvwxyMI";
constexpr const char* kKeypadCharacters = "*+,-./0123456789\r\t";

// The kitty keyboard protocol's keypad: its characters from key code 57399
// (0 to 9, decimal point, divide, multiply, minus, plus, Enter, equals,
// separator), then its editing keys from 57417.
constexpr int kKittyKeypadFirst = 57399;
constexpr std::string_view kKittyKeypadCharacters = "0123456789./*-+\r=,";
constexpr int kKittyKeypadKeysFirst = kKittyKeypadFirst + 18;
constexpr TerminalKey kKittyKeypadKeys[] = {
    TerminalKey::kLeft,   TerminalKey::kRight,    TerminalKey::kUp,     TerminalKey::kDown,
    TerminalKey::kPageUp, TerminalKey::kPageDown, TerminalKey::kHome,   TerminalKey::kEnd,
    TerminalKey::kInsert, TerminalKey::kDelete,   TerminalKey::kCentre,
};

// The PC's scan codes: plain, with Shift, with Ctrl, with Alt (0: none).
struct PcCodes {
  TerminalKey key;
  std::uint8_t plain, shift, ctrl, alt;
};
constexpr PcCodes kPcCodes[] = {
    {TerminalKey::kUp, 72, 72, 141, 152},     {TerminalKey::kDown, 80, 80, 145, 160},
    {TerminalKey::kLeft, 75, 75, 115, 155},   {TerminalKey::kRight, 77, 77, 116, 157},
    {TerminalKey::kHome, 71, 71, 119, 151},   {TerminalKey::kEnd, 79, 79, 117, 159},
    {TerminalKey::kPageUp, 73, 73, 132, 153}, {TerminalKey::kPageDown, 81, 81, 118, 161},
    {TerminalKey::kInsert, 82, 82, 146, 162}, {TerminalKey::kDelete, 83, 83, 147, 163},
    {TerminalKey::kCentre, 76, 76, 143, 0},   {TerminalKey::kF1, 59, 84, 94, 104},
    {TerminalKey::kF2, 60, 85, 95, 105},      {TerminalKey::kF3, 61, 86, 96, 106},
    {TerminalKey::kF4, 62, 87, 97, 107},      {TerminalKey::kF5, 63, 88, 98, 108},
    {TerminalKey::kF6, 64, 89, 99, 109},      {TerminalKey::kF7, 65, 90, 100, 110},
    {TerminalKey::kF8, 66, 91, 101, 111},     {TerminalKey::kF9, 67, 92, 102, 112},
    {TerminalKey::kF10, 68, 93, 103, 113},    {TerminalKey::kF11, 133, 135, 137, 139},
    {TerminalKey::kF12, 134, 136, 138, 140},
};

}  // namespace

TerminalKey KeyOfFinal(std::uint8_t final_byte, bool ss3) {
  // CSI G is the Linux console's keypad 5; SS3 G is nothing.
  if (ss3 && final_byte == 'G') return TerminalKey::kNone;
  for (const FinalKey& entry : kFinalKeys) {
    if (entry.final_byte == final_byte) return entry.key;
  }
  if (!ss3) return TerminalKey::kNone;
  for (const FinalKey& entry : kSs3FunctionKeys) {
    if (entry.final_byte == final_byte) return entry.key;
  }
  return TerminalKey::kNone;
}

TerminalKey ScoFunctionKey(std::uint8_t final_byte) {
  if (final_byte < kScoFirstFinal || final_byte > kScoLastFinal) return TerminalKey::kNone;
  return static_cast<TerminalKey>(static_cast<int>(TerminalKey::kF1) + final_byte - kScoFirstFinal);
}

TerminalKey KeyOfNumber(int number) {
  for (const NumberKey& entry : kNumberKeys) {
    if (entry.number == number) return entry.key;
  }
  return TerminalKey::kNone;
}

int KeypadCharacter(std::uint8_t final_byte) {
  for (int i = 0; kKeypadFinals[i] != '\0'; ++i) {
    if (static_cast<std::uint8_t>(kKeypadFinals[i]) == final_byte) {
      return static_cast<unsigned char>(kKeypadCharacters[i]);
    }
  }
  return -1;
}

int KittyKeypadCharacter(int code) {
  const int index = code - kKittyKeypadFirst;
  if (index < 0 || index >= static_cast<int>(kKittyKeypadCharacters.size())) return -1;
  return kKittyKeypadCharacters[static_cast<std::size_t>(index)];
}

TerminalKey KittyKeypadKey(int code) {
  const int index = code - kKittyKeypadKeysFirst;
  if (index < 0 || index >= static_cast<int>(std::size(kKittyKeypadKeys)))
    return TerminalKey::kNone;
  return kKittyKeypadKeys[static_cast<std::size_t>(index)];
}

std::uint8_t PcScanCode(TerminalKey key, int modifiers) {
  const auto* entry = std::find_if(std::begin(kPcCodes), std::end(kPcCodes),
                                   [key](const PcCodes& codes) { return codes.key == key; });
  if (entry == std::end(kPcCodes)) return 0;
  if ((modifiers & (modifier::kAlt | modifier::kMeta)) != 0) return entry->alt;
  if ((modifiers & modifier::kCtrl) != 0) return entry->ctrl;
  if ((modifiers & modifier::kShift) != 0) return entry->shift;
  return entry->plain;
}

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
      {'-', 130}, {'=', 131}, {'[', 26},   {']', 27}, {';', 39},
      {'\'', 40}, {'`', 41},  {'\\', 43},  {',', 51}, {'.', 52},
      {'/', 53},  {'\r', 28}, {'\t', 165}, {127, 14}, {'\b', 14},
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

void AddScan(DecodedKeys& out, std::uint8_t scan) {
  if (scan != 0) out.Add(KeyStroke::Extended(scan));
}
