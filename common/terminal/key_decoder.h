// Terminal input bytes into the PC key stream.
//
// A pure state machine over bytes and time: the caller feeds each byte with
// the time since the one before and, when no byte came within PendingWaitMs,
// calls FlushKeys. Nothing here reads a clock or the terminal, so tests feed
// bytes and times.
//
// Input is parsed by its structure (ECMA-48), not by what terminfo names: a
// control sequence (ESC [ parameters intermediates final), an SS3 key (ESC O
// final), a control string (ESC ] / ESC P / ESC _ / ESC ^ / ESC X up to BEL
// or ESC \) and a mouse report each become exactly one PC key or nothing;
// their bytes never arrive as characters. Mouse reports (X10 and SGR) come
// out as mouse events, never as keys.
#pragma once

#include <array>
#include <cstdint>

#include "display.h"

struct KeyDecoderOptions {
  // Esc followed within this time by more input starts a sequence or is
  // Alt+key (terminals send Alt+x as Esc x in one write); alone, it is given
  // after this time. Also how long the opening of a sequence a person can
  // type (Esc [, Esc O) waits before it counts as that Alt key.
  int escape_ms = 25;
  // A sequence under way that no more bytes follow within this time is
  // dropped whole (a terminal sends a sequence in one write; a stall is a
  // broken one).
  int sequence_ms = 100;
  // The bytes of one UTF-8 character arrive together; a partial one older
  // than this is dropped.
  int utf8_ms = 50;
  // The terminal's erase character; 127 and 8 are Backspace as well.
  int erase_character = 127;
};

// Where the decoder stands in the input.
enum class DecoderStage : std::uint8_t {
  kGround,
  kEscape,         // Esc
  kEscapeEscape,   // Esc Esc: a lone Esc, or Alt with the sequence that follows
  kCsi,            // Esc [ and its parameters and intermediates so far
  kSs3,            // Esc O and a modifier digit or two
  kLinuxFunction,  // Esc [ [: the Linux console's F1-F5 follow
  kMouseBytes,     // Esc [ M: the three bytes of an X10 mouse report follow
  kString,         // the body of a control string
  kStringEscape,   // Esc inside a control string: ST, or the string is over
  kUtf8,           // the bytes of a UTF-8 character so far
};

struct KeyDecoder {
  KeyDecoderOptions options;
  DecoderStage stage = DecoderStage::kGround;
  bool alt = false;         // the sequence under way came after an Esc of its own
  std::uint8_t opener = 0;  // the byte after Esc that opened the sequence or string
  int length = 0;           // bytes of the sequence after its opener
  bool malformed = false;   // parameters too long, or out of order
  std::uint8_t intermediate = 0;
  std::array<char, 32> parameters{};
  int parameter_count = 0;
  // Every parameter byte so far a digit, those beyond the room for them too.
  bool digits_only = true;
  std::array<std::uint8_t, 3> mouse_bytes{};  // an X10 report's button, column, row
  std::array<std::uint8_t, 4> utf8{};
  int utf8_have = 0;  // bytes of a UTF-8 character received so far
  int utf8_need = 0;  // its length
};

// The keys one byte (or one time-out) completes: none, or a few (a timed-out
// Esc before the key, a broken sequence's following byte).
struct DecodedKeys {
  std::array<KeyStroke, 4> keys{};
  int count = 0;
  void Add(KeyStroke key) {
    if (count < static_cast<int>(keys.size())) keys[static_cast<std::size_t>(count++)] = key;
  }
  // A mouse report this byte completed, after the keys: a press of the
  // first button or the wheel (releases, motion, other buttons and Shift,
  // which keeps the terminal's own selection, give none).
  bool has_mouse = false;
  MouseEvent mouse;
  friend bool operator==(const DecodedKeys&, const DecodedKeys&) = default;
};

// key_decoder.cpp
// One input byte, gap_ms after the one before.
DecodedKeys FeedByte(KeyDecoder& decoder, std::uint8_t byte, int gap_ms);
// No more input came within PendingWaitMs: a pending Esc is a lone Esc, the
// opening of a sequence its Alt key, anything else under way is dropped.
DecodedKeys FlushKeys(KeyDecoder& decoder);
// How long to wait for more input before FlushKeys; -1 when nothing is
// pending (wait for as long as it takes).
int PendingWaitMs(const KeyDecoder& decoder);
// The PC scan code of Alt with the key (a letter, a digit, punctuation), or 0.
std::uint8_t AltScanCode(int character);

// key_sequences.cpp
// The keys a terminal's sequences name, before their modifiers.
enum class TerminalKey : std::uint8_t {
  kNone,
  kUp,
  kDown,
  kRight,
  kLeft,
  kHome,
  kEnd,
  kPageUp,
  kPageDown,
  kInsert,
  kDelete,
  kCentre,  // the keypad's 5
  kF1,
  kF2,
  kF3,
  kF4,
  kF5,
  kF6,
  kF7,
  kF8,
  kF9,
  kF10,
  kF11,
  kF12,
};
// Modifier bits as the terminals' modifier parameter carries them (the
// parameter is 1 + these bits).
namespace modifier {
inline constexpr int kShift = 1, kAlt = 2, kCtrl = 4, kMeta = 8;
}
// The key named by a control sequence's final byte with at most one number
// before it (CSI A, CSI 1;5A, CSI P), or by an SS3 final byte.
TerminalKey KeyOfFinal(std::uint8_t final_byte, bool ss3);
// The key named by CSI n ~ (VT220 and rxvt numbering).
TerminalKey KeyOfNumber(int number);
// The character an SS3 keypad key stands for (application keypad), or -1.
int KeypadCharacter(std::uint8_t final_byte);
// The PC's scan code for the key with the modifier bits, or 0 when the PC
// has none (the key is then dropped). Alt outweighs Ctrl and Ctrl outweighs
// Shift, as in the PC's keyboard handler.
std::uint8_t PcScanCode(TerminalKey key, int modifiers);
