// The keys of the settings and the notation of their values on a command
// line: every key, the values each takes and refuses, the "#N" form of a
// translation character, clearing, and the escapes of what a line cannot hold.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "cfgedit.h"

namespace {

TEST(SettingKeysTest, EveryKeyNamesItsSettingInOrder) {
  std::set<std::string_view> keys;
  for (int k = 1; k <= kSettingCount; ++k) {
    // Settings count from 1 and the table from 0. The table has to stay in setting order for this
    // to hold.
    const SettingKey& entry = kSettingKeys[k - 1];
    SCOPED_TRACE(entry.key);
    EXPECT_EQ(entry.setting, k);
    // Comparing addresses shows that the search ends at this very entry, not at an earlier one
    // with the same key.
    EXPECT_EQ(SettingKeyNamed(entry.key), &entry);
    EXPECT_TRUE(keys.insert(entry.key).second) << "one key per setting";
    // This holds both ways: a choice has words to choose from, and the other kinds have none.
    EXPECT_EQ(entry.kind == SettingKind::kChoice, !entry.words.empty());
  }
  // Keys match exactly, with no folding of case, trimming or prefixes, unlike the words of a
  // choice, which ignore case.
  for (const char* word : {"", "Port", "port ", "port=1", "baud", "connection_type", "--port"}) {
    EXPECT_EQ(SettingKeyNamed(word), nullptr) << word;
  }
}

struct ReadCase {
  const char* key;
  std::string text;
  std::string stored;   // the value it gives, when it gives one
  std::string problem;  // else the reason
};

// The same text can fare differently by kind: a lone blank is a valid free text but is refused as
// a translation character, where "#32" is the way to give it. The codes are tried on both sides of
// their limits, 0 and 1, 255 and 256, and "#1000" fails on its fourth digit already.
const ReadCase kReadCases[] = {
    {"connection-type", "Direct", "Direct", ""},
    {"connection-type", "host", "Host", ""},
    {"connection-type", "ALONE", "Alone", ""},
    {"connection-type", "cAlLeR", "Caller", ""},
    {"connection-type", "D", "", "'D' is not Direct, Host, Alone or Caller"},
    {"connection-type", "Direct ", "", "'Direct ' is not Direct, Host, Alone or Caller"},
    {"port", "1", "1", ""},
    {"port", "2", "2", ""},
    {"port", "3", "", "'3' is not 1 or 2"},
    {"port", "01", "", "'01' is not 1 or 2"},
    {"baud-rate", "300", "300", ""},
    {"baud-rate", "1200", "1200", ""},
    {"baud-rate", "2400", "2400", ""},
    {"baud-rate", "9600", "", "'9600' is not 300, 1200 or 2400"},
    {"sound", "Yes", "Yes", ""},
    {"sound", "no", "No", ""},
    {"sound", "YES", "Yes", ""},
    {"sound", "1", "", "'1' is not Yes or No"},
    {"modem-init", "AT&F&C1&D2", "AT&F&C1&D2", ""},
    {"modem-init-2", "S0=0 #1", "S0=0 #1", ""},
    {"dial-command", "ATDT", "ATDT", ""},
    {"dial-suffix", " ", " ", ""},
    {"hang-up", "+++ATH0", "+++ATH0", ""},
    {"auto-answer", "~!\"#$%&'()*+,-./:;<", "~!\"#$%&'()*+,-./:;<", ""},
    {"download-path", "C:\\DOWNLOAD\\IN", "C:\\DOWNLOAD\\IN", ""},
    {"download-path", std::string(20, 'x'), std::string(20, 'x'), ""},
    {"download-path", std::string(21, 'x'), "",
     "'" + std::string(21, 'x') + "' is not 1 to 20 characters 32 to 126"},
    {"dial-command", "AT\tDT", "", "'AT#9DT' is not 1 to 20 characters 32 to 126"},
    {"dial-command", "caf\xC3\xA9", "", "'caf\xC3\xA9' is not 1 to 20 characters 32 to 126"},
    {"dial-command", "\x1B[2J", "", "'#27[2J' is not 1 to 20 characters 32 to 126"},
    {"pause-char", "~", "~", ""},
    {"pause-char", "!", "!", ""},
    {"pause-char", "#", "#", ""},
    {"cr-char", "#1", "\x01", ""},
    {"cr-char", "#10", "\n", ""},
    {"ctrl-char", "#32", " ", ""},
    {"ctrl-char", "#65", "A", ""},
    {"esc-char", "#255", "\xFF", ""},
    {"esc-char", "#007", "\x07", ""},
    {"pause-char", "#13", "", "'#13' cannot be stored: 13 and 27 never can"},
    {"pause-char", "#27", "", "'#27' cannot be stored: 13 and 27 never can"},
    {"pause-char", "#26", "",
     "'#26' is the end-of-file mark: Doodlix would read no setting after it"},
    {"pause-char", "#0", "", "'#0' is not one character 33 to 126 or #1 to #255"},
    {"pause-char", "#256", "", "'#256' is not one character 33 to 126 or #1 to #255"},
    {"pause-char", "#1000", "", "'#1000' is not one character 33 to 126 or #1 to #255"},
    {"pause-char", "#-1", "", "'#-1' is not one character 33 to 126 or #1 to #255"},
    {"pause-char", "#x", "", "'#x' is not one character 33 to 126 or #1 to #255"},
    {"pause-char", " ", "", "' ' is not one character 33 to 126 or #1 to #255"},
    {"pause-char", "ab", "", "'ab' is not one character 33 to 126 or #1 to #255"},
    {"pause-char", "\x7F", "", "'#127' is not one character 33 to 126 or #1 to #255"},
    {"pause-char", "\xC3\xA9", "", "'\xC3\xA9' is not one character 33 to 126 or #1 to #255"},
};

TEST(ValueNotationTest, ReadsEachKindOfValue) {
  for (const ReadCase& c : kReadCases) {
    SCOPED_TRACE(std::string(c.key) + "=" + c.text);
    const SettingKey* key = SettingKeyNamed(c.key);
    // The key is dereferenced below, so a misspelled one has to stop the test here.
    ASSERT_NE(key, nullptr);
    // The starting text is no value from the table, so a refusal that wrote something would show.
    BoundedString<20> value = "before";
    EXPECT_EQ(ValueFromNotation(*key, c.text, value), c.problem);
    EXPECT_EQ(value.str(), c.problem.empty() ? c.stored : "before") << "a refusal changes nothing";
  }
}

TEST(ValueNotationTest, EmptyTextClearsEverySetting) {
  for (const SettingKey& key : kSettingKeys) {
    SCOPED_TRACE(key.key);
    // A value other than a blank at the start proves that the clearing wrote one.
    BoundedString<20> value = "x";
    EXPECT_EQ(ValueFromNotation(key, "", value), "");
    EXPECT_EQ(value.str(), " ");
    EXPECT_EQ(ValueNotation(key, " "), "") << "a cleared setting shows as empty";
    EXPECT_EQ(ValueNotation(key, ""), "") << "so does an empty one, from a short file";
  }
}

// Showing does not check a value against its kind: a baud rate of 9600 is shown although reading
// it would be refused.
TEST(ValueNotationTest, ShowsEachKindOfValue) {
  struct Case {
    const char* key;
    std::string stored, shown;
  };
  // The literal for C2 9B is split before "2J" because a hex escape takes in all the hex digits
  // that follow, and the 2 would become part of it. A "#" in a free text is shown as it is, while
  // the bytes 10 and 27 in the same kind turn into "#10" and "#27".
  const Case cases[] = {
      {"connection-type", "Alone", "Alone"},
      {"port", "2", "2"},
      {"baud-rate", "9600", "9600"},  // from a file another tool wrote
      {"sound", "No", "No"},
      {"modem-init", "AT#1&F", "AT#1&F"},
      {"download-path", "  two blanks", "  two blanks"},
      {"download-path", "/srv/caf\xC3\xA9", "/srv/caf\xC3\xA9"},
      {"dial-command", "AT\nDT\x1B", "AT#10DT#27"},
      {"dial-command", "\x82\x7F", "#130#127"},
      {"dial-command",
       "\xC2\x9B"
       "2J",
       "#194#1552J"},
      {"pause-char", "!", "!"},
      {"pause-char", "~", "~"},
      {"cr-char", "\x01", "#1"},
      {"cr-char", "\n", "#10"},
      {"ctrl-char", "\x7F", "#127"},
      {"esc-char", "\xFF", "#255"},
      {"esc-char", "\x1A", "#26"},
      {"esc-char", "ab", "ab"},  // several characters, from a file another tool wrote
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    const SettingKey* key = SettingKeyNamed(c.key);
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(ValueNotation(*key, c.stored), c.shown);
  }
}

// Every value the editor can store reads back from its notation.
TEST(ValueNotationTest, EveryStorableValueRoundTrips) {
  // Free texts with control bytes are left out, since their "#N" is not decoded on the way back.
  for (const SettingKey& key : kSettingKeys) {
    SCOPED_TRACE(key.key);
    std::vector<std::string> values;
    if (key.kind == SettingKind::kChoice) values.assign(key.words.begin(), key.words.end());
    if (key.kind == SettingKind::kFreeText) {
      // These cover the shortest and the longest length, blanks at both ends, characters that
      // shells and the notation treat specially, and a text that only looks like a code.
      values = {"x", std::string(20, '~'), " a b ", "\"'\\#=", "#27"};
    }
    if (key.kind == SettingKind::kTranslation) {
      // The counter is an int because an eight-bit one would wrap from 255 to 0 and the loop would
      // not end.
      for (int code = 1; code <= 255; ++code) {
        // The first three are refused on reading. A blank is the stored form of a cleared setting
        // and is shown as empty text, so it would exercise clearing and not the "#N" form.
        if (code != ascii::kCarriageReturn && code != ascii::kEscape && code != ascii::kCtrlZ &&
            code != ' ') {
          // The parentheses' form of the constructor is used: one copy of the character. Code 65
          // then travels as "A" and code 200 as "#200".
          values.emplace_back(1, static_cast<char>(code));
        }
      }
    }
    for (const std::string& stored : values) {
      // A fresh value for each turn keeps an earlier result from standing in for one that was not
      // written.
      BoundedString<20> value;
      EXPECT_EQ(ValueFromNotation(key, ValueNotation(key, stored), value), "") << stored;
      EXPECT_EQ(value.str(), stored);
    }
  }
}

}  // namespace
