// Terminal input (bytes and ncurses key codes) into the PC key stream.
//
// A pure state machine: the caller feeds each input code with the time since
// the one before and, when no more input came within PendingWaitMs, calls
// FlushKeys. Nothing here reads a clock or the terminal, so tests feed bytes
// and times.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "display.h"

struct KeyDecoderOptions {
  // Esc followed within this time by a key is Alt+key (terminals send Alt+x
  // as Esc x in one write); a lone Esc is given after it.
  int alt_window_ms = 10;
  // The bytes of one UTF-8 character arrive together; a partial one older
  // than this is dropped.
  int utf8_window_ms = 50;
  // The terminal's erase character; 127 and 8 are Backspace as well.
  int erase_character = 127;
};

struct KeyDecoder {
  KeyDecoderOptions options;
  bool escape_pending = false;
  std::array<std::uint8_t, 4> utf8{};
  int utf8_have = 0;  // bytes of a UTF-8 character received so far
  int utf8_need = 0;  // its length; 0 when none is under way
};

// The keys one input completes: none, one, or two (a lone Esc and the key
// after it).
struct DecodedKeys {
  std::array<KeyStroke, 2> keys{};
  int count = 0;
  void Add(KeyStroke key) { keys[count++] = key; }
  friend bool operator==(const DecodedKeys&, const DecodedKeys&) = default;
};

// key_decoder.cpp
DecodedKeys FeedKey(KeyDecoder& decoder, int code, int gap_ms);
// A key that ncurses knows only by its terminfo name (codes past KEY_MAX,
// such as "kLFT5" for Ctrl+Left): the PC's scan code for it, or nothing.
DecodedKeys FeedNamedKey(KeyDecoder& decoder, std::string_view name, int gap_ms);
// No more input came: a pending Esc is a lone Esc, a partial UTF-8 character
// is dropped.
DecodedKeys FlushKeys(KeyDecoder& decoder);
// How long to wait for more input before FlushKeys; -1 when nothing is
// pending (wait for as long as it takes).
int PendingWaitMs(const KeyDecoder& decoder);
// The PC scan code of Alt with the key (a letter, a digit, punctuation), or 0.
std::uint8_t AltScanCode(int character);
