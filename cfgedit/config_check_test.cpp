// The check of configuration files: a fixture of each problem, the lines it
// names, whether a rewrite would lose what the file holds, and the same
// answer whatever blocks the bytes come in.
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "editor_test_support.h"

// What a failed comparison shows.
void PrintTo(const ConfigProblem& problem, std::ostream* out) {
  *out << "{" << problem.line << ", \"" << problem.text << "\", "
       << (problem.rewrite_loses ? "loses" : "keeps") << "}";
}

namespace {

namespace fs = std::filesystem;

// The lines of a configuration the editor could have written.
std::vector<std::string> GoodLines() {
  return {"DOODLIX", "1.0",  "H",   "AT&F", " ", "ATDT", " ", "ATH0", "ATS0=1",
          "1",       "2400", "/dl", "~",    "|", "^",    "`", "1"};
}

// The line end also follows the last line, so cases that want a file without it cut off the final
// two bytes.
std::string Join(const std::vector<std::string>& lines, std::string_view end = "\r\n") {
  std::string bytes;
  for (const std::string& line : lines) bytes += line + std::string(end);
  return bytes;
}

// The good file with line n (1-based) replaced.
std::string WithLine(int n, const std::string& text) {
  std::vector<std::string> lines = GoodLines();
  lines[static_cast<std::size_t>(n - 1)] = text;
  return Join(lines);
}

// The count must not exceed 17; a larger one would make resize add empty lines.
std::string FirstLines(int count) {
  std::vector<std::string> lines = GoodLines();
  lines.resize(static_cast<std::size_t>(count));
  return Join(lines);
}

struct CheckCase {
  const char* name;
  std::string bytes;
  // In the order in which the check reports them, which the comparison depends on when one line
  // has two problems.
  std::vector<ConfigProblem> problems;
};

// Names for rewrite_loses: whether saving the file again would drop something it holds.
constexpr bool kLoses = true, kKeeps = false;
const std::string kWholeFile =
    "line feeds without carriage returns, so Doodlix reads the whole file as one line";
const std::string kRestOfFile =
    "line feeds without carriage returns, so Doodlix reads the rest of the file as one line";
const std::string kStrayLineFeed =
    "a line feed without a carriage return, which Doodlix reads as part of the line";
const std::string kMark =
    "an end-of-file byte (26) before the last line, where Doodlix stops reading";
// Further line ends alone are kept, since nothing but empty lines would go; one other character,
// as in "extra", makes it a loss.
const std::string kMoreLines = "more than 17 lines; Doodlix reads only the first 17";
const std::string kConnection =
    "the connection type is not D, H, A or C, so Doodlix reads it as Caller";
const std::string kSound = "the sound switch is not 0 or 1, so Doodlix reads it as No";
// One blank passes as a cleared port, but an empty line does not. The baud rate follows the same
// rule.
const std::string kPort = "the port is not 1 or 2";
const std::string kBaudRate = "the baud rate is not 300, 1200 or 2400";

const CheckCase kCheckCases[] = {
    {"a good file", Join(GoodLines()), {}},
    {"the editor's blank file",
     Join({"DOODLIX", "1.0", "C", " ", " ", " ", " ", " ", " ", " ", " ", " ", " ", " ", " ", " ",
           "0"}),
     {}},
    {"carriage returns alone end lines too", Join(GoodLines(), "\r"), {}},
    {"no line end after the last line",
     Join(GoodLines()).substr(0, Join(GoodLines()).size() - 2),
     {}},
    {"an end-of-file mark after the last line", Join(GoodLines()) + "\x1A" + "anything", {}},
    {"a mark inside the last line",
     Join(GoodLines()).substr(0, Join(GoodLines()).size() - 2) + "\x1A\r\n",
     {}},
    {"a line feed as a translation character", WithLine(14, "\n"), {}},
    {"line feeds alone", Join(GoodLines(), "\n"), {{1, kWholeFile, kLoses}}},
    {"line feeds alone and a mark", Join(GoodLines(), "\n") + "\x1A", {{1, kWholeFile, kLoses}}},
    {"the last lines with line feeds alone",
     FirstLines(14) + "^\n`\n1\n",
     {{15, kRestOfFile, kLoses},
      {15, "6 characters where one translation character belongs", kKeeps},
      {16, "missing: the file ends after 15 of its 17 lines", kKeeps}}},
    {"a stray line feed in a value", WithLine(4, "AT\nZ"), {{4, kStrayLineFeed, kKeeps}}},
    // Every line after it moves up one: the cascade is what Doodlix reads.
    {"a line feed in the first line",
     "DOODLIX\n1.0\r\n" + Join(GoodLines()).substr(14),
     {{1, kStrayLineFeed, kLoses},
      {1, "the first line is not DOODLIX", kLoses},
      {2, "the second line is not 1.0", kLoses},
      {3, kConnection, kKeeps},
      {10, kPort, kKeeps},
      {11, kBaudRate, kKeeps},
      {17, "missing: the file ends after 16 of its 17 lines", kKeeps}}},
    {"an empty file", "", {{1, "missing: the file is empty", kKeeps}}},
    {"two lines", FirstLines(2), {{3, "missing: the file ends after 2 of its 17 lines", kKeeps}}},
    {"sixteen lines",
     FirstLines(16),
     {{17, "missing: the file ends after 16 of its 17 lines", kKeeps}}},
    {"an eighteenth line", Join(GoodLines()) + "extra\r\n", {{18, kMoreLines, kLoses}}},
    {"empty lines after the last", Join(GoodLines()) + "\r\n\r\n", {{18, kMoreLines, kKeeps}}},
    {"another product line",
     WithLine(1, "DOODLIX2"),
     {{1, "the first line is not DOODLIX", kLoses}}},
    {"another version line", WithLine(2, "1.1"), {{2, "the second line is not 1.0", kLoses}}},
    {"a value of 25 characters",
     WithLine(6, std::string(25, 'x')),
     {{6, "25 characters, of which a load keeps the first 20", kLoses}}},
    {"a value of 20 characters", WithLine(12, std::string(20, 'x')), {}},
    {"a connection word", WithLine(3, "Direct"), {{3, kConnection, kKeeps}}},
    {"a small connection letter", WithLine(3, "d"), {{3, kConnection, kKeeps}}},
    {"an empty connection line", WithLine(3, ""), {{3, kConnection, kKeeps}}},
    {"a sound of 2", WithLine(17, "2"), {{17, kSound, kKeeps}}},
    {"a sound word", WithLine(17, "Yes"), {{17, kSound, kKeeps}}},
    {"port 3", WithLine(10, "3"), {{10, kPort, kKeeps}}},
    {"an empty port line", WithLine(10, ""), {{10, kPort, kKeeps}}},
    {"a baud rate of 9600", WithLine(11, "9600"), {{11, kBaudRate, kKeeps}}},
    {"a baud rate too long",
     WithLine(11, std::string(22, '1')),
     {{11, "22 characters, of which a load keeps the first 20", kLoses}, {11, kBaudRate, kKeeps}}},
    {"an empty translation character",
     WithLine(13, ""),
     {{13, "the translation character is empty", kKeeps}}},
    {"Esc as a translation character",
     WithLine(14, "\x1B"),
     {{14, "the translation character is 27 (Esc), which the editor cannot store", kKeeps}}},
    {"two translation characters",
     WithLine(15, "ab"),
     {{15, "2 characters where one translation character belongs", kKeeps}}},
    {"the mark as a translation character", WithLine(13, "\x1A"), {{13, kMark, kLoses}}},
    {"a mark inside a value",
     WithLine(4,
              "AT\x1A"
              "Z"),
     {{4, kMark, kLoses}}},
    {"a short file ended by a mark", FirstLines(10) + "\x1A", {{11, kMark, kKeeps}}},
    {"a mark as the last line", FirstLines(16) + "\x1A", {{17, kSound, kKeeps}}},
    {"a mark in the port line",
     FirstLines(9) + "3\x1A",
     {{10, kMark, kKeeps}, {10, kPort, kKeeps}}},
};

// The bytes fed whole, then one at a time: the reading keeps its place
// across blocks.
TEST(ConfigCheckTest, EachProblemOnItsLine) {
  for (const CheckCase& c : kCheckCases) {
    SCOPED_TRACE(c.name);
    ConfigCheck whole;
    CheckConfigBytes(whole, c.bytes);
    // To be called once, after the last block: it closes a last line that has no carriage return
    // and reports missing or surplus lines.
    FinishConfigCheck(whole);
    EXPECT_EQ(whole.problems, c.problems);
    ConfigCheck bytewise;
    // Here a carriage return and its line feed arrive in separate calls, so the check must
    // remember the first to skip the second; otherwise the line feed would count into the next
    // line.
    for (char byte : c.bytes) CheckConfigBytes(bytewise, std::string_view(&byte, 1));
    FinishConfigCheck(bytewise);
    EXPECT_EQ(bytewise.problems, c.problems);
  }
}

// The check agrees with the editor's load: every file without a problem
// loads the settings that a save writes back as the same bytes.
TEST(ConfigCheckTest, AFileWithoutProblemsSurvivesALoadAndASave) {
  ScratchDirectory scratch;
  HeadlessDisplay display;
  StartHeadlessConsole(display);
  for (const CheckCase& c : kCheckCases) {
    if (!c.problems.empty() || c.bytes.find('\r') == std::string::npos) continue;
    SCOPED_TRACE(c.name);
    WriteWholeFile("CASE.cfg", c.bytes);
    editor.ConfigFileName = "CASE.cfg";
    // Emptied first, so that a setting the load failed to fill cannot pass with the value of the
    // previous row.
    ResetSettings();
    ASSERT_EQ(ReadConfigFile().code, 0);
    ASSERT_EQ(SaveSettingsAs(editor.ConfigFileName.view()), 0);
    ConfigCheck again;
    CheckConfigBytes(again, ReadWholeFile("CASE.cfg"));
    FinishConfigCheck(again);
    EXPECT_TRUE(again.problems.empty());
    // A save writes the usual line ends and no mark, so the same bytes can be expected only of
    // files already in that form. The test for the mark is needed as well, because one row has a
    // mark and still ends in a line feed.
    if (c.bytes.find('\x1A') == std::string::npos && c.bytes.back() == '\n') {
      EXPECT_EQ(ReadWholeFile("CASE.cfg"), c.bytes) << "nothing changed";
    }
  }
}

// What the check reads: the file the name reaches, as the load opens it.
TEST(ConfigCheckTest, OpensAsTheLoadOpens) {
  ScratchDirectory scratch;
  HeadlessDisplay display;
  StartHeadlessConsole(display);
  HangWatch watch;
  WriteWholeFile("GOOD.CFG", Join(GoodLines()));
  WriteWholeFile("unix.cfg", Join(GoodLines(), "\n"));
  fs::create_directory("folder.cfg");
  // Opening a pipe for reading normally blocks until a writer appears, and none ever does here, so
  // a plain open would hang the test.
  ASSERT_EQ(mkfifo("pipe.cfg", 0600), 0);
  fs::create_symlink("/dev/null", "null.cfg");
  // This opens like a file, but reading at offset 0 fails because nothing is mapped at that
  // address, which reaches the read error after a successful open.
  fs::create_symlink("/proc/self/mem", "broken.cfg");
  struct Case {
    const char* name;
    int code;
    std::size_t problems;
  };
  const Case cases[] = {
      {"GOOD.CFG", 0, 0},
      {"good.cfg", 0, 0},
      {"unix.cfg", 0, 1},
      {"missing.cfg", dos_code::kFileNotFound, 0},
      {"no/such.cfg", dos_code::kPathNotFound, 0},
      {"folder.cfg", dos_code::kAccessDenied, 0},
      {"pipe.cfg", dos_code::kAccessDenied, 0},
      {"null.cfg", dos_code::kAccessDenied, 0},
      {"NUL", dos_code::kFileNotFound, 0},
      {"broken.cfg", dos_code::kDiskReadError, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ConfigCheck check;
    EXPECT_EQ(CheckConfigFile(c.name, check), c.code);
    // On a failure the check is never finished, so a file that could not be read is not also
    // reported as empty.
    EXPECT_EQ(check.problems.size(), c.problems);
    EXPECT_EQ(PeekIoResult(), 0) << "no code is left pending";
  }
}

// A file of many blocks is read to its end; one that has said all it can
// is not read further.
TEST(ConfigCheckTest, LargeFilesAcrossBlocks) {
  ScratchDirectory scratch;
  HeadlessDisplay display;
  StartHeadlessConsole(display);
  // With 23 bytes in front, the long line spans four blocks of 64 KiB. Its length must add up over
  // the reads, although no more than 20 characters of it are stored.
  WriteWholeFile("long.cfg", FirstLines(4) + std::string(200000, 'x') + "\r\n");
  ConfigCheck check;
  ASSERT_EQ(CheckConfigFile("long.cfg", check), 0);
  EXPECT_EQ(check.problems,
            (std::vector<ConfigProblem>{
                {5, "200000 characters, of which a load keeps the first 20", kLoses},
                {6, "missing: the file ends after 5 of its 17 lines", kKeeps}}));
  WriteWholeFile("tail.cfg", Join(GoodLines()) + std::string(200000, 'y'));
  ConfigCheck tail;
  ASSERT_EQ(CheckConfigFile("tail.cfg", tail), 0);
  EXPECT_EQ(tail.problems, (std::vector<ConfigProblem>{{18, kMoreLines, kLoses}}));
}

}  // namespace
