// Tests of the terminal input decoder: the byte sequences real terminals
// send, whole and split across reads, time-outs, and plain typed input.
#include "key_decoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

// Keys as the failures show them: C(97), E(72), P(104), Break.
void PrintTo(const KeyStroke& key, std::ostream* out) {
  // The kind's numeric value is the index, so these names have to stand in the order of
  // KeyStroke::Kind's enumerators, and a new kind needs a name here or the index runs past the
  // array. GoogleTest finds PrintTo through the namespace of KeyStroke, which is why the function
  // stands outside the unnamed namespace below.
  constexpr const char* kKinds[] = {"C", "E", "Break", "P"};
  *out << kKinds[static_cast<int>(key.kind)];
  // A break carries no code worth showing. For the other kinds the cast prints the code as a
  // number; an eight-bit value streamed directly would come out as a character, and many codes
  // here are control characters.
  if (key.kind != KeyStroke::Kind::kBreak) *out << "(" << static_cast<int>(key.code) << ")";
}

namespace {

using K = KeyStroke;

// The tables are written in these three shorthands. E takes a PC scan code, so E(72) is Up. C and
// P take a character of the PC's code page, so C(130) is e acute. P marks one that came from a
// paste: {P('a'), C('b')} says the paste ended between the two.
constexpr K E(std::uint8_t scan) { return K::Extended(scan); }
constexpr K C(std::uint8_t character) { return K::Char(character); }
constexpr K P(std::uint8_t character) { return K::Pasted(character); }

// Only the first count entries of the fixed array are keys; copying the whole array would add its
// unused default entries to the result. A mouse event is not carried over, so a mouse report shows
// up in the tables below as an empty list, and MouseReportsGiveMouseEvents looks at the events
// themselves.
void Append(std::vector<KeyStroke>& keys, const DecodedKeys& decoded) {
  keys.insert(keys.end(), decoded.keys.begin(), decoded.keys.begin() + decoded.count);
}

// The bytes in one read, then the end of input.
std::vector<KeyStroke> Decode(std::string_view bytes, KeyDecoderOptions options = {}) {
  // Each call starts from a new decoder, so nothing an earlier case left pending can change this
  // one.
  KeyDecoder decoder;
  decoder.options = options;
  std::vector<KeyStroke> keys;
  // Every byte comes with a gap of 0 ms, so no wait can run out between bytes and the result
  // depends on the bytes alone. The time-outs have their own table, kTimedCases.
  for (const char c : bytes) Append(keys, FeedByte(decoder, static_cast<std::uint8_t>(c), 0));
  // The end of input counts as a time-out. Without this call a lone Esc would still be pending and
  // missing from the result; with it "\x1b" gives C(27) and "\x1b[" gives E(26), Alt+[.
  Append(keys, FlushKeys(decoder));
  return keys;
}

// One input and everything that must come out of it, in order. An empty expected list is a full
// check too: the input must give no key and no character.
struct Case {
  const char* name;
  // A hex escape in a literal takes every hex digit that follows, so "\x9b" and "A" are written as
  // two adjacent literals; joined in one, the A would become part of the escape. A zero byte needs
  // the std::string(1, '\0') form, because a plain literal is read only up to its first zero.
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
    // A focus-out report has the form of PuTTY's SCO F3; the editor never asks
    // for focus reports, so it is the key.
    {"focus out form is SCO F3", "\x1b[O", {E(61)}},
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

// The whole vectors are compared, so a byte of a dropped sequence that arrived as a character
// would fail the case. For "\x1b[1;2X" the expected list is empty: neither the digits nor the X
// may come out. EXPECT_EQ lets the loop go on after a failure, and the name tells which terminal's
// form broke.
TEST(KeyDecoderTest, TerminalSequencesGiveOnePcKeyOrNone) {
  for (const Case& c : kTerminalCases) EXPECT_EQ(Decode(c.bytes), c.expected) << c.name;
}

// Sequences the terminals send in their 8-bit forms: the C1 introducers,
// raw as in a terminal's 8-bit mode, and encoded as UTF-8, start what their
// 7-bit forms start, and the 8-bit ST ends a string.
const Case kEightBitCases[] = {
    {"CSI Up",
     "\x9b"
     "A",
     {E(72)}},
    {"CSI Ctrl+Up",
     "\x9b"
     "1;5A",
     {E(141)}},
    {"CSI F5",
     "\x9b"
     "15~",
     {E(63)}},
    {"SS3 F1",
     "\x8f"
     "P",
     {E(59)}},
    {"CSI Up in UTF-8",
     "\xc2\x9b"
     "A",
     {E(72)}},
    {"SS3 F2 in UTF-8",
     "\xc2\x8f"
     "Q",
     {E(60)}},
    {"Esc before CSI is Alt",
     "\x1b\x9b"
     "A",
     {E(152)}},
    {"OSC colour reply ended by ST",
     "\x9d"
     "11;rgb:0000/0000/0000\x9c",
     {}},
    {"OSC and ST in UTF-8",
     "\xc2\x9d"
     "11;rgb:0/0/0\xc2\x9c",
     {}},
    {"OSC ended by BEL",
     "\x9d"
     "11;rgb:0/0/0\x07",
     {}},
    {"DCS ended by Esc backslash",
     "\x90"
     "1$r0m\x1b\\",
     {}},
    {"APC",
     "\x9f"
     "Gi=1;OK\x9c",
     {}},
    {"a UTF-8 letter holding the byte of ST does not end a string",
     "\x9d"
     "2;\xc3\x9cx\x07",
     {}},
    {"SGR mouse press after CSI",
     "\x9b"
     "<0;10;5M",
     {}},
    {"a lone ST", "\x9c", {}},
    {"other C1 controls are nothing", "\x85\x84\xc2\x88", {}},
};

// The kitty keyboard protocol: the event type (the modifiers' second
// sub-parameter) and the shifted key (the key's second) are read; a release
// is nothing, a repeat a press; its keypad keys are the PC's.
const Case kKittyCases[] = {
    {"a press", "\x1b[97u", {C('a')}},
    {"a press with its event type", "\x1b[97;1:1u", {C('a')}},
    {"a repeat is a press", "\x1b[97;1:2u", {C('a')}},
    {"a release is nothing", "\x1b[97;1:3u", {}},
    {"abc pressed and released",
     "\x1b[97u\x1b[97;1:3u\x1b[98u\x1b[98;1:3u\x1b[99u\x1b[99;1:3u",
     {C('a'), C('b'), C('c')}},
    {"Down pressed and released", "\x1b[B\x1b[1;1:3B", {E(80)}},
    {"Down repeated", "\x1b[1;1:2B", {E(80)}},
    {"Ctrl+Down released", "\x1b[1;5:3B", {}},
    {"F1 released", "\x1b[1;1:3P", {}},
    {"F3 released", "\x1b[13;1:3~", {}},
    {"Delete repeated", "\x1b[3;1:2~", {E(83)}},
    {"Enter released", "\x1b[13;1:3u", {}},
    {"Esc released", "\x1b[27;1:3u", {}},
    {"Ctrl+C released is no break", "\x1b[99;5:3u", {}},
    {"Shift+a with its shifted key", "\x1b[97:65;2u", {C('A')}},
    {"Shift+1 with its shifted key", "\x1b[49:33;2u", {C('!')}},
    {"text as code points after the key", "\x1b[97;;97u", {C('a')}},
    {"keypad Enter is Enter", "\x1b[57414u", {C(13)}},
    {"keypad 0", "\x1b[57399u", {C('0')}},
    {"keypad 7", "\x1b[57406u", {C('7')}},
    {"keypad decimal point", "\x1b[57409u", {C('.')}},
    {"keypad plus", "\x1b[57413u", {C('+')}},
    {"keypad Up", "\x1b[57419u", {E(72)}},
    {"keypad Ctrl+Up", "\x1b[57419;5u", {E(141)}},
    {"keypad PgDn", "\x1b[57422u", {E(81)}},
    {"keypad Delete", "\x1b[57426u", {E(83)}},
    {"keypad 5 without Num Lock", "\x1b[57427u", {E(76)}},
    {"keypad Alt+Enter", "\x1b[57414;3u", {E(28)}},
    {"keypad Enter released", "\x1b[57414;1:3u", {}},
    {"Shift pressed alone", "\x1b[57441;2u", {}},
    {"Caps Lock", "\x1b[57358u", {}},
};

// Alt with a key the PC has no Alt code for is nothing, in every form the
// terminal sends it; it never reads as Esc and then the key.
const Case kAltWithoutCodeCases[] = {
    {"Alt+!", "\x1b!", {}},
    {"Alt+Space", "\x1b ", {}},
    {"Alt+e acute", "\x1b\xc3\xa9", {}},
    {"Alt+euro sign", "\x1b\xe2\x82\xac", {}},
    {"Alt+! as CSI u", "\x1b[33;3u", {}},
    {"Alt+Space as CSI u", "\x1b[32;3u", {}},
    {"Alt+e acute as CSI u", "\x1b[233;3u", {}},
    {"Alt+! as modifyOtherKeys", "\x1b[27;3;33~", {}},
    {"Alt+! then a key", "\x1b!a", {C('a')}},
    {"Esc Esc ! is Esc alone", "\x1b\x1b!", {C(27)}},
};

// PuTTY's function keys in its SCO mode (CSI M to CSI X) and its VT100+
// mode (SS3 P to SS3 [); and the reply whose form is a key's.
const Case kPuttyCases[] = {
    {"SCO F1", "\x1b[M", {E(59)}},
    {"SCO F1 then Enter", "\x1b[M\r", {E(59), C(13)}},
    {"SCO F2", "\x1b[N", {E(60)}},
    {"SCO F3", "\x1b[O", {E(61)}},
    {"SCO F4", "\x1b[P", {E(62)}},
    {"SCO F5", "\x1b[Q", {E(63)}},
    {"SCO F6", "\x1b[R", {E(64)}},
    {"SCO F7", "\x1b[S", {E(65)}},
    {"SCO F8", "\x1b[T", {E(66)}},
    {"SCO F9", "\x1b[U", {E(67)}},
    {"SCO F10", "\x1b[V", {E(68)}},
    {"SCO F11", "\x1b[W", {E(133)}},
    {"SCO F12", "\x1b[X", {E(134)}},
    {"SCO Alt+F4 (rxvt's Alt)", "\x1b\x1b[P", {E(107)}},
    {"xterm's F1 with a modifier is still F1", "\x1b[1;2P", {E(84)}},
    {"VT100+ F5", "\x1bOT", {E(63)}},
    {"VT100+ F6", "\x1bOU", {E(64)}},
    {"VT100+ F7", "\x1bOV", {E(65)}},
    {"VT100+ F8", "\x1bOW", {E(66)}},
    {"VT100+ F9", "\x1bOX", {E(67)}},
    {"VT100+ F10", "\x1bOY", {E(68)}},
    {"VT100+ F11", "\x1bOZ", {E(133)}},
    {"VT100+ F12", "\x1bO[", {E(134)}},
    // The editor never asks for the cursor's position, so the one form a
    // report shares with a key (row 1) is that key, F3.
    {"a cursor position report for row 1 has F3's form", "\x1b[1;1R", {E(61)}},
    {"a cursor position report for a later row", "\x1b[2;1R", {}},
    {"a UTF-8 mouse report (1005) beyond column 95",
     "\x1b[M \xc2\x84!"
     "2",
     {C('2')}},
};

// Inputs the decoder's fuzz target once failed on.
const Case kFuzzFoundCases[] = {
    {"Alt with an overlong parameter run ended at $",
     "\x1b\x1b[7" + std::string(100, '1') + "7;$[" + "x",
     {C('x')}},
    {"CSI u with an empty first parameter in a longer stream", "a\x1b[;2uA", {C('a'), C('A')}},
    {"a private marker before an intermediate", "\x1b[7?$xy", {C('y')}},
};

// The entries go in pairs, a table's first case and the place one past its last, and
// ForEachSequenceCase relies on that order. A new table needs both entries, side by side. Its
// inputs must also be complete sequences or strings, since one test appends a key to each of them
// and expects that key unchanged.
const std::vector<const Case*> kSequenceTables = {
    std::begin(kTerminalCases),       std::end(kTerminalCases),
    std::begin(kEightBitCases),       std::end(kEightBitCases),
    std::begin(kKittyCases),          std::end(kKittyCases),
    std::begin(kAltWithoutCodeCases), std::end(kAltWithoutCodeCases),
    std::begin(kPuttyCases),          std::end(kPuttyCases),
    std::begin(kFuzzFoundCases),      std::end(kFuzzFoundCases),
};

// Every case of every table of complete sequences.
template <class Body>
void ForEachSequenceCase(Body body) {
  // Even indexes hold the beginnings and odd ones the ends, so t steps by two: 0, 2, and so on to
  // 10 for the six tables. Comparing t + 1 with the size also copes with an empty vector, where
  // size() - 1 would wrap around to a huge number.
  for (std::size_t t = 0; t + 1 < kSequenceTables.size(); t += 2) {
    // The end pointer is only compared, never read, because it points past the last case of its
    // table.
    for (const Case* c = kSequenceTables[t]; c != kSequenceTables[t + 1]; ++c) body(*c);
  }
}

// All six tables run here, kTerminalCases among them, each input in one piece. The two tests that
// follow reuse the same cases with something added or with a pause, so a case that fails here is
// likely to fail there as well.
TEST(KeyDecoderTest, EightBitKittyAltAndPuttyForms) {
  ForEachSequenceCase([](const Case& c) { EXPECT_EQ(Decode(c.bytes), c.expected) << c.name; });
}

// A key typed right after any sequence or string is that key: nothing
// complete leaves the decoder waiting to swallow what follows.
TEST(KeyDecoderTest, AKeyRightAfterEachSequenceIsThatKey) {
  // A key to append to a complete sequence: the bytes it is sent as and the one stroke they must
  // give.
  struct Following {
    const char* name;
    std::string bytes;
    KeyStroke key;
  };
  // The three differ in what a leftover state would do to them. A control character would cut a
  // sequence still under way, a printable one would be swallowed or changed, as x after a leftover
  // Esc turns into Alt+X, E(45), and Down shows that a new sequence can begin at once.
  const Following following[] = {
      {"Enter", "\r", C(13)}, {"x", "x", C('x')}, {"Down", "\x1b[B", E(80)}};
  ForEachSequenceCase([&following](const Case& c) {
    for (const Following& next : following) {
      // After CSI M a printable byte starts a mouse report.
      if (next.bytes == "x" && c.bytes.ends_with("[M")) continue;
      // The case's own keys come first and the appended key last. For xterm Up and Enter that is
      // {E(72), C(13)}; for a reply that gives nothing it is just {C(13)}.
      std::vector<KeyStroke> expected = c.expected;
      expected.push_back(next.key);
      // Both parts go through one decoder with no pause between them, so no time-out can end
      // something that the sequence's last byte should have ended already.
      EXPECT_EQ(Decode(c.bytes + next.bytes), expected) << c.name << ", then " << next.name;
    }
  });
}

// A sequence may come in pieces: at every split, with the second part as
// late as the decoder waits at that point, the same keys come out; at the
// line speeds of a pseudo-terminal and of slow serial lines alike.
TEST(KeyDecoderTest, SequencesSplitAsLateAsTheWaitAllowsGiveTheSameKeys) {
  // A speed of 0 stands for an unknown one and gives the default waits. At 300 bit/s the wait
  // after Esc grows from 25 to 136 ms, so the same splits are tried with quite different pauses.
  for (const int speed : {0, 9600, 1200, 300}) {
    ForEachSequenceCase([speed](const Case& c) {
      // Split 1 puts the pause after the first byte; a split at 0 would only delay the start, when
      // nothing is pending. "\x1b[A" is therefore decoded twice, with the pause before [ and then
      // before A. An input of one byte has no split and is not tried.
      for (std::size_t split = 1; split < c.bytes.size(); ++split) {
        KeyDecoder decoder;
        decoder.options = OptionsForLineSpeed(speed);
        std::vector<KeyStroke> keys;
        for (std::size_t i = 0; i < c.bytes.size(); ++i) {
          // The decoder is asked only after the bytes before the split have been fed, so the pause
          // is the longest one allowed in that very state: by default 25 ms after Esc and 500 ms
          // after Esc [. PendingWaitMs gives -1 when nothing is pending, as between the keys of
          // "abc pressed and released", and max turns that into no pause. FlushKeys is not called
          // here, because a gap equal to the wait still counts as in time.
          const int gap = i == split ? std::max(PendingWaitMs(decoder), 0) : 0;
          Append(keys, FeedByte(decoder, static_cast<std::uint8_t>(c.bytes[i]), gap));
        }
        // Cases such as SCO F1, "\x1b[M", are decided only by the input ending, so the flush
        // belongs to this test as it does to Decode.
        Append(keys, FlushKeys(decoder));
        EXPECT_EQ(keys, c.expected)
            << c.name << ", split after byte " << split << " at " << speed << " bit/s";
      }
    });
  }
}

// Many of these inputs get their meaning from the end of input or from what follows: "\x1b[" is
// Alt+[ only because nothing comes after it. In kSequenceTables such a case would fail, since a
// lone Esc with an appended x is Alt+X. Characters are expected as code-page values, so the UTF-8
// bytes E2 95 90 give 0xCD, and one the code page lacks gives nothing while the letter after it
// still arrives.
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
    {"Alt with a UTF-8 letter", "\x1b\xC3\xA9", {}},
    {"no-break space", "\xC2\xA0", {C(255)}},
};

TEST(KeyDecoderTest, TypedCharactersEscAndAlt) {
  // With all bytes at a gap of 0 ms, Esc and x are joined into Alt+X here. The same two bytes with
  // a pause beyond the Esc wait are two keys, which kTimedCases checks.
  for (const Case& c : kTypedCases) EXPECT_EQ(Decode(c.bytes), c.expected) << c.name;
}

// How long a byte came after the one before: just within the wait that
// applies there, or just beyond it.
enum class Gap {
  // No pause at all: the byte arrives together with the one before it.
  kNone,
  // The names say which wait sets the length of the pause, not which wait the decoder applies at
  // that point. A case may use a pause measured by one wait where another is in force.
  kEscapeWithin,
  kEscapeBeyond,
  kIntroducerWithin,
  // After Esc [ the longer sequence wait applies, so one case uses this pause there to tell the
  // two waits apart: by default 101 ms is past the wait for CSI M but well inside 500 ms, and Up
  // must still come out whole.
  kIntroducerBeyond,
  kSequenceWithin,
  kSequenceBeyond,
  kUtf8Beyond,
  kPasteWithin,
  kPasteBeyond,
};

// Turns a named gap into milliseconds for the options in use, which lets one table serve every
// line speed. "Within" is exactly the wait and "beyond" is one millisecond more, so the pair pins
// the boundary: by default 25 ms after Esc still joins and 26 ms does not, and at 300 bit/s the
// same two cases use 136 and 137 ms.
int GapMs(Gap gap, const KeyDecoderOptions& o) {
  switch (gap) {
    case Gap::kNone:
      return 0;
    case Gap::kEscapeWithin:
      return o.escape_ms;
    case Gap::kEscapeBeyond:
      return o.escape_ms + 1;
    case Gap::kIntroducerWithin:
      return o.introducer_ms;
    case Gap::kIntroducerBeyond:
      return o.introducer_ms + 1;
    case Gap::kSequenceWithin:
      return o.sequence_ms;
    case Gap::kSequenceBeyond:
      return o.sequence_ms + 1;
    case Gap::kUtf8Beyond:
      return o.utf8_ms + 1;
    case Gap::kPasteWithin:
      return o.paste_ms;
    case Gap::kPasteBeyond:
      return o.paste_ms + 1;
  }
  // Each enumerator returns from the switch; this line is for a value outside them, so that the
  // function cannot run off its end without a result.
  return 0;
}

// A byte and the pause before it, not after it: {27}, {'x', G::kEscapeBeyond} means that x came
// late after Esc.
struct TimedByte {
  std::uint8_t byte;
  // The default lets the tables name only the pauses that matter; {27} alone is an Esc with no
  // delay.
  Gap gap = Gap::kNone;
};

// Like Case, but with a pause for each byte, kept by name until the line speed is known.
struct TimedCase {
  const char* name;
  std::vector<TimedByte> input;
  std::vector<KeyStroke> expected;
};

// A run of bytes that arrive together. The pause falls before the first of them only, so
// Bytes("gb:aa", G::kSequenceWithin) delays the g and lets the rest follow at once.
std::vector<TimedByte> Bytes(std::string_view bytes, Gap first_gap = Gap::kNone) {
  std::vector<TimedByte> timed;
  for (const char c : bytes) {
    // The braces are evaluated before push_back adds the element, so timed is still empty for the
    // first byte, and for that one alone.
    timed.push_back({static_cast<std::uint8_t>(c), timed.empty() ? first_gap : Gap::kNone});
  }
  return timed;
}

// Joins pieces so that each + marks a place where the input may pause. Bytes("\x1b[1;") +
// Bytes("5", G::kSequenceWithin) + Bytes("A", G::kSequenceWithin) stalls twice inside Ctrl+Up,
// before the 5 and before the A.
std::vector<TimedByte> operator+(std::vector<TimedByte> a, const std::vector<TimedByte>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

using G = Gap;
// Pairs of cases show both sides of a wait. Esc [ and then A gives Up, E(72), when A comes within
// the sequence wait; one millisecond beyond it the opening is over and gives Alt+[, and A is a
// plain character: {E(26), C('A')}. What stalls later, inside its parameters, gives nothing for
// the part that was dropped, so "\x1b[1;5" and a late x leave only C('x').
const TimedCase kTimedCases[] = {
    {"Esc then a late key is two keys", {{27}, {'x', G::kEscapeBeyond}}, {C(27), C('x')}},
    {"Esc then a key within its wait is Alt", {{27}, {'x', G::kEscapeWithin}}, {E(45)}},
    {"Up cut after Esc", {{27}, {'[', G::kEscapeWithin}, {'A'}}, {E(72)}},
    {"Up cut after Esc [ for as long as a sequence may stall",
     {{27}, {'['}, {'A', G::kSequenceWithin}},
     {E(72)}},
    {"Up cut after Esc [ for longer than the CSI M wait",
     {{27}, {'['}, {'A', G::kIntroducerBeyond}},
     {E(72)}},
    {"Esc [ and a letter beyond that wait are Alt+[ and the letter",
     {{27}, {'['}, {'A', G::kSequenceBeyond}},
     {E(26), C('A')}},
    {"Ctrl+Up stalled inside its parameters",
     Bytes("\x1b[1;") + Bytes("5", G::kSequenceWithin) + Bytes("A", G::kSequenceWithin),
     {E(141)}},
    {"a sequence stalled beyond its wait is dropped whole",
     Bytes("\x1b[1;5") + Bytes("x", G::kSequenceBeyond),
     {C('x')}},
    {"a colour reply stalled inside",
     Bytes("\x1b]11;r") + Bytes("gb:aa/0000/0000\x07", G::kSequenceWithin),
     {}},
    {"a colour reply stalled after its opener",
     Bytes("\x1b]") + Bytes("11;rgb:aa/0000/0000\x07", G::kIntroducerWithin),
     {}},
    {"an unterminated string ends when input stops",
     Bytes("\x1b]1") + Bytes("a", G::kSequenceBeyond),
     {C('a')}},
    {"an SGR mouse report stalled inside",
     Bytes("\x1b[<0;") + Bytes("2;23M", G::kSequenceWithin),
     {}},
    {"an X10 mouse report stalled after CSI M and inside",
     Bytes("\x1b[M") + Bytes(" ", G::kIntroducerWithin) + Bytes("!!", G::kSequenceWithin),
     {}},
    {"CSI M and nothing more is PuTTY's SCO F1",
     Bytes("\x1b[M") + Bytes("x", G::kIntroducerBeyond),
     {E(59), C('x')}},
    {"an X10 report stalled for long is dropped",
     Bytes("\x1b[M ") + Bytes("q", G::kSequenceBeyond),
     {C('q')}},
    {"an 8-bit CSI cut within its wait", {{0x9B}, {'A', G::kSequenceWithin}}, {E(72)}},
    {"an 8-bit CSI alone beyond its wait is nothing",
     {{0x9B}, {'A', G::kSequenceBeyond}},
     {C('A')}},
    {"a late continuation byte is dropped", {{0xC3}, {0xA9, G::kUtf8Beyond}, {'f'}}, {C('f')}},
    {"a paste stalled inside goes on",
     Bytes("\x1b[200~a") + Bytes("b\x1b[201~", G::kPasteWithin),
     {P('a'), P('b')}},
    {"a paste stalled beyond its wait is over",
     Bytes("\x1b[200~a") + Bytes("b", G::kPasteBeyond),
     {P('a'), C('b')}},
};

// The waits, whether for a pseudo-terminal or for a slow serial line: the
// cuts just within each wait keep the sequence whole, those just beyond it
// end what was under way.
TEST(KeyDecoderTest, TimeOuts) {
  for (const int speed : {0, 9600, 1200, 300}) {
    // The decoder and GapMs must work from the same options. With different ones a gap meant to be
    // just within a wait could lie beyond it.
    const KeyDecoderOptions options = OptionsForLineSpeed(speed);
    for (const TimedCase& c : kTimedCases) {
      KeyDecoder decoder;
      decoder.options = options;
      std::vector<KeyStroke> keys;
      // FlushKeys is not called before a late byte, so FeedByte has to notice from the gap alone
      // that the wait is over and finish what was pending first. One call can then give several
      // keys: a late x after CSI M returns F1 and x, {E(59), C('x')}.
      for (const TimedByte& item : c.input)
        Append(keys, FeedByte(decoder, item.byte, GapMs(item.gap, options)));
      // Also shows what the input left unfinished: something still pending that should have ended
      // would come out here as an extra key.
      Append(keys, FlushKeys(decoder));
      EXPECT_EQ(keys, c.expected) << c.name << " at " << speed << " bit/s";
    }
  }
}

// At least the default waits; on a slow line a few byte times: 10 bits a
// byte, so 34 ms a byte at 300 bit/s.
TEST(KeyDecoderTest, TheWaitsFollowTheLineSpeed) {
  const KeyDecoderOptions defaults;
  // The limits go one way each. The Esc wait may become shorter but not longer, or a lone Esc
  // would feel slow; the other two may become longer but not shorter, or a sequence held up on its
  // way would be cut.
  EXPECT_LE(defaults.escape_ms, 25);
  EXPECT_GE(defaults.introducer_ms, 100);
  EXPECT_GE(defaults.sequence_ms, 500);
  // At 9600 bit/s a byte of 10 bits takes a little over 1 ms, so four of them stay far below even
  // the 25 ms for Esc and the defaults hold. For the unknown speed, 0, there is no byte time to
  // work from.
  for (const int speed : {0, 38400, 9600}) {
    const KeyDecoderOptions options = OptionsForLineSpeed(speed);
    EXPECT_EQ(options.escape_ms, defaults.escape_ms) << speed;
    EXPECT_EQ(options.introducer_ms, defaults.introducer_ms) << speed;
    EXPECT_EQ(options.sequence_ms, defaults.sequence_ms) << speed;
  }
  // 10 bits at 300 bit/s take 33.3 ms, counted as 34, and four bytes make 136 ms. That is more
  // than the defaults of 25 and 100 ms, so both waits grow, but less than 500 ms, so the sequence
  // wait stays as it is.
  const KeyDecoderOptions slow = OptionsForLineSpeed(300);
  EXPECT_EQ(slow.escape_ms, 4 * 34);
  EXPECT_EQ(slow.introducer_ms, 4 * 34);
  EXPECT_EQ(slow.sequence_ms, defaults.sequence_ms);
  // The sequence wait grows only on a much slower line: at 50 bit/s a byte takes 200 ms, and four
  // of them, 800 ms, exceed the default of 500.
  EXPECT_EQ(OptionsForLineSpeed(50).sequence_ms, 4 * 200);
}

// A 300 bit/s line delivers a byte every 34 ms: Ctrl+Up comes whole at
// that speed's waits, where a pseudo-terminal's would take it for Esc.
TEST(KeyDecoderTest, A300BaudLineDeliversWholeKeys) {
  // The same bytes at the same pace run once with the waits for 300 bit/s and once with the
  // defaults, so the difference in the result can come only from the waits.
  for (const bool slow_line : {true, false}) {
    KeyDecoder decoder;
    decoder.options = OptionsForLineSpeed(slow_line ? 300 : 0);
    std::vector<KeyStroke> keys;
    // 34 ms before each byte is within the slow line's 136 ms after Esc but beyond the default 25
    // ms. The gap before the first byte has no effect, as nothing is pending then.
    for (const char c : std::string_view("\x1b[1;5A"))
      Append(keys, FeedByte(decoder, static_cast<std::uint8_t>(c), 34));
    Append(keys, FlushKeys(decoder));
    if (slow_line) {
      EXPECT_EQ(keys, std::vector<KeyStroke>{E(141)});
    } else {
      // With the default waits Esc has timed out before [ arrives, so the rest can no longer form
      // Ctrl+Up. The check asks only that the result differs and does not fix which keys come
      // instead.
      EXPECT_NE(keys, std::vector<KeyStroke>{E(141)});
    }
  }
}

// Between the paste markers every printable character is a pasted one and
// nothing else is anything: no control character, no Esc, no sequence.
TEST(KeyDecoderTest, PastesGiveOnlyTheirPrintableCharacters) {
  // P is expected up to the end marker and C or E after it, so each case also shows where the
  // paste ended. Bytes that might begin the end marker are held back and dropped if it does not
  // follow: after "\x1b[20" the x breaks the match, and only P('x') comes out. A character that
  // breaks it is itself kept as text, as the A of "\x1b[A" is.
  const Case cases[] = {
      {"text", "\x1b[200~hi\x1b[201~", {P('h'), P('i')}},
      {"Ctrl-C, Esc, line ends, Tab and Delete are nothing",
       "\x1b[200~a\x03\x1b\r\n\tb\x7f\x1b[201~",
       {P('a'), P('b')}},
      {"Alt forms are text", "\x1b[200~\x1b!x\x1b[201~", {P('!'), P('x')}},
      {"sequences in the text are no keys",
       "\x1b[200~\x1b[A\x1bOP\x1b[201~",
       {P('A'), P('O'), P('P')}},
      {"the start of the end marker in the text", "\x1b[200~\x1b[20x\x1b[201~", {P('x')}},
      {"UTF-8 text as code-page characters",
       "\x1b[200~caf\xc3\xa9\xe2\x95\x9b\x1b[201~",
       {P('c'), P('a'), P('f'), P(130), P(0xBE)}},
      {"characters outside the code page are nothing", "\x1b[200~\xe2\x82\xac\x1b[201~", {}},
      {"the end marker in its 8-bit forms",
       "\x1b[200~a\x9b"
       "201~b\x1b[200~c\xc2\x9b"
       "201~d",
       {P('a'), C('b'), P('c'), C('d')}},
      {"a paste started by an 8-bit CSI",
       "\x9b"
       "200~a\x1b[201~",
       {P('a')}},
      {"keys after the end are keys", "\x1b[200~a\x1b[201~\x1b[A\x03", {P('a'), E(72), K::Break()}},
      {"a paste without its end marker ends with the input", "\x1b[200~ab", {P('a'), P('b')}},
      {"an empty paste", "\x1b[200~\x1b[201~x", {C('x')}},
  };
  for (const Case& c : cases) EXPECT_EQ(Decode(c.bytes), c.expected) << c.name;
}

// Mouse reports give mouse events, never keys: a press of the first button
// and the wheel; releases, motion, other buttons and Shift (the terminal's
// own selection) give nothing.
TEST(KeyDecoderTest, MouseReportsGiveMouseEvents) {
  // The event a report must give with its last byte. When has_mouse is false the event is not
  // compared, and the empty braces only fill the field.
  struct MouseCase {
    const char* name;
    std::string bytes;
    bool has_mouse;
    MouseEvent expected;
  };
  // In the X10 form each value is sent plus 32, and cells count from 1: p is 112 and 9 is 57, so "
  // p9" is button 0 at column 80, row 25. The button # is 35 - 32 = 3, a release, and ` is 96 - 32
  // = 64, wheel up. In the UTF-8 form C2 84 is 132, column 100. CA could begin a UTF-8 character
  // too, but the % after it cannot continue one, so it is the raw value 202, column 170.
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
      {"UTF-8 form (1005) beyond column 95",
       "\x1b[M \xc2\x84!",
       true,
       {MouseAction::kClick, 100, 1}},
      {"UTF-8 form beyond row 95", "\x1b[M !\xc2\x90", true, {MouseAction::kClick, 1, 112}},
      {"X10 beyond column 161", "\x1b[M \xca%", true, {MouseAction::kClick, 170, 5}},
      {"8-bit CSI",
       "\x9b"
       "<0;10;5M",
       true,
       {MouseAction::kClick, 10, 5}},
  };
  for (const MouseCase& c : cases) {
    KeyDecoder decoder;
    // Overwritten at every byte, so after the loop it holds what the last byte gave. The event has
    // to come with the byte that completes the report; there is no flush here that could bring it
    // later.
    DecodedKeys last;
    int keys = 0;
    for (const char b : c.bytes) {
      last = FeedByte(decoder, static_cast<std::uint8_t>(b), 0);
      // Counts the keys of all bytes, because last forgets the earlier ones; a character let
      // through in the middle of a report would otherwise go unnoticed.
      keys += last.count;
    }
    EXPECT_EQ(keys, 0) << c.name;
    EXPECT_EQ(last.has_mouse, c.has_mouse) << c.name;
    // Without a report to give, the event's contents mean nothing, so they are compared only when
    // one is expected.
    if (c.has_mouse) {
      EXPECT_EQ(last.mouse, c.expected) << c.name;
    }
  }
}

TEST(KeyDecoderTest, TheTerminalsEraseCharacterIsBackspace) {
  const std::vector<KeyStroke> expected = {C(8), C(8)};
  // "\x15" is character 21, the erase character set here, and 127 must remain Backspace beside it,
  // so both bytes give C(8). The other options keep their defaults.
  EXPECT_EQ(Decode("\x15\x7f", {.erase_character = 21}), expected);
}

TEST(KeyDecoderTest, AllAltLettersGiveThePcScanCodes) {
  // The letters are listed as they lie on the keyboard, because PC scan codes run on by one along
  // a row: q is 16, w 17, and so on to p, 25.
  const std::string rows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
  // Each row starts anew instead of going on from the one before, since other keys lie between: 26
  // and 27, after p, belong to [ and ], and 28 to Enter.
  const int first_scans[] = {16, 30, 44};
  for (int r = 0; r < 3; ++r) {
    for (std::size_t i = 0; i < rows[r].size(); ++i) {
      // AltScanCode is called directly, without a decoder. The letter e, at index 2 of the first
      // row, must give 16 + 2 = 18.
      EXPECT_EQ(AltScanCode(rows[r][i]), first_scans[r] + static_cast<int>(i)) << rows[r][i];
    }
  }
}

// The wait the display makes for more input: short after Esc (a lone Esc
// must never feel slow), longer inside a sequence, none at rest.
TEST(KeyDecoderTest, WaitsOnlyWhileSomethingIsPending) {
  // Input that stops part way, and the wait PendingWaitMs must then report; -1 stands for waiting
  // as long as it takes.
  struct WaitCase {
    const char* name;
    std::string bytes;
    int expected_ms;
  };
  // Default options, like those of the decoders built below, so the expected waits follow when a
  // default is changed.
  const KeyDecoderOptions options;
  // One byte can change which wait applies: after CSI M it is the shorter introducer wait, as this
  // may already be the whole of SCO F1, but with a space after it a mouse report has surely begun
  // and the longer sequence wait takes over.
  const WaitCase cases[] = {
      {"at rest", "", -1},
      {"after a key", "a", -1},
      {"after Esc", "\x1b", options.escape_ms},
      {"after Esc [", "\x1b[", options.sequence_ms},
      {"after Esc O", "\x1bO", options.sequence_ms},
      {"after Esc ]", "\x1b]", options.sequence_ms},
      {"after an 8-bit CSI", "\x9b", options.sequence_ms},
      {"after CSI M", "\x1b[M", options.introducer_ms},
      {"inside a sequence", "\x1b[1;", options.sequence_ms},
      {"inside a string", "\x1b]11;", options.sequence_ms},
      {"inside a mouse report", "\x1b[M ", options.sequence_ms},
      {"inside a UTF-8 character", "\xE2", options.utf8_ms},
      {"inside a paste", "\x1b[200~a", options.paste_ms},
  };
  for (const WaitCase& c : cases) {
    KeyDecoder decoder;
    // The keys returned are ignored, since only the state the bytes leave behind matters here.
    for (const char b : c.bytes) FeedByte(decoder, static_cast<std::uint8_t>(b), 0);
    EXPECT_EQ(PendingWaitMs(decoder), c.expected_ms) << c.name;
    // A single flush must bring the decoder back to rest from each of these states, a paste
    // included. If something stayed pending, the caller would go on timing out instead of waiting
    // quietly for the next key.
    FlushKeys(decoder);
    EXPECT_EQ(PendingWaitMs(decoder), -1) << c.name << ": nothing pending after the time-out";
  }
}

}  // namespace
