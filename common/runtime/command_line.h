// The command-line conventions both programs follow: --help and --version,
// "--" to end the options, and an unknown option refused before anything
// else happens (no file created, the screen never taken).
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// What a program says about itself.
struct CommandLineTexts {
  const char* name;     // as in the messages: "cfgedit"
  const char* usage;    // the whole --help text
  const char* version;  // the --version line, without its line end
};

// The options of a program's own, beyond those every program takes: those
// that stand alone, and those that take a value, the next word whatever it
// is ("--get port") or the rest of the word after "=" ("--get=port").
struct ProgramOptionNames {
  std::span<const std::string_view> flags;
  std::span<const std::string_view> with_value;
};

struct ParsedCommandLine {
  enum class Action { kRun, kHelp, kVersion, kUnknownOption, kMissingValue } action = Action::kRun;
  // The program's name and its operands ("--" taken out), for StartProgram.
  std::vector<std::string> words;
  // The program's own options in the order given, each with its value
  // (empty for a flag).
  std::vector<std::pair<std::string, std::string>> options;
  std::string unknown_option;        // with kUnknownOption
  std::string option_without_value;  // with kMissingValue: the option, the last word
};

// command_line.cpp
// Reads the arguments in order: the first of --help, --version and an
// unknown option decides, the program's own options are gathered whatever
// stands around them; "-" alone is an operand (standard output for
// logprint), and after "--" every word is one.
ParsedCommandLine ParseCommandLine(int argc, const char* const* argv,
                                   const ProgramOptionNames& own = {});
// An argument as a message shows it, so that no byte of it acts on the
// terminal: control characters as \e-style escapes (\e, \a, \b, \t, \n,
// \v, \f, \r, else \xHH), and the 8-bit controls and every byte that is no
// UTF-8 character as \xHH; other characters as they are.
std::string PrintableArgument(std::string_view argument);
// The usage text, the version line, or the refusal of an unknown option
// ("NAME: unknown option 'ARG'", ARG printable, and "Try 'NAME --help'." on
// standard error) or of an option without its value; gives the exit status:
// 0, 2 for a refusal, 1 when the text could not be written.
int AnswerCommandLine(const ParsedCommandLine& parsed, const CommandLineTexts& texts);
// A command line the program cannot run: "NAME: PROBLEM" and the usage
// hint on standard error; gives the exit status 2.
int RefuseCommandLine(const CommandLineTexts& texts, std::string_view problem);

// The arguments as main takes them, pointing into a ParsedCommandLine's words.
class ArgumentVector {
 public:
  explicit ArgumentVector(std::vector<std::string>& words);
  int argc() const { return static_cast<int>(pointers_.size()) - 1; }
  char** argv() { return pointers_.data(); }

 private:
  std::vector<char*> pointers_;  // the words, then a null pointer as main's argv has
};
