// Tests of the terminal input decoder: sequences, time-outs and key codes.
#include "key_decoder.h"

#include <curses.h>
#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

namespace {

using K = KeyStroke;

struct TimedInput {
  int code;        // a byte 0-255 or an ncurses key code (KEY_F(1), KEY_UP, ...)
  int gap_ms = 0;  // time since the previous input
};

// A whole input sequence, flushed at its end.
std::vector<KeyStroke> DecodeKeys(std::span<const TimedInput> input,
                                  KeyDecoderOptions options = {}) {
  KeyDecoder decoder;
  decoder.options = options;
  std::vector<KeyStroke> keys;
  auto append = [&keys](const DecodedKeys& decoded) {
    keys.insert(keys.end(), decoded.keys.begin(), decoded.keys.begin() + decoded.count);
  };
  for (const TimedInput& item : input) append(FeedKey(decoder, item.code, item.gap_ms));
  append(FlushKeys(decoder));
  return keys;
}

struct Case {
  const char* name;
  std::vector<TimedInput> input;
  std::vector<KeyStroke> expected;
};

const Case kCases[] = {
    {"plain letters", {{'a'}, {'Z'}, {' '}}, {K::Char('a'), K::Char('Z'), K::Char(' ')}},
    {"enter and tab", {{13}, {9}}, {K::Char(13), K::Char(9)}},
    {"lone Esc at the end", {{27}}, {K::Char(27)}},
    {"Esc then a late key is two keys", {{27}, {'x', 80}}, {K::Char(27), K::Char('x')}},
    {"Esc then a key at once is Alt", {{27}, {'x', 0}}, {K::Extended(45)}},
    {"Alt with a capital", {{27}, {'Q', 1}}, {K::Extended(16)}},
    {"Alt+M", {{27}, {'m'}}, {K::Extended(50)}},
    {"Alt+1 is F1", {{27}, {'1'}}, {K::Extended(scan::kF1)}},
    {"Alt+9 is F9", {{27}, {'9'}}, {K::Extended(scan::kF9)}},
    {"Alt+0 is F10", {{27}, {'0'}}, {K::Extended(scan::kF10)}},
    {"Alt+minus", {{27}, {'-'}}, {K::Extended(130)}},
    {"Esc Esc is two Escs", {{27}, {27}}, {K::Char(27), K::Char(27)}},
    {"Esc then a control character", {{27}, {1}}, {K::Char(27), K::Char(1)}},
    {"Esc then Ctrl-C", {{27}, {3}}, {K::Char(27), K::Break()}},
    {"Esc then F1 is Alt+F1", {{27}, {KEY_F(1)}}, {K::Extended(104)}},
    {"Esc then F13 has no Alt form", {{27}, {KEY_F(13)}}, {K::Char(27), K::Extended(84)}},
    {"Ctrl-C is Ctrl-Break", {{3}}, {K::Break()}},
    {"Ctrl letters arrive as characters",
     {{1}, {19}, {17}, {26}, {28}},
     {K::Char(1), K::Char(19), K::Char(17), K::Char(26), K::Char(28)}},
    {"Backspace as 127", {{127}}, {K::Char(8)}},
    {"Backspace as 8", {{8}}, {K::Char(8)}},
    {"ncurses backspace", {{KEY_BACKSPACE}}, {K::Char(8)}},
    {"keypad enter", {{KEY_ENTER}}, {K::Char(13)}},
    {"Ctrl-@", {{0}}, {K::Extended(3)}},
    {"F1 F10 F11 F12",
     {{KEY_F(1)}, {KEY_F(10)}, {KEY_F(11)}, {KEY_F(12)}},
     {K::Extended(59), K::Extended(68), K::Extended(133), K::Extended(134)}},
    {"shifted F1", {{KEY_F(13)}}, {K::Extended(84)}},
    {"arrows",
     {{KEY_UP}, {KEY_DOWN}, {KEY_LEFT}, {KEY_RIGHT}},
     {K::Extended(72), K::Extended(80), K::Extended(75), K::Extended(77)}},
    {"the editing keys",
     {{KEY_HOME}, {KEY_END}, {KEY_PPAGE}, {KEY_NPAGE}, {KEY_IC}, {KEY_DC}},
     {K::Extended(71), K::Extended(79), K::Extended(73), K::Extended(81), K::Extended(82),
      K::Extended(83)}},
    {"shift-tab", {{KEY_BTAB}}, {K::Extended(15)}},
    {"mouse and resize are not keys", {{KEY_MOUSE}, {KEY_RESIZE}, {'a'}}, {K::Char('a')}},
    {"e acute", {{0xC3}, {0xA9}}, {K::Char(130)}},
    {"capital A umlaut", {{0xC3}, {0x84}}, {K::Char(142)}},
    {"box drawing", {{0xE2}, {0x95}, {0x90}}, {K::Char(0xCD)}},
    {"smiling face", {{0xE2}, {0x98}, {0xBA}}, {K::Char(1)}},
    {"a character outside the code page", {{0xE2}, {0x82}, {0xAC}, {'a'}}, {K::Char('a')}},
    {"four-byte character dropped", {{0xF0}, {0x9F}, {0x98}, {0x80}, {'b'}}, {K::Char('b')}},
    {"stray continuation byte", {{0x80}, {'a'}}, {K::Char('a')}},
    {"overlong form", {{0xC0}, {0xAF}, {0xE0}, {0x80}, {0xAF}, {'c'}}, {K::Char('c')}},
    {"encoded surrogate", {{0xED}, {0xA0}, {0x80}, {'d'}}, {K::Char('d')}},
    {"cut short by an ASCII byte", {{0xC3}, {'e'}}, {K::Char('e')}},
    {"cut short at the end", {{0xE2}, {0x95}}, {}},
    {"a late continuation is dropped", {{0xC3}, {0xA9, 200}, {'f'}}, {K::Char('f')}},
    {"Alt with a UTF-8 letter", {{27}, {0xC3}, {0xA9}}, {K::Char(27), K::Char(130)}},
    {"no-break space", {{0xC2}, {0xA0}}, {K::Char(255)}},
};

TEST(KeyDecoderTest, DecodesSequencesAndTimeOuts) {
  for (const Case& c : kCases) {
    EXPECT_EQ(DecodeKeys(c.input), c.expected) << c.name;
  }
}

TEST(KeyDecoderTest, TheTerminalsEraseCharacterIsBackspace) {
  const std::vector<TimedInput> input = {{21}, {127}};
  const std::vector<KeyStroke> expected = {K::Char(8), K::Char(8)};
  EXPECT_EQ(DecodeKeys(input, {.erase_character = 21}), expected);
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

TEST(KeyDecoderTest, NamedKeysWithModifiers) {
  struct NamedCase {
    const char* name;
    std::vector<KeyStroke> expected;
  };
  const NamedCase cases[] = {
      {"kLFT5", {K::Extended(115)}},
      {"kRIT5", {K::Extended(116)}},
      {"kUP5", {K::Extended(141)}},
      {"kHOM5", {K::Extended(119)}},
      {"kLFT3", {K::Extended(155)}},
      {"kDC3", {K::Extended(163)}},
      {"kUP", {K::Extended(72)}},
      {"kXYZ9", {}},
      {"", {}},
  };
  for (const NamedCase& c : cases) {
    KeyDecoder decoder;
    const DecodedKeys got = FeedNamedKey(decoder, c.name, 0);
    EXPECT_EQ(std::vector<KeyStroke>(got.keys.begin(), got.keys.begin() + got.count), c.expected)
        << c.name;
  }
  KeyDecoder decoder;
  FeedKey(decoder, 27, 0);
  const DecodedKeys after_escape = FeedNamedKey(decoder, "kLFT5", 0);
  ASSERT_EQ(after_escape.count, 2) << "a pending Esc stands alone before the key";
  EXPECT_EQ(after_escape.keys[0], K::Char(27));
  EXPECT_EQ(after_escape.keys[1], K::Extended(115));
}

TEST(KeyDecoderTest, WaitsOnlyWhileSomethingIsPending) {
  KeyDecoder decoder;
  EXPECT_EQ(PendingWaitMs(decoder), -1);
  EXPECT_EQ(FeedKey(decoder, 27, 0).count, 0);
  EXPECT_EQ(PendingWaitMs(decoder), decoder.options.alt_window_ms);
  EXPECT_LE(PendingWaitMs(decoder), 50);  // a lone Esc must never feel slow
  const DecodedKeys flushed = FlushKeys(decoder);
  ASSERT_EQ(flushed.count, 1);
  EXPECT_EQ(flushed.keys[0], K::Char(27));
  EXPECT_EQ(PendingWaitMs(decoder), -1);
  FeedKey(decoder, 0xE2, 0);
  EXPECT_EQ(PendingWaitMs(decoder), decoder.options.utf8_window_ms);
  EXPECT_EQ(FlushKeys(decoder).count, 0);
  EXPECT_EQ(PendingWaitMs(decoder), -1);
}

}  // namespace
