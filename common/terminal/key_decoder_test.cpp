// Tests of the terminal input decoder: the byte sequences real terminals
// send, whole and split across reads, time-outs, and plain typed input.
#include "key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using K = KeyStroke;

constexpr K E(std::uint8_t scan) { return K::Extended(scan); }
constexpr K C(std::uint8_t character) { return K::Char(character); }

void Append(std::vector<KeyStroke>& keys, const DecodedKeys& decoded) {
  keys.insert(keys.end(), decoded.keys.begin(), decoded.keys.begin() + decoded.count);
}

// The bytes in one read, then the end of input.
std::vector<KeyStroke> Decode(std::string_view bytes, KeyDecoderOptions options = {}) {
  KeyDecoder decoder;
  decoder.options = options;
  std::vector<KeyStroke> keys;
  for (const char c : bytes) Append(keys, FeedByte(decoder, static_cast<std::uint8_t>(c), 0));
  Append(keys, FlushKeys(decoder));
  return keys;
}

struct Case {
  const char* name;
  std::string bytes;
  std::vector<KeyStroke> expected;
};

// What the terminals users run send, and the PC keys it must give. xterm's
// forms are also those of VTE (GNOME Terminal and others), konsole,
// alacritty, foot and kitty in its default mode.
const Case kTerminalCases[] = {
    // xterm and its family: arrows, editing keys, function keys.
    {"xterm Up", "\x1b[A", {E(72)}},
    {"xterm Down", "\x1b[B", {E(80)}},
    {"xterm Right", "\x1b[C", {E(77)}},
    {"xterm Left", "\x1b[D", {E(75)}},
    {"xterm Up, cursor keys mode", "\x1bOA", {E(72)}},
    {"xterm Home", "\x1b[H", {E(71)}},
    {"xterm End", "\x1b[F", {E(79)}},
    {"xterm Home, cursor keys mode", "\x1bOH", {E(71)}},
    {"xterm End, cursor keys mode", "\x1bOF", {E(79)}},
    {"xterm keypad 5", "\x1b[E", {E(76)}},
    {"xterm Insert", "\x1b[2~", {E(82)}},
    {"xterm Delete", "\x1b[3~", {E(83)}},
    {"xterm PgUp", "\x1b[5~", {E(73)}},
    {"xterm PgDn", "\x1b[6~", {E(81)}},
    {"xterm F1", "\x1bOP", {E(59)}},
    {"xterm F2", "\x1bOQ", {E(60)}},
    {"xterm F3", "\x1bOR", {E(61)}},
    {"xterm F4", "\x1bOS", {E(62)}},
    {"xterm F5", "\x1b[15~", {E(63)}},
    {"xterm F6", "\x1b[17~", {E(64)}},
    {"xterm F7", "\x1b[18~", {E(65)}},
    {"xterm F8", "\x1b[19~", {E(66)}},
    {"xterm F9", "\x1b[20~", {E(67)}},
    {"xterm F10", "\x1b[21~", {E(68)}},
    {"xterm F11", "\x1b[23~", {E(133)}},
    {"xterm F12", "\x1b[24~", {E(134)}},
    {"xterm Shift+Tab", "\x1b[Z", {E(15)}},
    // xterm's modifier parameter: Shift is the plain key, Ctrl and Alt their own codes.
    {"xterm Shift+Up", "\x1b[1;2A", {E(72)}},
    {"xterm Shift+Down", "\x1b[1;2B", {E(80)}},
    {"xterm Shift+Right", "\x1b[1;2C", {E(77)}},
    {"xterm Shift+Home", "\x1b[1;2H", {E(71)}},
    {"xterm Shift+Delete", "\x1b[3;2~", {E(83)}},
    {"xterm Shift+Insert", "\x1b[2;2~", {E(82)}},
    {"xterm Ctrl+Left", "\x1b[1;5D", {E(115)}},
    {"xterm Ctrl+Right", "\x1b[1;5C", {E(116)}},
    {"xterm Ctrl+Up", "\x1b[1;5A", {E(141)}},
    {"xterm Ctrl+Down", "\x1b[1;5B", {E(145)}},
    {"xterm Ctrl+Home", "\x1b[1;5H", {E(119)}},
    {"xterm Ctrl+End", "\x1b[1;5F", {E(117)}},
    {"xterm Ctrl+PgUp", "\x1b[5;5~", {E(132)}},
    {"xterm Ctrl+PgDn", "\x1b[6;5~", {E(118)}},
    {"xterm Ctrl+Delete", "\x1b[3;5~", {E(147)}},
    {"xterm Ctrl+keypad 5", "\x1b[1;5E", {E(143)}},
    {"xterm Alt+Up", "\x1b[1;3A", {E(152)}},
    {"xterm Alt+Left", "\x1b[1;3D", {E(155)}},
    {"xterm Alt+Home", "\x1b[1;3H", {E(151)}},
    {"xterm Alt+Delete", "\x1b[3;3~", {E(163)}},
    {"xterm Alt+keypad 5 has no PC code", "\x1b[1;3E", {}},
    {"xterm Shift+F1", "\x1b[1;2P", {E(84)}},
    {"xterm Ctrl+F1", "\x1b[1;5P", {E(94)}},
    {"xterm Alt+F1", "\x1b[1;3P", {E(104)}},
    {"xterm Ctrl+F3", "\x1b[1;5R", {E(96)}},
    {"xterm Shift+F5", "\x1b[15;2~", {E(88)}},
    {"xterm Ctrl+F10", "\x1b[21;5~", {E(103)}},
    {"xterm Shift+F12", "\x1b[24;2~", {E(136)}},
    {"xterm Ctrl+F11", "\x1b[23;5~", {E(137)}},
    {"xterm Alt+F12", "\x1b[24;3~", {E(140)}},
    {"xterm Ctrl+Shift+F1: Ctrl wins", "\x1b[1;6P", {E(94)}},
    {"xterm Ctrl+Shift+Left: Ctrl wins", "\x1b[1;6D", {E(115)}},
    {"xterm Ctrl+Alt+Up: Alt wins", "\x1b[1;7A", {E(152)}},
    {"xterm Meta+Up is Alt", "\x1b[1;9A", {E(152)}},
    {"xterm Super+Up has no PC code", "\x1b[1;17A", {}},
    // konsole's older forms and kitty's rxvt-numbered F3.
    {"konsole Shift+F1", "\x1bO2P", {E(84)}},
    {"konsole Ctrl+F1", "\x1bO5P", {E(94)}},
    {"kitty Ctrl+F3", "\x1b[13;5~", {E(96)}},
    // Characters with modifiers: xterm's modifyOtherKeys, and CSI u (foot, kitty, xterm).
    {"modifyOtherKeys Ctrl+A", "\x1b[27;5;97~", {C(1)}},
    {"modifyOtherKeys Alt+X", "\x1b[27;3;120~", {E(45)}},
    {"modifyOtherKeys Shift+Tab", "\x1b[27;2;9~", {E(15)}},
    {"modifyOtherKeys Ctrl+Enter", "\x1b[27;5;13~", {C(10)}},
    {"CSI u Ctrl+A", "\x1b[97;5u", {C(1)}},
    {"CSI u Ctrl+C is Ctrl-Break", "\x1b[99;5u", {K::Break()}},
    {"CSI u Shift+A", "\x1b[97;2u", {C('A')}},
    {"CSI u Caps Lock does not count", "\x1b[97;65u", {C('a')}},
    {"CSI u Alt+Enter", "\x1b[13;3u", {E(28)}},
    {"CSI u Alt+Esc", "\x1b[27;3u", {E(1)}},
    {"CSI u Ctrl+Tab", "\x1b[9;5u", {E(148)}},
    {"CSI u Ctrl+Backspace", "\x1b[127;5u", {C(127)}},
    {"CSI u Ctrl+[", "\x1b[91;5u", {C(27)}},
    {"CSI u Esc", "\x1b[27u", {C(27)}},
    {"CSI u e acute", "\x1b[233u", {C(130)}},
    {"CSI u outside the code page", "\x1b[8364u", {}},
    {"CSI u Meta+A is Alt+A", "\x1b[97;9u", {E(30)}},
    {"CSI u with a modifier beyond Meta", "\x1b[97;33u", {}},
    {"CSI u Ctrl+1 has no PC code", "\x1b[49;5u", {}},
    // rxvt-unicode.
    {"rxvt Shift+Up", "\x1b[a", {E(72)}},
    {"rxvt Shift+Down", "\x1b[b", {E(80)}},
    {"rxvt Shift+Right", "\x1b[c", {E(77)}},
    {"rxvt Shift+Left", "\x1b[d", {E(75)}},
    {"rxvt Ctrl+Up", "\x1bOa", {E(141)}},
    {"rxvt Ctrl+Down", "\x1bOb", {E(145)}},
    {"rxvt Ctrl+Right", "\x1bOc", {E(116)}},
    {"rxvt Ctrl+Left", "\x1bOd", {E(115)}},
    {"rxvt Home", "\x1b[7~", {E(71)}},
    {"rxvt End", "\x1b[8~", {E(79)}},
    {"rxvt Shift+Home", "\x1b[7$", {E(71)}},
    {"rxvt Ctrl+Home", "\x1b[7^", {E(119)}},
    {"rxvt Ctrl+Shift+Home", "\x1b[7@", {E(119)}},
    {"rxvt Shift+Delete", "\x1b[3$", {E(83)}},
    {"rxvt Ctrl+Insert", "\x1b[2^", {E(146)}},
    {"rxvt F1", "\x1b[11~", {E(59)}},
    {"rxvt F2", "\x1b[12~", {E(60)}},
    {"rxvt F3", "\x1b[13~", {E(61)}},
    {"rxvt F4", "\x1b[14~", {E(62)}},
    {"rxvt Ctrl+F1", "\x1b[11^", {E(94)}},
    {"rxvt Shift+F11", "\x1b[23$", {E(135)}},
    {"rxvt Ctrl+F12", "\x1b[24^", {E(138)}},
    {"rxvt Alt+Up", "\x1b\x1b[A", {E(152)}},
    {"rxvt Alt+F1", "\x1b\x1b[11~", {E(104)}},
    {"rxvt Alt+Ctrl+Up", "\x1b\x1bOa", {E(152)}},
    {"rxvt F13 (Shift+F3) has no PC code", "\x1b[25~", {}},
    {"rxvt F20 (Shift+F10) has no PC code", "\x1b[34~", {}},
    // The Linux console.
    {"Linux F1", "\x1b[[A", {E(59)}},
    {"Linux F2", "\x1b[[B", {E(60)}},
    {"Linux F3", "\x1b[[C", {E(61)}},
    {"Linux F4", "\x1b[[D", {E(62)}},
    {"Linux F5", "\x1b[[E", {E(63)}},
    {"Linux unknown after Esc [ [", "\x1b[[Z", {}},
    {"Linux Home", "\x1b[1~", {E(71)}},
    {"Linux End", "\x1b[4~", {E(79)}},
    {"Linux keypad 5", "\x1b[G", {E(76)}},
    {"Linux Shift+F1 arrives as F11", "\x1b[23~", {E(133)}},
    // tmux and screen (whatever TERM says inside).
    {"tmux Home", "\x1b[1~", {E(71)}},
    {"tmux End", "\x1b[4~", {E(79)}},
    {"tmux Shift+Up", "\x1b[1;2A", {E(72)}},
    {"tmux Ctrl+Home", "\x1b[1;5H", {E(119)}},
    {"tmux Shift+F1", "\x1b[1;2P", {E(84)}},
    {"tmux Alt+Left", "\x1b[1;3D", {E(155)}},
    {"screen Up, keypad mode", "\x1bOA", {E(72)}},
    // PuTTY in its default modes.
    {"PuTTY F1", "\x1b[11~", {E(59)}},
    {"PuTTY F5", "\x1b[15~", {E(63)}},
    {"PuTTY Home", "\x1b[1~", {E(71)}},
    {"PuTTY Ctrl+Up arrives as Up", "\x1bOA", {E(72)}},
    {"PuTTY Alt+Up", "\x1b\x1b[A", {E(152)}},
    {"PuTTY Shift+F1 arrives as F11", "\x1b[23~", {E(133)}},
    // The keypad in its application mode gives its characters.
    {"keypad 0", "\x1bOp", {C('0')}},
    {"keypad 9", "\x1bOy", {C('9')}},
    {"keypad plus", "\x1bOk", {C('+')}},
    {"keypad Enter", "\x1bOM", {C(13)}},
    // Reports and strings: nothing at all.
    {"focus in", "\x1b[I", {}},
    {"focus out", "\x1b[O", {}},
    {"device attributes", "\x1b[?64;1;2;6;22c", {}},
    {"secondary device attributes", "\x1b[>41;354;0c", {}},
    {"cursor position report", "\x1b[24;80R", {}},
    {"window size report", "\x1b[8;25;80t", {}},
    {"mode report", "\x1b[?2004;2$y", {}},
    {"ANSI mode report", "\x1b[4;2$y", {}},
    {"X10 mouse report", "\x1b[M !!", {}},
    {"X10 mouse report far out", "\x1b[M#\xff\xff", {}},
    {"SGR mouse press", "\x1b[<0;10;5M", {}},
    {"SGR mouse release", "\x1b[<0;10;5m", {}},
    {"SGR mouse wheel", "\x1b[<65;1;1M", {}},
    {"urxvt mouse report", "\x1b[32;10;5M", {}},
    {"OSC colour reply, BEL", "\x1b]11;rgb:0000/0000/0000\x07", {}},
    {"OSC colour reply, ST", "\x1b]11;rgb:ffff/ffff/ffff\x1b\\", {}},
    {"DCS reply", "\x1bP1$r0m\x1b\\", {}},
    {"APC reply", "\x1b_Gi=1;OK\x1b\\", {}},
    {"PM string", "\x1b^note\x1b\\", {}},
    {"SOS string", "\x1bXnote\x1b\\", {}},
    {"paste markers around text", "\x1b[200~hi\x1b[201~", {C('h'), C('i')}},
    // Malformed sequences: dropped whole.
    {"unknown final byte", "\x1b[1;2X", {}},
    {"unknown number", "\x1b[99~", {}},
    {"three numbers", "\x1b[1;2;3A", {}},
    {"private marker on a key", "\x1b[?1;2A", {}},
    {"parameters too long", "\x1b[111111111111111111111111111111111111111;2A", {}},
    {"parameters too long, then an intermediate", "\x1b[" + std::string(32, '1') + ";2$y", {}},
    {"a number too long before rxvt's $", "\x1b[" + std::string(40, '3') + "$a", {C('a')}},
    {"parameter after an intermediate", "\x1b[1 2A", {}},
    {"huge number", "\x1b[99999999999999999999~", {}},
    {"cut by a control character", "\x1b[1;2\x01", {C(1)}},
    {"cut by Esc", "\x1b[1;2\x1b[B", {E(80)}},
    {"an OSC cut by a sequence", "\x1b]11;rgb\x1b[A", {E(72)}},
    {"an X10 report cut by Esc", "\x1b[M \x1bx", {E(45)}},
    {"SS3 with a control character", "\x1bO\x01", {C(1)}},
};

TEST(KeyDecoderTest, TerminalSequencesGiveOnePcKeyOrNone) {
  for (const Case& c : kTerminalCases) EXPECT_EQ(Decode(c.bytes), c.expected) << c.name;
}

// A sequence may come in pieces: each split, with the second part a little
// later (well within the time-outs), gives the same keys.
TEST(KeyDecoderTest, SequencesSplitAcrossReadsGiveTheSameKeys) {
  for (const Case& c : kTerminalCases) {
    for (std::size_t split = 1; split < c.bytes.size(); ++split) {
      KeyDecoder decoder;
      std::vector<KeyStroke> keys;
      for (std::size_t i = 0; i < c.bytes.size(); ++i) {
        const int gap = i == split ? 20 : 0;
        Append(keys, FeedByte(decoder, static_cast<std::uint8_t>(c.bytes[i]), gap));
      }
      Append(keys, FlushKeys(decoder));
      EXPECT_EQ(keys, c.expected) << c.name << ", split after byte " << split;
    }
  }
}

const Case kTypedCases[] = {
    {"plain letters", "aZ ", {C('a'), C('Z'), C(' ')}},
    {"enter and tab", "\r\t", {C(13), C(9)}},
    {"lone Esc at the end", "\x1b", {C(27)}},
    {"Alt+X", "\x1bx", {E(45)}},
    {"Alt with a capital", "\x1bQ", {E(16)}},
    {"Alt+M", "\x1bm", {E(50)}},
    {"Alt+1 is F1",
     "\x1b"
     "1",
     {E(scan::kF1)}},
    {"Alt+9 is F9",
     "\x1b"
     "9",
     {E(scan::kF9)}},
    {"Alt+0 is F10",
     "\x1b"
     "0",
     {E(scan::kF10)}},
    {"Alt+minus", "\x1b-", {E(130)}},
    {"Alt+[ typed alone", "\x1b[", {E(26)}},
    {"Alt+O typed alone", "\x1bO", {E(24)}},
    {"Alt+] typed alone", "\x1b]", {E(27)}},
    {"Alt+P typed alone", "\x1bP", {E(25)}},
    {"Esc Esc is two Escs", "\x1b\x1b", {C(27), C(27)}},
    {"Esc Esc x is Esc and Alt+X", "\x1b\x1bx", {C(27), E(45)}},
    {"Esc then a control character", "\x1b\x01", {C(27), C(1)}},
    {"Esc then Ctrl-C", "\x1b\x03", {C(27), K::Break()}},
    {"Ctrl-C is Ctrl-Break", "\x03", {K::Break()}},
    {"Ctrl letters arrive as characters",
     "\x01\x13\x11\x1a\x1c",
     {C(1), C(19), C(17), C(26), C(28)}},
    {"Backspace as 127", "\x7f", {C(8)}},
    {"Backspace as 8", "\b", {C(8)}},
    {"Ctrl-@", std::string(1, '\0'), {E(3)}},
    {"e acute", "\xC3\xA9", {C(130)}},
    {"capital A umlaut", "\xC3\x84", {C(142)}},
    {"box drawing", "\xE2\x95\x90", {C(0xCD)}},
    {"smiling face", "\xE2\x98\xBA", {C(1)}},
    {"a character outside the code page",
     "\xE2\x82\xAC"
     "a",
     {C('a')}},
    {"four-byte character dropped",
     "\xF0\x9F\x98\x80"
     "b",
     {C('b')}},
    {"stray continuation byte",
     "\x80"
     "a",
     {C('a')}},
    {"overlong form",
     "\xC0\xAF\xE0\x80\xAF"
     "c",
     {C('c')}},
    {"encoded surrogate",
     "\xED\xA0\x80"
     "d",
     {C('d')}},
    {"cut short by an ASCII byte",
     "\xC3"
     "e",
     {C('e')}},
    {"cut short by Esc", "\xC3\x1b[A", {E(72)}},
    {"cut short at the end", "\xE2\x95", {}},
    {"Alt with a UTF-8 letter", "\x1b\xC3\xA9", {C(27), C(130)}},
    {"no-break space", "\xC2\xA0", {C(255)}},
};

TEST(KeyDecoderTest, TypedCharactersEscAndAlt) {
  for (const Case& c : kTypedCases) EXPECT_EQ(Decode(c.bytes), c.expected) << c.name;
}

struct TimedByte {
  std::uint8_t byte;
  int gap_ms = 0;  // time since the byte before
};

struct TimedCase {
  const char* name;
  std::vector<TimedByte> input;
  std::vector<KeyStroke> expected;
};

const TimedCase kTimedCases[] = {
    {"Esc then a late key is two keys", {{27}, {'x', 80}}, {C(27), C('x')}},
    {"Esc then a key at once is Alt", {{27}, {'x', 5}}, {E(45)}},
    {"Esc [ then a late letter is Alt+[ and the letter", {{27}, {'['}, {'A', 40}}, {E(26), C('A')}},
    {"a sequence stalled briefly still completes",
     {{27}, {'['}, {'1'}, {';'}, {'2', 60}, {'A'}},
     {E(72)}},
    {"a sequence stalled for long is dropped",
     {{27}, {'['}, {'1'}, {';', 0}, {'x', 300}},
     {C('x')}},
    {"an unterminated string ends when input stops", {{27}, {']'}, {'1'}, {'a', 300}}, {C('a')}},
    {"a late continuation byte is dropped", {{0xC3}, {0xA9, 200}, {'f'}}, {C('f')}},
    {"an X10 report stalled for long is dropped",
     {{27}, {'['}, {'M'}, {' '}, {'q', 300}},
     {C('q')}},
};

TEST(KeyDecoderTest, TimeOuts) {
  for (const TimedCase& c : kTimedCases) {
    KeyDecoder decoder;
    std::vector<KeyStroke> keys;
    for (const TimedByte& item : c.input) Append(keys, FeedByte(decoder, item.byte, item.gap_ms));
    Append(keys, FlushKeys(decoder));
    EXPECT_EQ(keys, c.expected) << c.name;
  }
}

// Mouse reports give mouse events, never keys: a press of the first button
// and the wheel; releases, motion, other buttons and Shift (the terminal's
// own selection) give nothing.
TEST(KeyDecoderTest, MouseReportsGiveMouseEvents) {
  struct MouseCase {
    const char* name;
    std::string bytes;
    bool has_mouse;
    MouseEvent expected;
  };
  const MouseCase cases[] = {
      {"X10 press at the top left", "\x1b[M !!", true, {MouseAction::kClick, 1, 1}},
      {"X10 press at 80 x 25", "\x1b[M p9", true, {MouseAction::kClick, 80, 25}},
      {"X10 release", "\x1b[M#!!", false, {}},
      {"X10 wheel up", "\x1b[M`%&", true, {MouseAction::kWheelUp, 5, 6}},
      {"X10 wheel down", "\x1b[Ma%&", true, {MouseAction::kWheelDown, 5, 6}},
      {"X10 right button", "\x1b[M\"!!", false, {}},
      {"SGR press", "\x1b[<0;10;5M", true, {MouseAction::kClick, 10, 5}},
      {"SGR press beyond column 223", "\x1b[<0;300;5M", true, {MouseAction::kClick, 300, 5}},
      {"SGR release", "\x1b[<0;10;5m", false, {}},
      {"SGR wheel up", "\x1b[<64;3;4M", true, {MouseAction::kWheelUp, 3, 4}},
      {"SGR wheel down", "\x1b[<65;3;4M", true, {MouseAction::kWheelDown, 3, 4}},
      {"SGR middle button", "\x1b[<1;3;4M", false, {}},
      {"SGR with Shift", "\x1b[<4;3;4M", false, {}},
      {"SGR with Ctrl", "\x1b[<16;3;4M", true, {MouseAction::kClick, 3, 4}},
      {"SGR motion", "\x1b[<32;3;4M", false, {}},
      {"SGR extra button", "\x1b[<128;3;4M", false, {}},
      {"SGR short of a number", "\x1b[<0;3M", false, {}},
  };
  for (const MouseCase& c : cases) {
    KeyDecoder decoder;
    DecodedKeys last;
    int keys = 0;
    for (const char b : c.bytes) {
      last = FeedByte(decoder, static_cast<std::uint8_t>(b), 0);
      keys += last.count;
    }
    EXPECT_EQ(keys, 0) << c.name;
    EXPECT_EQ(last.has_mouse, c.has_mouse) << c.name;
    if (c.has_mouse) {
      EXPECT_EQ(last.mouse, c.expected) << c.name;
    }
  }
}

TEST(KeyDecoderTest, TheTerminalsEraseCharacterIsBackspace) {
  const std::vector<KeyStroke> expected = {C(8), C(8)};
  EXPECT_EQ(Decode("\x15\x7f", {.erase_character = 21}), expected);
}

TEST(KeyDecoderTest, AllAltLettersGiveThePcScanCodes) {
  const std::string rows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
  const int first_scans[] = {16, 30, 44};
  for (int r = 0; r < 3; ++r) {
    for (std::size_t i = 0; i < rows[r].size(); ++i) {
      EXPECT_EQ(AltScanCode(rows[r][i]), first_scans[r] + static_cast<int>(i)) << rows[r][i];
    }
  }
}

// The wait the display makes for more input: short after Esc (a lone Esc
// must never feel slow), longer inside a sequence, none at rest.
TEST(KeyDecoderTest, WaitsOnlyWhileSomethingIsPending) {
  struct WaitCase {
    const char* name;
    std::string bytes;
    int expected_ms;
  };
  const KeyDecoderOptions options;
  const WaitCase cases[] = {
      {"at rest", "", -1},
      {"after a key", "a", -1},
      {"after Esc", "\x1b", options.escape_ms},
      {"after Esc [", "\x1b[", options.escape_ms},
      {"inside a sequence", "\x1b[1;", options.sequence_ms},
      {"inside a string", "\x1b]11;", options.sequence_ms},
      {"inside a UTF-8 character", "\xE2", options.utf8_ms},
  };
  for (const WaitCase& c : cases) {
    KeyDecoder decoder;
    for (const char b : c.bytes) FeedByte(decoder, static_cast<std::uint8_t>(b), 0);
    EXPECT_EQ(PendingWaitMs(decoder), c.expected_ms) << c.name;
    FlushKeys(decoder);
    EXPECT_EQ(PendingWaitMs(decoder), -1) << c.name << ": nothing pending after the time-out";
  }
  EXPECT_LE(options.escape_ms, 50);
}

}  // namespace
