// The command-line conventions both programs follow: --help and --version,
// "--" to end the options, and an unknown option refused before anything
// else happens (no file created, the screen never taken).
#pragma once

#include <string>
#include <string_view>
#include <vector>

// What a program says about itself.
struct CommandLineTexts {
  const char* name;     // as in the messages: "cfgedit"
  const char* usage;    // the whole --help text
  const char* version;  // the --version line, without its line end
};

struct ParsedCommandLine {
  enum class Action { kRun, kHelp, kVersion, kUnknownOption } action = Action::kRun;
  // The program's name and its operands ("--" taken out), for StartProgram.
  std::vector<std::string> words;
  std::string unknown_option;  // with kUnknownOption
};

// command_line.cpp
// Reads the arguments in order: the first option decides; "-" alone is an
// operand (standard output for logprint), and after "--" every word is one.
ParsedCommandLine ParseCommandLine(int argc, const char* const* argv);
// An argument as a message shows it, so that no byte of it acts on the
// terminal: control characters as \e-style escapes (\e, \a, \b, \t, \n,
// \v, \f, \r, else \xHH), and the 8-bit controls and every byte that is no
// UTF-8 character as \xHH; other characters as they are.
std::string PrintableArgument(std::string_view argument);
// The usage text, the version line, or the refusal of an unknown option
// ("NAME: unknown option 'ARG'", ARG printable, and "Try 'NAME --help'." on
// standard error); gives the exit status: 0, 2 for an unknown option, 1 when the
// text could not be written.
int AnswerCommandLine(const ParsedCommandLine& parsed, const CommandLineTexts& texts);

// The arguments as main takes them, pointing into a ParsedCommandLine's words.
class ArgumentVector {
 public:
  explicit ArgumentVector(std::vector<std::string>& words);
  int argc() const { return static_cast<int>(pointers_.size()) - 1; }
  char** argv() { return pointers_.data(); }

 private:
  std::vector<char*> pointers_;  // the words, then a null pointer as main's argv has
};
