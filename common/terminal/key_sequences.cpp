// The tables behind the key decoder: which key each terminal sequence names,
// and which PC scan code each key gives with its modifiers.
#include <algorithm>

#include "key_decoder.h"

namespace {

// Final bytes of CSI and SS3 key sequences. The rxvt forms a..d are the
// arrows with Shift after CSI and with Ctrl after SS3; the decoder adds that
// modifier.
struct FinalKey {
  std::uint8_t final_byte;
  TerminalKey key;
};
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
constexpr const char* kKeypadFinals = "jklmnopqrstuvwxyXMI";
constexpr const char* kKeypadCharacters = "*+,-./0123456789=\r\t";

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
  return TerminalKey::kNone;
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

std::uint8_t PcScanCode(TerminalKey key, int modifiers) {
  const auto* entry = std::find_if(std::begin(kPcCodes), std::end(kPcCodes),
                                   [key](const PcCodes& codes) { return codes.key == key; });
  if (entry == std::end(kPcCodes)) return 0;
  if ((modifiers & (modifier::kAlt | modifier::kMeta)) != 0) return entry->alt;
  if ((modifiers & modifier::kCtrl) != 0) return entry->ctrl;
  if ((modifiers & modifier::kShift) != 0) return entry->shift;
  return entry->plain;
}
