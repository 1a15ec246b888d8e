// The settings' values as the command-line options write and read them.
#include <charconv>
#include <string>

#include "cfgedit.h"
#include "code_page.h"

namespace {

// The limit matches the BoundedString<20> that takes the value. The refusal in FreeTextFromText
// spells out 20, 32 and 126 itself, so a change here has to be made there too.
constexpr int kFreeTextMaximum = 20;
constexpr std::uint8_t kFirstPrintable = 32, kLastPrintable = 126;
// A translation character stands as itself from 33 on, so that a blank is
// never mistaken for a cleared setting.
constexpr std::uint8_t kFirstShownAsItself = 33;
// The mark itself is not escaped: a free text holding the three characters "#27" and one holding
// the byte 27 are both shown as "#27".
constexpr char kCodeMark = '#';
// The C1 control characters, which some terminals act on in UTF-8 too.
constexpr char32_t kFirstC1 = 0x80, kLastC1 = 0x9F;

bool IsCleared(std::string_view value) { return value.empty() || value == " "; }

// The code is decimal with no padding and no end mark, so a digit that follows runs into it: byte
// 155 before "2J" gives "#1552J".
void AppendCode(std::string& out, std::uint8_t byte) {
  out.push_back(kCodeMark);
  out += std::to_string(byte);
}

std::string Quoted(std::string_view text) { return "'" + EscapedBytes(text) + "'"; }

// "Direct, Host, Alone or Caller".
std::string WordList(std::span<const std::string_view> words) {
  std::string list;
  for (std::size_t i = 0; i < words.size(); ++i) {
    // Two words get only " or " between them, as in "1 or 2"; with four, the second and third
    // follow a comma.
    if (i > 0) list += i + 1 == words.size() ? " or " : ", ";
    list += words[i];
  }
  return list;
}

// Case is ignored byte by byte, but the lengths must agree, so neither "D" nor "Direct " passes
// for "Direct".
bool SameWord(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto x = static_cast<std::uint8_t>(a[i]), y = static_cast<std::uint8_t>(b[i]);
    if (UpperCaseKey(x) != UpperCaseKey(y)) return false;
  }
  return true;
}

std::string ChoiceFromText(const SettingKey& key, std::string_view text, BoundedString<20>& value) {
  for (std::string_view word : key.words) {
    if (SameWord(word, text)) {
      // The table's spelling is stored, not the typed one: "cAlLeR" becomes "Caller".
      value = word;
      return "";
    }
  }
  return Quoted(text) + " is not " + WordList(key.words);
}

// The limit counts bytes and "#N" is not decoded here, so "#27" is stored as three characters.
// Empty text is dealt with by ValueFromNotation before it gets here.
std::string FreeTextFromText(std::string_view text, BoundedString<20>& value) {
  bool fits = text.size() <= kFreeTextMaximum;
  for (char c : text) {
    const auto byte = static_cast<std::uint8_t>(c);
    fits = fits && byte >= kFirstPrintable && byte <= kLastPrintable;
  }
  if (!fits) return Quoted(text) + " is not 1 to 20 characters 32 to 126";
  value = text;
  return "";
}

// The code of "#N", 1 to 3 digits; -1 when the text is no such form.
int CodeOf(std::string_view text) {
  constexpr std::size_t kMostDigits = 3;
  if (text.size() < 2 || text.size() > kMostDigits + 1 || text.front() != kCodeMark) return -1;
  int code = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data() + 1, end, code);
  // The digits must reach the end of the text, so "#1x" fails. The sign is tested apart because
  // from_chars accepts a minus, which would let "#-0" through as 0. Leading zeros are fine: "#007"
  // is 7.
  return error == std::errc{} && stop == end && text[1] != '-' && text[1] != '+' ? code : -1;
}

std::string TranslationFromText(std::string_view text, BoundedString<20>& value) {
  // A text of another length becomes 0, which is below 33 and so falls through to the "#N" form. A
  // lone "#" is one character and stands for itself.
  const auto first = text.size() == 1 ? static_cast<std::uint8_t>(text[0]) : 0;
  if (first >= kFirstShownAsItself && first <= kLastPrintable) {
    value = text;
    return "";
  }
  const int code = CodeOf(text);
  // These codes lie within 1 to 255, so they must be refused before the range test below, which
  // would let them pass.
  if (code == ascii::kCarriageReturn || code == ascii::kEscape) {
    return Quoted(text) + " cannot be stored: 13 and 27 never can";
  }
  if (code == ascii::kCtrlZ) {
    return Quoted(text) + " is the end-of-file mark: Doodlix would read no setting after it";
  }
  // The -1 of CodeOf ends here along with 0 and 256 to 999, so a malformed text and a code out of
  // range share one message.
  if (code < 1 || code > 255) {
    return Quoted(text) + " is not one character 33 to 126 or #1 to #255";
  }
  const char byte = static_cast<char>(code);
  // The length is given because no terminating zero follows the single byte.
  value = std::string_view(&byte, 1);
  return "";
}

}  // namespace

std::string ValueNotation(const SettingKey& key, std::string_view value) {
  if (IsCleared(value)) return "";
  if (key.kind != SettingKind::kTranslation) return EscapedBytes(value);
  std::string text;
  for (char c : value) {
    const auto byte = static_cast<std::uint8_t>(c);
    if (byte >= kFirstShownAsItself && byte <= kLastPrintable) {
      text.push_back(c);
    } else {
      AppendCode(text, byte);
    }
  }
  return text;
}

std::string ValueFromNotation(const SettingKey& key, std::string_view text,
                              BoundedString<20>& value) {
  // Clearing comes before the kinds are told apart, so a choice can be cleared too although its
  // word list has no empty word. The stored form is one blank, which IsCleared recognises.
  if (text.empty()) {
    value = " ";
    return "";
  }
  switch (key.kind) {
    case SettingKind::kChoice:
      return ChoiceFromText(key, text, value);
    case SettingKind::kFreeText:
      return FreeTextFromText(text, value);
    case SettingKind::kTranslation:
      return TranslationFromText(text, value);
  }
  return "";
}

std::string EscapedBytes(std::string_view bytes) {
  std::string text;
  for (std::size_t pos = 0; pos < bytes.size();) {
    const auto byte = static_cast<std::uint8_t>(bytes[pos]);
    char32_t code_point = byte;
    const int length = byte < 0x80 ? 1 : DecodeUtf8(bytes, pos, code_point);
    // The code point is judged, not the byte, so a C1 control spelled in two bytes is caught as
    // well.
    const bool control = code_point < kFirstPrintable || code_point == ascii::kDelete ||
                         (code_point >= kFirstC1 && code_point <= kLastC1);
    if (length == 0 || control) {
      AppendCode(text, byte);
      // Only one byte is passed over, and the rest of a refused sequence is judged afresh. For C2
      // 9B the first turn writes "#194"; 9B alone starts no sequence, so the next writes "#155".
      ++pos;
    } else {
      text += bytes.substr(pos, static_cast<std::size_t>(length));
      pos += static_cast<std::size_t>(length);
    }
  }
  return text;
}
