// The options both programs take: what each command line asks for, and the
// words the program is then given.
#include "command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Action = ParsedCommandLine::Action;

// Each row is parsed without options of the program's own, so a word that looks like an option can
// only be help, version, "--" or unknown.
TEST(CommandLineTest, EachOptionAndOperand) {
  struct Case {
    const char* name;
    std::vector<const char*> arguments;  // after the program's name
    Action action;
    std::vector<std::string> operands;
    std::string unknown;
  };
  // Rows with two deciding options pin down the order: in "-x --help" the first word sets
  // kUnknownOption, and "--help" then finds the action no longer kRun and changes nothing.
  // "--help=all" is unknown because the built-in names are compared as whole words and take no
  // value.
  const Case cases[] = {
      {"no arguments", {}, Action::kRun, {}, ""},
      {"a name", {"MODEM"}, Action::kRun, {"MODEM"}, ""},
      {"a path", {"/srv/doodlix/modem"}, Action::kRun, {"/srv/doodlix/modem"}, ""},
      {"help", {"--help"}, Action::kHelp, {}, ""},
      {"version", {"--version"}, Action::kVersion, {}, ""},
      {"help after a name", {"MODEM", "--help"}, Action::kHelp, {"MODEM"}, ""},
      {"the first option decides", {"--version", "--help"}, Action::kVersion, {}, ""},
      {"a short option", {"-h"}, Action::kUnknownOption, {}, "-h"},
      {"a long option", {"--bogus"}, Action::kUnknownOption, {}, "--bogus"},
      {"an abbreviation is unknown", {"--hel"}, Action::kUnknownOption, {}, "--hel"},
      {"an option with a value", {"--help=all"}, Action::kUnknownOption, {}, "--help=all"},
      {"unknown before help", {"-x", "--help"}, Action::kUnknownOption, {}, "-x"},
      {"a lone dash is an operand", {"-"}, Action::kRun, {"-"}, ""},
      {"the end of options alone", {"--"}, Action::kRun, {}, ""},
      {"a dash name after the end", {"--", "-x"}, Action::kRun, {"-x"}, ""},
      {"help after the end", {"--", "--help"}, Action::kRun, {"--help"}, ""},
      {"a second end is an operand", {"--", "--"}, Action::kRun, {"--"}, ""},
      {"operands around the end", {"A", "--", "B"}, Action::kRun, {"A", "B"}, ""},
      {"an unknown option after a name", {"A", "-q"}, Action::kUnknownOption, {"A"}, "-q"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // No null pointer ends this vector; the parser goes by argc alone.
    std::vector<const char*> argv = {"prog"};
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    const ParsedCommandLine parsed = ParseCommandLine(static_cast<int>(argv.size()), argv.data());
    EXPECT_EQ(parsed.action, c.action);
    std::vector<std::string> expected_words = {"prog"};
    expected_words.insert(expected_words.end(), c.operands.begin(), c.operands.end());
    // The operands of a row with another action are not compared.
    if (c.action == Action::kRun) {
      EXPECT_EQ(parsed.words, expected_words);
    }
    // Checked for every row, so the empty string in the help, version and run rows asserts that no
    // option was recorded as unknown.
    EXPECT_EQ(parsed.unknown_option, c.unknown);
  }
}

// A program's own options: flags alone, options with a value from the next
// word or after "=", gathered in order among the operands.
TEST(CommandLineTest, ProgramOwnOptions) {
  constexpr std::string_view kFlags[] = {"--print", "--json"};
  constexpr std::string_view kWithValue[] = {"--get", "--set"};
  // The spans only point at the two arrays, which therefore have to live as long as this object is
  // used.
  const ProgramOptionNames own{kFlags, kWithValue};
  using Options = std::vector<std::pair<std::string, std::string>>;
  struct Case {
    const char* name;
    std::vector<const char*> arguments;
    Action action;
    Options options;
    std::vector<std::string> operands;
    std::string refused;  // the unknown option, or the option without its value
  };
  // In "--get -- -x" the "--" is taken as the value of "--get", so the options have not ended and
  // "-x" is refused. In "A --get" the option stands at index 2 of 3 words, with nothing after it
  // to take, hence kMissingValue. "--print=yes" is unknown because only the names that take a
  // value are looked up before an "=".
  const Case cases[] = {
      {"a flag", {"--print", "A"}, Action::kRun, {{"--print", ""}}, {"A"}, ""},
      {"flags in order",
       {"A", "--json", "--print"},
       Action::kRun,
       {{"--json", ""}, {"--print", ""}},
       {"A"},
       ""},
      {"a value in the next word",
       {"--get", "port", "A"},
       Action::kRun,
       {{"--get", "port"}},
       {"A"},
       ""},
      {"a value after =", {"--get=port", "A"}, Action::kRun, {{"--get", "port"}}, {"A"}, ""},
      {"an empty value after =", {"--set=", "A"}, Action::kRun, {{"--set", ""}}, {"A"}, ""},
      {"a value holding =",
       {"--set", "port=1", "A"},
       Action::kRun,
       {{"--set", "port=1"}},
       {"A"},
       ""},
      {"the next word is the value whatever it is",
       {"--get", "--print", "A"},
       Action::kRun,
       {{"--get", "--print"}},
       {"A"},
       ""},
      {"the end of options as a value is no end",
       {"--get", "--", "-x"},
       Action::kUnknownOption,
       {{"--get", "--"}},
       {},
       "-x"},
      {"repeated",
       {"--set", "a=1", "--set", "b=2", "A"},
       Action::kRun,
       {{"--set", "a=1"}, {"--set", "b=2"}},
       {"A"},
       ""},
      {"after the end of options an operand", {"--", "--print"}, Action::kRun, {}, {"--print"}, ""},
      {"a flag given a value is unknown",
       {"--print=yes"},
       Action::kUnknownOption,
       {},
       {},
       "--print=yes"},
      {"an abbreviation is unknown", {"--pri"}, Action::kUnknownOption, {}, {}, "--pri"},
      {"a prefix of a name with = is unknown",
       {"--ge=port"},
       Action::kUnknownOption,
       {},
       {},
       "--ge=port"},
      {"a missing value", {"A", "--get"}, Action::kMissingValue, {}, {"A"}, "--get"},
      {"help wins over the program's options",
       {"--print", "--help"},
       Action::kHelp,
       {{"--print", ""}},
       {},
       ""},
      {"the first refusal decides", {"-x", "--get"}, Action::kUnknownOption, {}, {}, "-x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<const char*> argv = {"prog"};
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    const ParsedCommandLine parsed =
        ParseCommandLine(static_cast<int>(argv.size()), argv.data(), own);
    EXPECT_EQ(parsed.action, c.action);
    // Compared whatever the action: the program's own options are gathered even when help or a
    // refusal decides, as "--print --help" shows.
    EXPECT_EQ(parsed.options, c.options);
    std::vector<std::string> expected_words = {"prog"};
    expected_words.insert(expected_words.end(), c.operands.begin(), c.operands.end());
    // A missing value is found at the last word, so the operands before it are complete and can be
    // compared too.
    if (c.action == Action::kRun || c.action == Action::kMissingValue) {
      EXPECT_EQ(parsed.words, expected_words);
    }
    // The expected action picks the field to read. For help and run rows this is unknown_option,
    // which has to be empty.
    EXPECT_EQ(
        c.action == Action::kMissingValue ? parsed.option_without_value : parsed.unknown_option,
        c.refused);
  }
}

// Without options of its own a program refuses their names like any other.
TEST(CommandLineTest, OwnOptionsAreUnknownToOtherPrograms) {
  const char* argv[] = {"prog", "--get", "port"};
  // The third parameter is left at its default, whose empty spans match no name. "--get" therefore
  // does not take "port" as its value.
  const ParsedCommandLine parsed = ParseCommandLine(3, argv);
  EXPECT_EQ(parsed.action, Action::kUnknownOption);
  EXPECT_EQ(parsed.unknown_option, "--get");
  EXPECT_TRUE(parsed.options.empty());
}

// No byte of an argument a message shows can act on the terminal.
TEST(CommandLineTest, PrintableArgumentsShowControlBytesAsEscapes) {
  struct Case {
    const char* name;
    // A string and not a char pointer, so that an argument can hold a null byte.
    std::string argument;
    std::string shown;
  };
  // The length 5 keeps the null byte inside the string, where the literal alone would end at it.
  // The literals after \x9b are split because a hexadecimal escape takes in every hex digit that
  // follows, and "31" or "2" would join it. In the last row 0xE9 announces a three-byte character
  // but "t" cannot continue one, so 0xE9 is escaped alone and "t" stays; the 0xC3 at the end lacks
  // its second byte.
  const Case cases[] = {
      {"plain", "--bogus", "--bogus"},
      {"a backslash stays", "-C:\\x", "-C:\\x"},
      {"an OSC title", "-\x1b]2;X\x07", "-\\e]2;X\\a"},
      {"line ends and tabs", "-a\tb\r\nc", R"(-a\tb\r\nc)"},
      {"other control characters", std::string("-\x01\x7f\0z", 5), R"(-\x01\x7f\x00z)"},
      {"UTF-8 letters stay", "-caf\xc3\xa9", "-caf\xc3\xa9"},
      {"an 8-bit CSI",
       "-\x9b"
       "31m",
       "-\\x9b31m"},
      {"an 8-bit CSI in UTF-8",
       "-\xc2\x9b"
       "2J",
       "-\\xc2\\x9b2J"},
      {"a byte that is no UTF-8", "-\xe9t\xc3", "-\\xe9t\\xc3"},
  };
  for (const Case& c : cases) EXPECT_EQ(PrintableArgument(c.argument), c.shown) << c.name;
}

TEST(CommandLineTest, ArgumentVectorIsAsMainTakesIt) {
  // A named vector that outlives the ArgumentVector, which holds pointers into these strings and
  // no copies.
  std::vector<std::string> words = {"prog", "-x", "my file"};
  ArgumentVector arguments(words);
  // Four pointers are held, and argc leaves out the closing null. An assertion, since the indexing
  // below relies on the count.
  ASSERT_EQ(arguments.argc(), 3);
  EXPECT_STREQ(arguments.argv()[0], "prog");
  EXPECT_STREQ(arguments.argv()[1], "-x");
  EXPECT_STREQ(arguments.argv()[2], "my file");
  EXPECT_EQ(arguments.argv()[3], nullptr);
}

TEST(CommandLineTest, ARefusedCommandLineSaysWhyAndPointsAtTheHelp) {
  const CommandLineTexts texts{.name = "prog", .usage = "Usage: prog\n", .version = "prog 1"};
  struct Case {
    std::vector<const char*> argv;
    const char* reason;  // given to RefuseCommandLine, or null: the parse's own answer
    const char* errors;
  };
  // An empty word parses as an operand and the action stays kRun, for which AnswerCommandLine
  // would print nothing and give 0. The second row therefore hands its reason to
  // RefuseCommandLine, as a program does that finds the fault in an operand itself.
  const Case cases[] = {
      {{"prog", "-x"}, nullptr, "prog: unknown option '-x'\nTry 'prog --help'.\n"},
      {{"prog", ""},
       "the output name is empty",
       "prog: the output name is empty\nTry 'prog --help'.\n"},
  };
  for (const Case& c : cases) {
    // GoogleTest allows one capture of a stream at a time, so both are taken back before the next
    // row starts its own.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const ParsedCommandLine parsed =
        ParseCommandLine(static_cast<int>(c.argv.size()), c.argv.data());
    const int status =
        c.reason == nullptr ? AnswerCommandLine(parsed, texts) : RefuseCommandLine(texts, c.reason);
    const std::string errors = testing::internal::GetCapturedStderr();
    // A refusal must leave standard output empty, or its message would end up in redirected
    // output.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    // 2 tells a refused command line from 1, the status of a text that could not be written.
    EXPECT_EQ(status, 2);
    EXPECT_EQ(errors, c.errors);
  }
}

}  // namespace
