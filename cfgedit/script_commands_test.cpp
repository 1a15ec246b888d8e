// The options without the screen: --print, --get, --set and --check over
// scratch files, the bytes --set writes compared with the editor's own save,
// and the kinds of files the save keeps.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "child_process.h"
#include "command_line.h"
#include "editor_test_support.h"
#include "host_files.h"
#include "kernel_setting.h"
#include "program.h"
#include "program_stop.h"

namespace {

using namespace std::literals;
namespace fs = std::filesystem;

// Runs the script options inside the test process and checks status, output, messages and the
// bytes left on disk. RunOptions sends arguments through ParseCommandLine, ReadScriptRequest and
// ScriptMain, with both descriptors of the shared script state set first, and hands back an
// Outcome. Expected files are built from the stored test file, with one line replaced where a
// setting changes. Cases that depend on users, links or signals run in a child process, where
// RunOptions is called in the same way and its result comes back as text.
struct Outcome {
  int status = 0;
  std::string out, err;
};

// Takes over the descriptor. Writing left its offset at the end, so it is rewound before the read,
// and it is closed afterwards, so the caller must not use it again.
std::string ReadBack(int fd) {
  lseek(fd, 0, SEEK_SET);
  std::string text = ReadToEnd(fd);
  close(fd);
  return text;
}

// The run as main gives it: the command line parsed with the program's own
// options, a usage error refused with status 2, else ScriptMain to its end.
Outcome RunOptions(const std::vector<std::string>& arguments, int output_fd = -1) {
  // The array borrows the characters of the caller's strings, so arguments has to outlive the
  // parse.
  std::vector<const char*> argv = {"cfgedit"};
  for (const std::string& argument : arguments) argv.push_back(argument.c_str());
  const ParsedCommandLine parsed = ParseCommandLine(static_cast<int>(argv.size()), argv.data(),
                                                    {kScriptFlags, kScriptOptionsWithValue});
  const int out = memfd_create("out", 0), err = memfd_create("err", 0);
  // Set before ReadScriptRequest, which resets the rest of script but carries these two
  // descriptors over. When the caller gives its own output descriptor, the memory file stays empty
  // and Outcome::out is "".
  script.output_fd = output_fd >= 0 ? output_fd : out;
  script.messages_fd = err;
  Outcome outcome;
  // The first word is dropped because argv starts with the program name; what remains are the
  // operands.
  const std::string problem = ReadScriptRequest(
      parsed.options, std::vector<std::string>(parsed.words.begin() + 1, parsed.words.end()));
  if (!problem.empty()) {
    // ScriptMain is not reached, so no file is touched, and the message lacks the "cfgedit: "
    // prefix that Say adds.
    outcome.status = 2;
    outcome.err = problem;
  } else {
    // ScriptMain returns normally on success, leaving status 0, and calls StopProgram with a
    // nonzero status otherwise; the exit code is taken from the exception.
    try {
      ScriptMain();
    } catch (const ProgramStop& stop) {
      outcome.status = stop.exit_code;
    }
  }
  outcome.out = ReadBack(out);
  // Appended, not assigned, so that a usage problem stored above is kept.
  outcome.err += ReadBack(err);
  return outcome;
}

// Read from the test data directory and not from the scratch copy, so it still gives the original
// bytes after a run has changed TEST.cfg.
std::string TestFile() {
  return ReadWholeFile(std::string(CFGEDIT_TESTDATA) + "/commands/TEST.cfg");
}

// TEST.cfg with line n (1-based, as in the file) replaced.
std::string TestFileWithLine(int n, const std::string& text) {
  std::string bytes = TestFile();
  std::size_t start = 0;
  // For n = 3 the loop runs twice and leaves start just after the second CR LF. The line must
  // exist and end in CR LF, since the search results are not checked.
  for (int line = 1; line < n; ++line) start = bytes.find("\r\n", start) + 2;
  return bytes.replace(start, bytes.find("\r\n", start) - start, text);
}

// This is the notation shown to the user, not the bytes stored: the connection type and the sound
// appear as words, while the file holds one character for each. The lines stand in the order of
// kSettingKeys, on which GetsEachKeyAsPrintShowsIt relies.
const std::string kTestPrinted =
    "connection-type=Host\n"
    "modem-init=AT&F&C1&D2\n"
    "modem-init-2=S0=0\n"
    "dial-command=ATDT\n"
    "dial-suffix=!\n"
    "hang-up=+++ATH0\n"
    "auto-answer=ATS0=1\n"
    "port=2\n"
    "baud-rate=2400\n"
    "download-path=C:\\DOWNLOAD\n"
    "pause-char=~\n"
    "cr-char=|\n"
    "ctrl-char=^\n"
    "esc-char=`\n"
    "sound=Yes\n";

class ScriptTest : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    WriteWholeFile("TEST.cfg", TestFile());
  }
  // A member, so it is constructed before SetUp writes TEST.cfg. GoogleTest builds a new fixture
  // object for each test, so files of one test do not reach the next.
  ScratchDirectory scratch;
};

TEST_F(ScriptTest, PrintsEverySettingInOrder) {
  // All four names must lead to TEST.cfg. The extension is replaced, so TEST.txt serves as well,
  // and test.CFG becomes test.cfg, which is found only if the lookup disregards case.
  for (const char* name : {"TEST", "TEST.cfg", "test.CFG", "./TEST.txt"}) {
    SCOPED_TRACE(name);
    const Outcome printed = RunOptions({"--print", name});
    EXPECT_EQ(printed.status, 0);
    EXPECT_EQ(printed.out, kTestPrinted);
    EXPECT_EQ(printed.err, "");
  }
}

TEST_F(ScriptTest, PrintsOneJsonObject) {
  // The path holds a backslash and two quotes, the characters JsonString escapes: C:\"Q" has to
  // come out as C:\\\"Q\". Numbers such as the port are printed as strings too, and the last
  // member has no comma.
  WriteWholeFile("ODD.cfg", TestFileWithLine(12, R"(C:\"Q")"));
  const Outcome printed = RunOptions({"--print", "--json", "ODD"});
  EXPECT_EQ(printed.status, 0);
  EXPECT_EQ(printed.out,
            "{\n"
            "  \"connection-type\": \"Host\",\n"
            "  \"modem-init\": \"AT&F&C1&D2\",\n"
            "  \"modem-init-2\": \"S0=0\",\n"
            "  \"dial-command\": \"ATDT\",\n"
            "  \"dial-suffix\": \"!\",\n"
            "  \"hang-up\": \"+++ATH0\",\n"
            "  \"auto-answer\": \"ATS0=1\",\n"
            "  \"port\": \"2\",\n"
            "  \"baud-rate\": \"2400\",\n"
            "  \"download-path\": \"C:\\\\\\\"Q\\\"\",\n"
            "  \"pause-char\": \"~\",\n"
            "  \"cr-char\": \"|\",\n"
            "  \"ctrl-char\": \"^\",\n"
            "  \"esc-char\": \"`\",\n"
            "  \"sound\": \"Yes\"\n"
            "}\n");
}

// --get gives the value alone, as --print's line shows it.
TEST_F(ScriptTest, GetsEachKeyAsPrintShowsIt) {
  std::string lines = kTestPrinted;
  for (const SettingKey& key : kSettingKeys) {
    SCOPED_TRACE(key.key);
    const Outcome got = RunOptions({"--get", std::string(key.key), "TEST"});
    EXPECT_EQ(got.status, 0);
    // Cuts the next expected line off the front, newline included, to match the newline --get
    // prints. If the lines ran out, npos + 1 would wrap to 0 and give an empty line, so an extra
    // key would fail the comparison.
    const std::string line = lines.substr(0, lines.find('\n') + 1);
    lines.erase(0, line.size());
    EXPECT_EQ(std::string(key.key) + "=" + got.out, line);
  }
}

// A setting set through --set reads back through --get as written, and the
// file holds the byte the editor stores.
TEST_F(ScriptTest, SetsEachKindOfValue) {
  struct Case {
    const char* pair;
    const char* shown;  // --get afterwards
    int line;           // of the file
    // The raw bytes between the line ends, which can differ from the notation: #233 is shown, the
    // single byte E9 is stored.
    std::string stored;
  };
  // An emptied text is stored as one blank and shown as empty. The pair is split at its first
  // equals sign, so "ATDT 555=1" stays whole. In a text setting #13 is three ordinary characters,
  // while in a one-character setting #10 means byte 10, here a bare line feed inside a line ended
  // by CR LF.
  const Case cases[] = {
      {"connection-type=direct", "Direct", 3, "D"},
      {"connection-type=CALLER", "Caller", 3, "C"},
      {"connection-type=", "Caller", 3, "C"},  // a cleared type reads back as Caller
      {"modem-init=ATZ", "ATZ", 4, "ATZ"},
      {"modem-init-2=", "", 5, " "},
      {"dial-command=ATDT 555=1", "ATDT 555=1", 6, "ATDT 555=1"},
      {"dial-suffix=#13", "#13", 7, "#13"},
      {"hang-up= ", "", 8, " "},
      {"auto-answer="
       "12345678901234567890",
       "12345678901234567890", 9, "12345678901234567890"},
      {"port=1", "1", 10, "1"},
      {"baud-rate=300", "300", 11, "300"},
      {"download-path=/srv/in", "/srv/in", 12, "/srv/in"},
      {"pause-char=#1", "#1", 13, "\x01"},
      {"cr-char=#10", "#10", 14, "\n"},
      {"ctrl-char=#233", "#233", 15, "\xE9"},
      {"esc-char=!", "!", 16, "!"},
      {"esc-char=", "", 16, " "},
      {"sound=no", "No", 17, "0"},
      {"sound=", "No", 17, "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pair);
    // Written anew so that each case differs from the original in its own line alone.
    WriteWholeFile("TEST.cfg", TestFile());
    const Outcome set = RunOptions({"--set", c.pair, "TEST"});
    EXPECT_EQ(set.status, 0);
    EXPECT_EQ(set.out + set.err, "");
    // Comparing the whole file also shows that the other lines came through the load and save
    // unchanged.
    EXPECT_EQ(ReadWholeFile("TEST.cfg"), TestFileWithLine(c.line, c.stored));
    const std::string key = std::string(c.pair).substr(0, std::string(c.pair).find('='));
    EXPECT_EQ(RunOptions({"--get", key, "TEST"}).out, std::string(c.shown) + "\n");
  }
}

// One bad value, and nothing is written: not the good pairs before it, not
// a new file; every bad value is named.
TEST_F(ScriptTest, ABadValueWritesNothing) {
  struct Case {
    std::vector<std::string> arguments;
    std::string err;
  };
  // The 21 nines are one character over the limit of 20. The letter D is what the file stores, yet
  // it is refused as notation. The escape byte in the hang-up text is reported as #27, so no
  // control byte reaches the terminal.
  const Case cases[] = {
      {{"--set", "port=1", "baud-rate=9600", "TEST"},
       "cfgedit: baud-rate: '9600' is not 300, 1200 or 2400\n"},
      {{"--set", "port=3", "sound=maybe", "NEW"},
       "cfgedit: port: '3' is not 1 or 2\ncfgedit: sound: 'maybe' is not Yes or No\n"},
      {{"--set", "connection-type=D", "TEST"},
       "cfgedit: connection-type: 'D' is not Direct, Host, Alone or Caller\n"},
      {{"--set", "dial-command=" + std::string(21, '9'), "TEST"},
       "cfgedit: dial-command: '" + std::string(21, '9') +
           "' is not 1 to 20 characters 32 to 126\n"},
      {{"--set", "hang-up=+++\x1b[0m", "TEST"},
       "cfgedit: hang-up: '+++#27[0m' is not 1 to 20 characters 32 to 126\n"},
      {{"--set", "esc-char=#27", "TEST"},
       "cfgedit: esc-char: '#27' cannot be stored: 13 and 27 never can\n"},
      {{"--set", "ctrl-char=#26", "TEST"},
       "cfgedit: ctrl-char: '#26' is the end-of-file mark: Doodlix would read no setting after "
       "it\n"},
      {{"--set", "pause-char=ab", "TEST"},
       "cfgedit: pause-char: 'ab' is not one character 33 to 126 or #1 to #255\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.err);
    const Outcome set = RunOptions(c.arguments);
    // A bad value is found by ScriptMain and gives status 1; an unknown key would be refused
    // earlier, by ReadScriptRequest, with status 2.
    EXPECT_EQ(set.status, 1);
    EXPECT_EQ(set.out, "");
    EXPECT_EQ(set.err, c.err);
    // TEST.cfg is not rewritten between cases, because each of them has to leave it as it was.
    EXPECT_EQ(ReadWholeFile("TEST.cfg"), TestFile());
    EXPECT_FALSE(fs::exists("NEW.cfg"));
  }
}

TEST_F(ScriptTest, FilesThatCannotBeReadOrWritten) {
  // Three names that exist but cannot serve as a configuration: a directory, a link to a device,
  // and a link whose target directory is missing.
  fs::create_directory("folder.cfg");
  fs::create_symlink("/dev/null", "null.cfg");
  fs::create_symlink("gone/later.cfg", "dangling.cfg");
  struct Case {
    std::vector<std::string> arguments;
    std::string err;
  };
  // --set accepts a missing file but not a missing directory, so no/such fails for it as well. In
  // the last name the UTF-8 letter is shown as it is, while bytes 27 and 7 become #27 and #7.
  const Case cases[] = {
      {{"--print", "missing"}, "cfgedit: missing.cfg: File not found.\n"},
      {{"--get", "port", "no/such"}, "cfgedit: no/such.cfg: Path not found.\n"},
      {{"--print", "folder"}, "cfgedit: folder.cfg: File access denied.\n"},
      {{"--get", "port", "null"}, "cfgedit: null.cfg: File access denied.\n"},
      {{"--print", "NUL"}, "cfgedit: NUL.cfg: File not found.\n"},
      {{"--set", "port=1", "no/such"}, "cfgedit: no/such.cfg: Path not found.\n"},
      {{"--set", "port=1", "folder"}, "cfgedit: folder.cfg: File access denied.\n"},
      {{"--set", "port=1", "null"}, "cfgedit: null.cfg: File access denied.\n"},
      {{"--set", "port=1", "dangling"}, "cfgedit: dangling.cfg: File access denied.\n"},
      {{"--print", "caf\xC3\xA9\x1b]0;x\x07"},
       "cfgedit: caf\xC3\xA9#27]0;x#7.cfg: File not found.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.err);
    const Outcome outcome = RunOptions(c.arguments);
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err, c.err);
  }
  // The refused saves must leave no trace: nothing put into the directory, the link not replaced
  // by a file, and its target not created.
  EXPECT_TRUE(fs::is_empty("folder.cfg"));
  EXPECT_TRUE(fs::is_symlink("dangling.cfg"));
  EXPECT_FALSE(fs::exists("gone"));
}

TEST_F(ScriptTest, OutputThatCannotBeWrittenIsAFailure) {
  // Linux lets /dev/full be opened but fails writes to it with ENOSPC, so loading succeeds and the
  // failure arises in WriteOutput. Messages still go to their own memory file, and the descriptor
  // stays the caller's to close.
  const int full = open("/dev/full", O_WRONLY);
  ASSERT_GE(full, 0);
  const Outcome printed = RunOptions({"--print", "TEST"}, full);
  close(full);
  EXPECT_EQ(printed.status, 1);
  EXPECT_EQ(printed.err, "cfgedit: write error: No space left on device\n");
}

// A missing file starts from the settings the editor starts with.
TEST_F(ScriptTest, AMissingFileStartsFromTheBuiltInSettings) {
  // The directory name has a dot of its own, which must survive: only the extension of the last
  // part is replaced, giving sub.d/NEW.cfg.
  const Outcome set = RunOptions({"--set", "port=2", "sub.d/NEW.x"});
  EXPECT_EQ(set.status, 1) << "its directory is missing";
  fs::create_directory("sub.d");
  EXPECT_EQ(RunOptions({"--set", "port=2", "sub.d/NEW.x"}).status, 0);
  EXPECT_EQ(ReadWholeFile("sub.d/NEW.cfg"),
            "DOODLIX\r\n1.0\r\nC\r\n \r\n \r\n \r\n \r\n \r\n \r\n2\r\n \r\n \r\n \r\n \r\n \r\n "
            "\r\n0\r\n");
}

// A file whose load would lose what it holds is not rewritten: a file
// with Linux line ends would otherwise come back as fifteen blanks.
TEST_F(ScriptTest, AFileALoadWouldGarbleIsNotRewritten) {
  std::string unix_lines = TestFile();
  // Each search starts from the front and the loop ends when no carriage return is left.
  for (std::size_t at; (at = unix_lines.find('\r')) != std::string::npos;) unix_lines.erase(at, 1);
  struct Case {
    const char* name;
    std::string bytes;
    std::string err;
  };
  const Case cases[] = {
      {"line feeds alone", unix_lines,
       "cfgedit: OLD.cfg: line 1: line feeds without carriage returns, so Doodlix reads the whole "
       "file as one line\n"},
      {"a value a load cuts", TestFileWithLine(12, std::string(30, 'p')),
       "cfgedit: OLD.cfg: line 12: 30 characters, of which a load keeps the first 20\n"},
      {"a file of another program", "[section]\r\nkey=value\r\n",
       "cfgedit: OLD.cfg: line 1: the first line is not DOODLIX\n"
       "cfgedit: OLD.cfg: line 2: the second line is not 1.0\n"},
      {"settings after an end-of-file mark", TestFileWithLine(13, "\x1A"),
       "cfgedit: OLD.cfg: line 13: an end-of-file byte (26) before the last line, where Doodlix "
       "stops reading\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteWholeFile("OLD.cfg", c.bytes);
    const Outcome set = RunOptions({"--set", "port=1", "OLD"});
    EXPECT_EQ(set.status, 1);
    EXPECT_EQ(set.err,
              c.err +
                  "cfgedit: OLD.cfg: not changed, since saving it would lose what those lines "
                  "hold\n");
    // The refusal comes before the save, so the file must still match byte for byte.
    EXPECT_EQ(ReadWholeFile("OLD.cfg"), c.bytes);
  }
  // What a load reads as meant is rewritten: a short file, an odd letter.
  WriteWholeFile("OLD.cfg", "DOODLIX\r\n1.0\r\nX\r\n");
  EXPECT_EQ(RunOptions({"--set", "port=1", "OLD"}).status, 0);
  // The settings absent from the three-line file come out as empty lines, unlike the single blanks
  // of the built-in settings. The odd letter X was read as Caller and is saved as C.
  EXPECT_EQ(ReadWholeFile("OLD.cfg"),
            "DOODLIX\r\n1.0\r\nC\r\n\r\n\r\n\r\n\r\n\r\n\r\n1\r\n\r\n\r\n\r\n\r\n\r\n\r\n0\r\n");
}

TEST_F(ScriptTest, ChecksEachFile) {
  WriteWholeFile("GOOD.cfg", TestFile());
  std::string unix_lines = TestFile();
  for (std::size_t at; (at = unix_lines.find('\r')) != std::string::npos;) unix_lines.erase(at, 1);
  WriteWholeFile("unix.cfg", unix_lines);
  // Two problems in one file: the word Direct where a letter is expected, and an eighteenth line.
  WriteWholeFile("odd.cfg", TestFileWithLine(3, "Direct") + "more\r\n");
  const Outcome clean = RunOptions({"--check", "GOOD", "TEST.cfg"});
  EXPECT_EQ(clean.status, 0);
  EXPECT_EQ(clean.out + clean.err, "");
  // The missing file stands in the middle to show that checking goes on after a failure, and
  // odd.txt is again taken as odd.cfg.
  const Outcome found = RunOptions({"--check", "GOOD", "unix", "missing", "odd.txt"});
  EXPECT_EQ(found.status, 1);
  EXPECT_EQ(
      found.out,
      "unix.cfg: line 1: line feeds without carriage returns, so Doodlix reads the whole file "
      "as one line\n"
      "odd.cfg: line 3: the connection type is not D, H, A or C, so Doodlix reads it as "
      "Caller\n"
      "odd.cfg: line 18: more than 17 lines; Doodlix reads only the first 17\n");
  // Problems found in a file go to the output, while a file that cannot be read is reported among
  // the messages.
  EXPECT_EQ(found.err, "cfgedit: missing.cfg: File not found.\n");
  const Outcome unreadable = RunOptions({"--check", "GOOD", "missing"});
  EXPECT_EQ(unreadable.status, 1) << "a file that cannot be read fails the check";
}

// The same settings set through F2 in the editor and through --set give the
// same bytes: from the built-in settings, and over a loaded file.
TEST_F(ScriptTest, SetWritesTheBytesTheEditorsSaveWrites) {
  // A special key arrives as a zero byte followed by its scan code. The s suffix keeps that zero;
  // a plain C string would end there.
  const std::string f2 = "\0<"s, down = "\0P"s;
  std::string keys;
  // One answer per setting, in the order of the settings. Texts end with Enter, while choices and
  // single characters are one key, such as 1 for the baud rate, which the file holds as 1200.
  for (const std::string& answer :
       {"a"s, "AT&F&C1&D2\r"s, "S0=0 #1\r"s, "ATDT\r"s, "!\r"s, "+++ATH0\r"s, "ATS0=1\r"s, "2"s,
        "1"s, "C:\\DL\r"s, "\x01"s, "~"s, "\xE9"s, "\n"s, "y"s}) {
    keys += f2 + answer + down;
  }
  // After the answers come F5 with the new name EDITOR, and F10, after which CommandLoop returns.
  Script(display, keys + "\0?EDITOR\r\0D"s);
  StartEditor();
  CommandLoop();
  // No keys left means that the editor consumed the whole script; otherwise the comparison below
  // would rest on a run that went astray.
  ASSERT_EQ(display.KeysLeft(), 0u);
  // The same values in notation: #1, #233 and #10 stand for the bytes typed above, whereas the #1
  // inside modem-init-2 is plain text.
  const Outcome set =
      RunOptions({"--set", "connection-type=alone", "modem-init=AT&F&C1&D2", "modem-init-2=S0=0 #1",
                  "dial-command=ATDT", "dial-suffix=!", "hang-up=+++ATH0", "auto-answer=ATS0=1",
                  "port=2", "baud-rate=1200", "download-path=C:\\DL", "pause-char=#1", "cr-char=~",
                  "ctrl-char=#233", "esc-char=#10", "sound=yes", "SCRIPT"});
  ASSERT_EQ(set.status, 0) << set.err;
  EXPECT_EQ(ReadWholeFile("SCRIPT.cfg"), ReadWholeFile("EDITOR.cfg"));
  // Checked against literal bytes too, since equality alone would hold if both routes wrote the
  // same wrong file.
  EXPECT_EQ(
      ReadWholeFile("SCRIPT.cfg"),
      "DOODLIX\r\n1.0\r\nA\r\nAT&F&C1&D2\r\nS0=0 #1\r\nATDT\r\n!\r\n+++ATH0\r\nATS0=1\r\n2\r\n"
      "1200\r\nC:\\DL\r\n\x01\r\n~\r\n\xE9\r\n\n\r\n1\r\n");

  // Over a loaded file: the editor started on it, F2 on the port, F5 with
  // the offered name.
  WriteWholeFile("A.cfg", TestFile());
  WriteWholeFile("B.cfg", TestFile());
  Restart();
  dos.arguments = {"A"};
  std::string to_port;
  for (int k = 1; k < 8; ++k) to_port += down;
  // Enter takes the offered name, and a y follows that the save under a new name above did not
  // need.
  Script(display, to_port + f2 + "1" + "\0?\ry\0D"s);
  StartEditor();
  CommandLoop();
  ASSERT_EQ(display.KeysLeft(), 0u);
  ASSERT_EQ(RunOptions({"--set", "port=1", "B"}).status, 0);
  EXPECT_EQ(ReadWholeFile("B.cfg"), ReadWholeFile("A.cfg"));
  EXPECT_EQ(ReadWholeFile("B.cfg"), TestFileWithLine(10, "1"));
}

// The kinds of files the editor's save keeps, reached through --set: each
// case runs in a child as its user, with the program's signal handlers.
struct Stage {
  // work lies inside root. A file placed in root itself stays out of the final listing of work.
  fs::path root, work;
};

void OwnBy(const fs::path& path, uid_t uid, gid_t gid, mode_t mode) {
  // lchown acts on a link itself, but chmod would follow it and change the target's mode, so mode
  // is ignored for links.
  ASSERT_EQ(lchown(path.c_str(), uid, gid), 0) << path;
  if (!fs::is_symlink(path)) {
    ASSERT_EQ(chmod(path.c_str(), mode), 0) << path;
  }
}

// The inode is part of the comparison because a save that wrote a new file and renamed it into
// place could match in owner and mode and still be another file.
struct FileIdentity {
  uid_t uid = 0;
  gid_t gid = 0;
  mode_t mode = 0;
  ino_t inode = 0;
  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

FileIdentity IdentityOf(const fs::path& path) {
  struct stat info {};
  EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
  return {info.st_uid, info.st_gid, info.st_mode, info.st_ino};
}

void HardLink(Stage& stage) {
  WriteWholeFile(stage.work / "OLD.cfg", TestFile());
  fs::create_directory(stage.work / "other");
  // If the save replaced OLD.cfg instead of writing into it, this second name would keep the old
  // bytes.
  fs::create_hard_link(stage.work / "OLD.cfg", stage.work / "other" / "SAME.cfg");
}

// Root's file that every user may write, in a directory every user may write.
void OtherOwner(Stage& stage) {
  WriteWholeFile(stage.work / "OLD.cfg", TestFile());
  // A file newly created by the unprivileged user would belong to that user, so the unchanged
  // owner shows that the existing file was written.
  OwnBy(stage.work / "OLD.cfg", 0, 0, 0666);
}

// Another user's link in a world-writable sticky directory, pointing at a
// file of root's.
void PlantedLink(Stage& stage) {
  OwnBy(stage.work, 0, 0, 01777);
  WriteWholeFile(stage.root / "victim", TestFile());
  fs::create_symlink(stage.root / "victim", stage.work / "OLD.cfg");
  // With protected_symlinks on, Linux refuses to follow a link in a sticky world-writable
  // directory unless the link's owner is the follower or owns the directory. Here root is both,
  // and the link belongs to someone else.
  OwnBy(stage.work / "OLD.cfg", kNobody, kNoGroup, 0);
}

struct KindCase {
  const char* name;
  // Also compared by address in the test, to choose the expectations that fit the arrangement.
  void (*arrange)(Stage&);
  ChildUser (*user)();
  const char* target;  // the file whose bytes count, under work
  bool written;
  const char* err;
  std::optional<SignalAtSystemCall> kill;
};

ChildUser Root() { return {}; }
ChildUser AsNobody() { return Nobody(); }

// The last case sends SIGTERM at an fsync call and still expects the old bytes in the same file.
const KindCase kKindCases[] = {
    {"hard link", HardLink, Root, "OLD.cfg", true, "", {}},
    {"other owner", OtherOwner, AsNobody, "OLD.cfg", true, "", {}},
    {"planted link",
     PlantedLink,
     Root,
     "../victim",
     false,
     "cfgedit: OLD.cfg: File access denied.\n",
     {}},
    {"killed while the file is written", HardLink, Root, "OLD.cfg", false, "",
     SignalAtSystemCall{SYS_fsync, SIGTERM}},
};

class ScriptKeepsTheFileTest : public EditorTest {
 protected:
  ScratchDirectory scratch;
};

TEST_F(ScriptKeepsTheFileTest, EachKindOfFile) {
  if (!CanActAsOtherUsers()) GTEST_SKIP() << kNeedsRoot;
  // The planted link depends on this kernel setting; where it cannot be held, that case alone is
  // passed over.
  const KernelSetting protect("fs/protected_symlinks", "1");
  // The unprivileged user must be able to pass through the scratch directory to reach the case's
  // files.
  ASSERT_EQ(chmod(scratch.path().c_str(), 0755), 0);
  for (const KindCase& c : kKindCases) {
    SCOPED_TRACE(c.name);
    Stage stage{scratch.path() / c.name, scratch.path() / c.name / "work"};
    fs::create_directories(stage.work);
    ASSERT_EQ(chmod(stage.root.c_str(), 0755), 0);
    // Set explicitly, because the mode of a created directory is subject to the umask. It comes
    // before arrange, which may set another mode.
    ASSERT_EQ(chmod(stage.work.c_str(), 0777), 0);
    c.arrange(stage);
    if (c.arrange == PlantedLink && !protect.held()) {
      std::cout << "case not arranged here, passed over: " << c.name << ": " << protect.error()
                << "\n";
      continue;
    }
    const fs::path target = stage.work / c.target;
    const FileIdentity before = IdentityOf(target);
    // The change of directory and the signal handlers stay in the child; the result comes back as
    // one string, the status and then the messages.
    const ChildOutcome outcome = RunInChild(
        c.user(),
        [&] {
          fs::current_path(stage.work);
          InstallSignalHandlers(TerminalSignalHooks{}, {.name = "cfgedit"});
          const Outcome set = RunOptions({"--set", "port=1", "OLD"});
          return std::to_string(set.status) + " " + set.err;
        },
        c.kill);
    ASSERT_TRUE(outcome.ran) << outcome.error;
    if (c.kill) {
      EXPECT_TRUE(outcome.signal_sent);
      // Death by signal is reported the way a shell does it: 128 + 15 = 143 for SIGTERM. No report
      // is compared in this branch.
      EXPECT_EQ(outcome.exit_code, 128 + c.kill->signal);
    } else {
      EXPECT_EQ(outcome.report, (c.written ? "0 " : "1 ") + std::string(c.err));
    }
    EXPECT_EQ(ReadWholeFile(target), c.written ? TestFileWithLine(10, "1") : TestFile());
    EXPECT_EQ(IdentityOf(target), before) << "owner, group, mode and the file itself kept";
    if (c.arrange == HardLink) {
      EXPECT_EQ(ReadWholeFile(stage.work / "other" / "SAME.cfg"), ReadWholeFile(target));
    }
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(stage.work)) {
      names.push_back(entry.path().filename());
    }
    // A directory iterator gives no fixed order, so the names are sorted before the comparison.
    std::sort(names.begin(), names.end());
    const std::vector<std::string> expected = c.arrange == HardLink
                                                  ? std::vector<std::string>{"OLD.cfg", "other"}
                                                  : std::vector<std::string>{"OLD.cfg"};
    EXPECT_EQ(names, expected) << "no temporary file is left";
  }
}

}  // namespace
