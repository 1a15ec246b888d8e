// The options both programs take, read before the program starts.
#include "command_line.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "code_page.h"

namespace {

constexpr std::string_view kHelpOption = "--help";
constexpr std::string_view kVersionOption = "--version";
constexpr std::string_view kEndOfOptions = "--";
// Standard output for logprint: an operand that merely looks like an option.
constexpr std::string_view kStandardStream = "-";

// An empty word counts as an operand, and the size test stands first so that front() is not called
// on it. "--" passes here, so the caller has to tell it from an option itself.
bool LooksLikeOption(std::string_view word) {
  return word.size() > 1 && word.front() == '-' && word != kStandardStream;
}

bool Names(std::span<const std::string_view> names, std::string_view word) {
  for (std::string_view name : names) {
    if (name == word) return true;
  }
  return false;
}

// The option of a value that the word gives after "=", or empty.
std::string_view OptionWithValueIn(std::span<const std::string_view> names, std::string_view word) {
  // The split is at the first "=", so "--set=a=b" gives "--set" and leaves "a=b" as the value. The
  // result is a view into the word, and the caller uses its length to find where the value starts.
  const std::size_t equals = word.find('=');
  if (equals == std::string_view::npos || !Names(names, word.substr(0, equals))) return {};
  return word.substr(0, equals);
}

// A failed write of a usage or version text is a failure, as for any tool.
int WriteAll(std::FILE* stream, const std::string& text, const char* name) {
  // fputs may only fill the buffer; an error such as a full disk can first show at the flush, so
  // both results count.
  if (std::fputs(text.c_str(), stream) >= 0 && std::fflush(stream) == 0) return 0;
  // Kept before fprintf, which may change errno.
  const int error = errno;
  std::fprintf(stderr, "%s: write error: %s\n", name, std::strerror(error));
  return 1;
}

void AppendHexEscape(std::string& out, unsigned char byte) {
  constexpr const char* kHexDigits = "0123456789abcdef";
  out += "\\x";
  out += kHexDigits[byte >> 4];
  out += kHexDigits[byte & 0x0F];
}

// The escape of a control character, or 0 for one shown in hexadecimal.
char ControlEscape(unsigned char byte) {
  // The two strings run in parallel: a tab is found at 3, and letter 3 is "t". The null byte is
  // not found, since the view leaves out the literal's terminator, and so it goes to hexadecimal.
  constexpr std::string_view kControls = "\x1b\a\b\t\n\v\f\r";
  constexpr std::string_view kLetters = "eabtnvfr";
  const std::size_t at = kControls.find(static_cast<char>(byte));
  return at == std::string_view::npos ? 0 : kLetters[at];
}

}  // namespace

std::string PrintableArgument(std::string_view argument) {
  // U+0080 to U+009F are the C1 controls, which some terminals obey like escape sequences.
  constexpr char32_t kFirstAfterC1 = 0xA0;
  std::string shown;
  for (std::size_t i = 0; i < argument.size();) {
    const auto byte = static_cast<unsigned char>(argument[i]);
    if (byte >= 0x20 && byte < 0x7F) {
      shown += argument[i++];
      continue;
    }
    char32_t code_point = 0;
    const int length = byte >= 0x80 ? DecodeUtf8(argument, i, code_point) : 0;
    if (length > 0 && code_point >= kFirstAfterC1) {
      shown.append(argument.substr(i, static_cast<std::size_t>(length)));
      i += static_cast<std::size_t>(length);
      continue;
    }
    // Either a decoded C1 control, escaped byte by byte (U+009B as \xc2\x9b), or one byte that is
    // an ASCII control or does not decode. The minimum of 1 keeps the loop moving, and the byte
    // after a bad one is looked at afresh.
    for (int n = std::max(length, 1); n > 0; --n, ++i) {
      const auto one = static_cast<unsigned char>(argument[i]);
      if (const char escape = ControlEscape(one); escape != 0) {
        shown.append(1, '\\').append(1, escape);
      } else {
        AppendHexEscape(shown, one);
      }
    }
  }
  return shown;
}

ParsedCommandLine ParseCommandLine(int argc, const char* const* argv,
                                   const ProgramOptionNames& own) {
  ParsedCommandLine parsed;
  // words[0] exists even when argc is 0, so operands start at index 1.
  parsed.words.emplace_back(argc > 0 && argv[0] != nullptr ? argv[0] : "");
  bool options_ended = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view word = argv[i];
    const std::string_view with_value = OptionWithValueIn(own.with_value, word);
    // options_ended is tested first, which makes a second "--" an operand.
    if (options_ended || !LooksLikeOption(word)) {
      parsed.words.emplace_back(word);
    } else if (word == kEndOfOptions) {
      options_ended = true;
    } else if (Names(own.flags, word)) {
      parsed.options.emplace_back(word, "");
    } else if (!with_value.empty()) {
      // The 1 skips the "=": "--get=port" is cut at 6. For "--set=" that is the word's end, which
      // substr allows, and the value is empty.
      parsed.options.emplace_back(with_value, word.substr(with_value.size() + 1));
    } else if (Names(own.with_value, word) && i + 1 < argc) {
      // Moving i on takes the next word unseen, so a "--" here is a value and does not end the
      // options.
      parsed.options.emplace_back(word, argv[++i]);
    } else if (Names(own.with_value, word)) {
      if (parsed.action == ParsedCommandLine::Action::kRun) {
        parsed.action = ParsedCommandLine::Action::kMissingValue;
      }
      // Reached only at the last word. An earlier action stays as it was, and AnswerCommandLine
      // then doesn't read this field.
      parsed.option_without_value = word;
    } else if (parsed.action == ParsedCommandLine::Action::kRun) {
      parsed.action = word == kHelpOption      ? ParsedCommandLine::Action::kHelp
                      : word == kVersionOption ? ParsedCommandLine::Action::kVersion
                                               : ParsedCommandLine::Action::kUnknownOption;
      if (parsed.action == ParsedCommandLine::Action::kUnknownOption) parsed.unknown_option = word;
    }
  }
  return parsed;
}

int AnswerCommandLine(const ParsedCommandLine& parsed, const CommandLineTexts& texts) {
  using Action = ParsedCommandLine::Action;
  // kRun gives 0 just as a written help text does, so a caller must look at the action to know
  // whether to go on.
  switch (parsed.action) {
    case Action::kHelp:
      return WriteAll(stdout, texts.usage, texts.name);
    case Action::kVersion:
      return WriteAll(stdout, std::string(texts.version) + "\n", texts.name);
    case Action::kUnknownOption:
      return RefuseCommandLine(texts,
                               "unknown option '" + PrintableArgument(parsed.unknown_option) + "'");
    case Action::kMissingValue:
      return RefuseCommandLine(texts, "option '" + PrintableArgument(parsed.option_without_value) +
                                          "' requires an argument");
    case Action::kRun:
      break;
  }
  return 0;
}

// The problem is printed as it is; a caller that quotes an argument in it passes that through
// PrintableArgument first.
int RefuseCommandLine(const CommandLineTexts& texts, std::string_view problem) {
  const std::string name = texts.name;
  WriteAll(stderr, name + ": " + std::string(problem) + "\nTry '" + name + " --help'.\n",
           texts.name);
  return 2;
}

// The pointers lead into the strings' own storage, so the words must outlive this object and must
// not be changed or moved meanwhile.
ArgumentVector::ArgumentVector(std::vector<std::string>& words) {
  for (std::string& word : words) pointers_.push_back(word.data());
  pointers_.push_back(nullptr);
}
