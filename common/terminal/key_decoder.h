// Terminal input bytes into the PC key stream.
//
// A pure state machine over bytes and time: the caller feeds each byte with
// the time it waited for it and, when no byte came within PendingWaitMs,
// calls FlushKeys. Nothing here reads a clock or the terminal, so tests feed
// bytes and times.
//
// Input is parsed by its structure (ECMA-48), not by what terminfo names: a
// control sequence (ESC [ or CSI, parameters, intermediates, final), an SS3
// key (ESC O or SS3, final), a control string (ESC ] / ESC P / ESC _ / ESC ^
// / ESC X or their 8-bit forms, up to BEL or ST), a mouse report and a paste
// each become exactly one PC key, a paste's characters, or nothing; none of
// their bytes ever arrives as a character, whatever pauses cut them. Mouse
// reports (X10, its UTF-8 form, SGR) come out as mouse events, never as keys.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "display.h"

// How long the decoder waits for the rest of what has begun, in
// milliseconds. A wait that passes with nothing more ends what was under way
// (FlushKeys).
struct KeyDecoderOptions {
  // Esc followed within this time by more input starts a sequence or is
  // Alt+key (terminals send Alt+x as Esc x in one write); alone, it is given
  // after this time, so a lone Esc never feels slow.
  int escape_ms = 25;
  // After CSI M with nothing after it, which is a mouse report's start or
  // PuTTY's SCO F1: the report's bytes come at once, the key is given after
  // this time.
  int introducer_ms = 100;
  // After any other introducer (ESC [, ESC O, a string's opener, their 8-bit
  // forms) and inside the parameters of a sequence, a string or a mouse
  // report: a sequence stalled this long is broken and dropped whole.
  int sequence_ms = 500;
  // The bytes of one UTF-8 character arrive together; a partial one older
  // than this is dropped.
  int utf8_ms = 50;
  // A paste whose end marker has not come after this long without any byte
  // is over; a terminal sends a paste in one go, so only a lost end marker
  // or a dead link waits this long.
  int paste_ms = 10000;
  // The terminal's erase character; 127 and 8 are Backspace as well.
  int erase_character = 127;
};

// Where the decoder stands in the input.
enum class DecoderStage : std::uint8_t {
  kGround,
  kEscape,         // Esc
  kEscapeEscape,   // Esc Esc: a lone Esc, or Alt with the sequence that follows
  kCsi,            // CSI and its parameters and intermediates so far
  kSs3,            // SS3 and a modifier digit or two
  kLinuxFunction,  // CSI [: the Linux console's F1-F5 follow
  kMouseBytes,     // CSI M: the three values of an X10 mouse report follow, or none (SCO F1)
  kString,         // the body of a control string
  kStringEscape,   // Esc inside a control string: ST, or the string is over
  kUtf8,           // the bytes of a UTF-8 character so far
  kPaste,          // between the start and the end marker of a paste
};

// The bytes of one UTF-8 character so far.
struct Utf8Bytes {
  std::array<std::uint8_t, 4> bytes{};
  int have = 0;  // received so far; 0 when none is under way
  int need = 0;  // the character's length
};

struct KeyDecoder {
  KeyDecoderOptions options;
  DecoderStage stage = DecoderStage::kGround;
  bool alt = false;         // what is under way came after an Esc of its own
  std::uint8_t opener = 0;  // the byte after Esc that opened the sequence or string, or its C1 byte
  int length = 0;           // bytes of the sequence after its opener
  bool malformed = false;   // parameters too long, or out of order
  std::uint8_t intermediate = 0;
  std::array<char, 32> parameters{};
  int parameter_count = 0;
  // Every parameter byte so far a digit, those beyond the room for them too.
  bool digits_only = true;
  std::array<int, 3> mouse_values{};  // an X10 report's button, column, row
  Utf8Bytes utf8;                     // a character typed, or inside a string, report or paste
  // In a paste: an Esc, or a whole CSI and so many bytes of "201~", of what
  // may be its end marker.
  bool paste_escape = false;
  bool paste_csi = false;
  int paste_matched = 0;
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
// The waits for a terminal line of the speed (bits per second; 0 when it is
// not known): each at least its default, and a few byte times at that speed.
KeyDecoderOptions OptionsForLineSpeed(int bits_per_second);
// One input byte, after waiting gap_ms for it.
DecodedKeys FeedByte(KeyDecoder& decoder, std::uint8_t byte, int gap_ms);
// No more input came within PendingWaitMs: a pending Esc is a lone Esc, the
// opening of a sequence its Alt key (CSI M PuTTY's SCO F1), anything else
// under way is dropped.
DecodedKeys FlushKeys(KeyDecoder& decoder);
// How long to wait for more input before FlushKeys; -1 when nothing is
// pending (wait for as long as it takes).
int PendingWaitMs(const KeyDecoder& decoder);

// control_sequences.cpp
// A complete control sequence as it came: the parameter bytes, its last
// intermediate byte (0 for none), its final byte, whether its parameters
// were too long or out of order, and whether an Esc of its own came first
// (rxvt's Alt).
struct ControlSequence {
  std::string_view parameters;
  std::uint8_t intermediate = 0;
  std::uint8_t final_byte = 0;
  bool malformed = false;
  bool alt = false;
};
// The start marker of a bracketed paste (CSI 200 ~).
bool StartsPaste(const ControlSequence& sequence);
// The key a complete control sequence stands for, or its mouse event; none
// for the terminal's replies, a key released (the kitty protocol's event
// type 3) and whatever the PC has no key for.
void AddSequenceKeys(const ControlSequence& sequence, DecodedKeys& out);
// The key of an SS3 sequence: its modifier digits and final byte.
void AddSs3Keys(std::string_view digits, std::uint8_t final_byte, bool alt, DecodedKeys& out);
// A mouse report's button code (xterm's bits) at a cell, pressed or released.
void AddMouseReport(int button, int column, int row, bool press, DecodedKeys& out);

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
// before it (CSI A, CSI 1;5A, CSI 1;5P), or by an SS3 final byte (xterm's
// SS3 P to SS3 S, PuTTY's VT100+ SS3 T to SS3 [ as F5 to F12).
TerminalKey KeyOfFinal(std::uint8_t final_byte, bool ss3);
// PuTTY's SCO function keys: CSI M to CSI X, with nothing before the final
// byte, are F1 to F12.
TerminalKey ScoFunctionKey(std::uint8_t final_byte);
// The key named by CSI n ~ (VT220 and rxvt numbering).
TerminalKey KeyOfNumber(int number);
// The character an SS3 keypad key stands for (application keypad), or -1.
int KeypadCharacter(std::uint8_t final_byte);
// The kitty keyboard protocol's keypad keys (key codes 57399 to 57427): the
// character one stands for, or -1; the key another stands for, or kNone.
int KittyKeypadCharacter(int code);
TerminalKey KittyKeypadKey(int code);
// The PC's scan code for the key with the modifier bits, or 0 when the PC
// has none (the key is then dropped). Alt outweighs Ctrl and Ctrl outweighs
// Shift, as in the PC's keyboard handler.
std::uint8_t PcScanCode(TerminalKey key, int modifiers);
// The PC scan code of Alt with the key (a letter, a digit, punctuation), or 0.
std::uint8_t AltScanCode(int character);
// Ctrl-@, which the PC gives as 0 and this scan code.
inline constexpr std::uint8_t kCtrlAtScan = 3;
// The extended key of a scan code; nothing for 0, where the PC has no key.
void AddScan(DecodedKeys& out, std::uint8_t scan);
