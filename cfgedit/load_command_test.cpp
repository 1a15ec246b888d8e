// The load command, interactive and at start-up, over a scratch directory.
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "editor_test_support.h"

namespace {

namespace fs = std::filesystem;

// What the settings hold after a load.
enum class Settings { kBefore, kBlank, kLoaded, kShortFile };

// TEST.cfg of the test data, as the load gives it.
const char* const kLoadedValues[kSettingCount + 1] = {
    "",  "Host", "AT&F&C1&D2",   "S0=0", "ATDT", "!", "+++ATH0", "ATS0=1",
    "2", "2400", "C:\\DOWNLOAD", "~",    "|",    "^", "`",       "Yes"};
// What the configuration holds before the interactive load.
const char* const kBeforeValues[kSettingCount + 1] = {"",    "Alone", "ATZ", " ",   "ATDP", " ",
                                                      "ATH", "ATA",   "1",   "300", "/dl",  "a",
                                                      "b",   "c",     "d",   "No"};

// Setting numbers start at 1, so element 0 of both tables is only filler. Blank means one space,
// which is different from the empty strings a file that ends early leaves behind.
std::string ExpectedValue(Settings settings, int k) {
  switch (settings) {
    case Settings::kBefore:
      return kBeforeValues[k];
    case Settings::kBlank:
      return " ";
    case Settings::kLoaded:
      return kLoadedValues[k];
    case Settings::kShortFile:
      return k == 1 ? "Caller" : k == kSettingCount ? "No" : "";
  }
  return "";
}

// The ShowIoError pop-up's two rows.
constexpr int kErrorLeft = 25, kErrorRight = 55, kErrorTop = 9;

class LoadCommandTest : public EditorTest {
 protected:
  // The editor started with start_arguments on its command line; the keys
  // in start_keys wait for what the start-up asks.
  void StartCase() override {
    dos.arguments = start_arguments;
    display.Type(start_keys);
    StartEditor();
  }
  void SetUp() override {
    EditorTest::SetUp();
    fs::copy_file(fs::path(CFGEDIT_TESTDATA) / "commands" / "TEST.cfg", "TEST.cfg");
    WriteWholeFile("SHORT.cfg", "DOODLIX\r\n1.0\r\n");
    fs::create_directory("folder.cfg");
    fs::create_directory("my.d");
    fs::copy_file("TEST.cfg", "my.d/TEST.cfg");
    // Opens as a file, but every read of it fails.
    fs::create_symlink("/proc/self/mem", "BROKEN.cfg");
    // Files that are no regular files: opening the pipe would wait for a writer.
    ASSERT_EQ(mkfifo("pipe.cfg", 0600), 0);
    fs::create_symlink("/dev/null", "null.cfg");
    // A regular file to the kernel that reads on for hundreds of gigabytes.
    fs::create_directory("odd");
    fs::create_symlink("/proc/self/pagemap", "odd/endless.cfg");
    // A second line of 9000 characters, skipped as Doodlix skips it; and one
    // longer than the load reads at all, after which nothing is read.
    const std::string settings_lines =
        ReadWholeFile("TEST.cfg").substr(std::string_view("DOODLIX\r\n1.0\r\n").size());
    WriteWholeFile("odd/long.cfg",
                   "DOODLIX\r\n" + std::string(9000, 'x') + "\r\n" + settings_lines);
    WriteWholeFile("odd/endless-line.cfg",
                   "DOODLIX\r\n" + std::string(2 << 20, 'x') + "\r\n" + settings_lines);
  }
  // A fresh start with these arguments, which loads before the list is first
  // drawn. A key waits for the error pop-up when one is expected.
  void RunStartUpLoad(const std::vector<std::string>& arguments, bool error_expected) {
    start_arguments = arguments;
    start_keys = error_expected ? "x" : "";
    Restart();
  }
  void SetBeforeState() {
    for (int k = 1; k <= kSettingCount; ++k) editor.SettingValues[k] = kBeforeValues[k];
    editor.Modified = true;
    editor.ConfigFileName = "OLD.cfg";
    BuildLines();
    DrawSettingsList();
  }
  void ExpectSettings(Settings settings) {
    for (int k = 1; k <= kSettingCount; ++k) {
      EXPECT_EQ(editor.SettingValues[k].str(), ExpectedValue(settings, k)) << "setting " << k;
      EXPECT_EQ(editor.LineValues[k + 5], editor.SettingValues[k]) << "line of setting " << k;
    }
  }
  // The message the I/O error pop-up showed while it waited, or "".
  std::string ShownError() const {
    if (ScreenRowText(display.presented, kErrorTop + 1, kErrorLeft, kErrorLeft + 27) !=
        "Press Any Key to Continue...") {
      return "";
    }
    std::string message = ScreenRowText(display.presented, kErrorTop, kErrorLeft, kErrorRight);
    return message.substr(0, message.find_last_not_of(' ') + 1);
  }

  ScratchDirectory scratch;
  std::vector<std::string> start_arguments;
  std::string start_keys;
};

struct InteractiveCase {
  const char* name;
  const char* typed;  // Enter as \r, Esc as \x1B; a key after a message included
  Settings settings;
  bool modified;
  const char* file_name;
  const char* error;
  // Rings from the extension warning; each must come with one pause of 2000.
  int rings;
};

const InteractiveCase kInteractiveCases[] = {
    {"n declines", "n", Settings::kBefore, true, "OLD.cfg", "", 0},
    {"N declines", "N", Settings::kBefore, true, "OLD.cfg", "", 0},
    {"Enter declines", "\r", Settings::kBefore, true, "OLD.cfg", "", 0},
    {"Esc declines", "\x1B", Settings::kBefore, true, "OLD.cfg", "", 0},
    {"Esc after y leaves blanks", "y\x1B", Settings::kBlank, true, "", "", 0},
    {"an empty name after Y leaves blanks", "Y\r", Settings::kBlank, true, "", "", 0},
    {"Esc after typing leaves blanks", "yTES\x1B", Settings::kBlank, true, "", "", 0},
    {"a missing file", "yMISSING\rx", Settings::kBlank, false, "MISSING.cfg", "File not found.", 0},
    {"a missing directory", "yno\\TEST\rx", Settings::kBlank, false, "no\\TEST.cfg",
     "Path not found.", 0},
    {"a directory is no file", "yfolder\rx", Settings::kBlank, false, "folder.cfg",
     "File access denied.", 0},
    // Anything but a regular file is refused before any read, which could wait.
    {"the console is no file", "yCON\rx", Settings::kBlank, false, "CON.cfg", "File not found.", 0},
    {"the null device is no file", "ynul\rx", Settings::kBlank, false, "nul.cfg", "File not found.",
     0},
    {"a pipe is no file", "ypipe\rx", Settings::kBlank, false, "pipe.cfg", "File access denied.",
     0},
    {"a device file is no file", "yNULL\rx", Settings::kBlank, false, "NULL.cfg",
     "File access denied.", 0},

    {"a file loads", "yTEST\r", Settings::kLoaded, false, "TEST.cfg", "", 0},
    {"case does not matter", "ytest\r", Settings::kLoaded, false, "test.cfg", "", 0},
    {"an extension is cut with a warning", "yTEST.CFG\r", Settings::kLoaded, false, "TEST.cfg", "",
     1},
    {"a bare dot is cut too", "yTEST.\r", Settings::kLoaded, false, "TEST.cfg", "", 1},
    {"a dot in a directory is no extension", "ymy.d/TEST\r", Settings::kLoaded, false,
     "my.d/TEST.cfg", "", 0},
    {"an extension after a dotted directory", "ymy.d/TEST.x\r", Settings::kLoaded, false,
     "my.d/TEST.cfg", "", 1},
    {"ten characters and the whole extension", "y./my.d/TES\rx", Settings::kBlank, false,
     "./my.d/TES.cfg", "File not found.", 0},
    {"a short file loads without a message", "ySHORT\r", Settings::kShortFile, false, "SHORT.cfg",
     "", 0},
    {"a read failure gives the old configuration back", "yBROKEN\rx", Settings::kBefore, true,
     "OLD.cfg", "Disk read error.", 0},
};

TEST_F(LoadCommandTest, InteractiveOutcomes) {
  // Spans the whole loop, because opening the pipe or the console by mistake could block there.
  HangWatch watch;
  for (const InteractiveCase& c : kInteractiveCases) {
    SCOPED_TRACE(c.name);
    // Must come before the keys are typed, since it replaces the display that holds them.
    Restart();
    SetBeforeState();
    display.Type(c.typed);
    LoadConfig();
    // Shows that the script matched the dialogue exactly: no key was left over, not even the one
    // meant for an error message.
    EXPECT_EQ(display.KeysLeft(), 0u);
    ExpectSettings(c.settings);
    EXPECT_EQ(editor.Modified, c.modified);
    EXPECT_EQ(editor.ConfigFileName.str(), c.file_name);
    EXPECT_EQ(ShownError(), c.error);
    EXPECT_EQ(display.rings, c.rings);
    EXPECT_EQ(display.pauses, c.rings ? std::vector<int>{2000} : std::vector<int>{});
    EXPECT_EQ(popups.PopupLevel, 0);
    EXPECT_EQ(LastIoResult(), 0) << "no code is left pending";
  }
}

TEST_F(LoadCommandTest, ListsTheConfigurationsAndAsks) {
  WriteWholeFile("other.CFG", "");
  WriteWholeFile("notes.txt", "");
  EXPECT_THROW(LoadConfig(), ScriptExhausted);
  // The file list: frame style 3 in black on green, the names of *.cfg.
  EXPECT_EQ(Row(4, 3, 78), "\xD5" + std::string(74, '\xCD') + "\xB8");
  EXPECT_EQ(Attributes(4, 3, 3), "20");
  EXPECT_EQ(Row(5, 4, 20), "Directory : *.cfg");
  EXPECT_EQ(Row(6, 4, 77), std::string(74, ' '));
  EXPECT_EQ(Row(7, 4, 77), std::string(74, ' '));
  EXPECT_EQ(Row(8, 4, 77),
            "BROKEN.cfg   : SHORT.cfg    : TEST.cfg     : other.CFG" + std::string(20, ' '));
  EXPECT_EQ(Attributes(8, 4, 4), "2F");
  // The question below it: frame style 4 in black on light grey.
  EXPECT_EQ(Row(18, 12, 68), "\xD6" + std::string(55, '\xC4') + "\xB7");
  EXPECT_EQ(Row(19, 13, 67), "Configure Filer Currently in Memory will Be erased...  ");
  EXPECT_EQ(Row(20, 13, 67), "Continue[Y/N]" + std::string(42, ' '));
  EXPECT_EQ(Attributes(20, 13, 13), "75");
  EXPECT_EQ(console.cursor_x, 26);
  EXPECT_EQ(console.cursor_y, 20);
  EXPECT_EQ(popups.PopupLevel, 2);
}

TEST_F(LoadCommandTest, AsksEvenWithoutConfigurationFiles) {
  // The directory, the pipe and the device link remain, and none of them may appear in the list.
  for (const char* name : {"TEST.cfg", "SHORT.cfg", "BROKEN.cfg"}) fs::remove(name);
  EXPECT_THROW(LoadConfig(), ScriptExhausted);
  EXPECT_EQ(Row(5, 4, 20), "Directory : *.cfg");
  EXPECT_EQ(Row(8, 4, 77), std::string(74, ' '));
  EXPECT_EQ(Row(20, 13, 25), "Continue[Y/N]");
}

TEST_F(LoadCommandTest, SettingsAreBlankBeforeTheNameIsAsked) {
  SetBeforeState();
  display.Key('y');
  EXPECT_THROW(LoadConfig(), ScriptExhausted);
  ExpectSettings(Settings::kBlank);
  EXPECT_EQ(Row(21, 13, 67), std::string(55, ' '));
  EXPECT_EQ(Row(22, 13, 28), "Enter FileName: ");
  EXPECT_EQ(console.cursor_x, 29);
}

TEST_F(LoadCommandTest, NameIsReadWithTenCharactersAtMost) {
  // K and L go past the limit of ten and are dropped; the x closes the pop-up for the file that
  // does not exist.
  display.Type("yABCDEFGHIJKL\rx");
  LoadConfig();
  EXPECT_EQ(editor.ConfigFileName, "ABCDEFGHIJ.cfg") << "the extension is appended whole";
}

TEST_F(LoadCommandTest, AnExtendedKeyAtTheQuestionLeavesItsScanCode) {
  SetBeforeState();
  // The question reads one character, the leading 0, which is not Y and therefore declines. The
  // scan code stays queued for the next read.
  display.Press(scan::kF2);
  LoadConfig();
  ExpectSettings(Settings::kBefore);
  EXPECT_EQ(editor.LastKey, 0);
  EXPECT_EQ(ReadKeyCode(), scan::kF2);
}

TEST_F(LoadCommandTest, NextSaveOffersTheNameThatFailed) {
  display.Type("yMISSING\rx");
  LoadConfig();
  // The failed name is still in ConfigFileName, and the save prompt offers it without its
  // extension. With no keys left, the save stops there.
  EXPECT_THROW(SaveConfig(), ScriptExhausted);
  EXPECT_EQ(Row(13, 20, 42), "Enter FileName: MISSING");
}

// Has no fields for Modified or rings: the start-up load must leave the flag false and stay silent
// in every case.
struct StartUpCase {
  const char* name;
  std::vector<std::string> arguments;
  Settings settings;
  const char* file_name;
  const char* error;
};

const StartUpCase kStartUpCases[] = {
    {"a name without extension", {"TEST"}, Settings::kLoaded, "TEST.cfg", ""},
    {"a name with extension, cut silently", {"TEST.CFG"}, Settings::kLoaded, "TEST.cfg", ""},
    {"another case", {"test.cfg"}, Settings::kLoaded, "test.cfg", ""},
    {"a second argument is ignored", {"TEST", "SHORT"}, Settings::kLoaded, "TEST.cfg", ""},
    {"a missing file", {"MISSING"}, Settings::kBlank, "MISSING.cfg", "File not found."},
    {"a device name", {"CON"}, Settings::kBlank, "CON.cfg", "File not found."},
    {"a pipe", {"pipe"}, Settings::kBlank, "pipe.cfg", "File access denied."},
    {"a device file", {"null"}, Settings::kBlank, "null.cfg", "File access denied."},
    {"a kernel file without end gives what its start holds",
     {"odd/endless"},
     Settings::kShortFile,
     "odd/endless.cfg",
     ""},
    {"a long line is skipped as Doodlix skips it",
     {"odd/long"},
     Settings::kLoaded,
     "odd/long.cfg",
     ""},
    {"nothing is read beyond the load's bound",
     {"odd/endless-line"},
     Settings::kShortFile,
     "odd/endless-line.cfg",
     ""},
    {"a read failure", {"BROKEN"}, Settings::kBlank, "", "Disk read error."},
};

TEST_F(LoadCommandTest, StartUpOutcomes) {
  HangWatch watch;
  for (const StartUpCase& c : kStartUpCases) {
    SCOPED_TRACE(c.name);
    // A key is queued only where a message is expected: a missing one would end the script early,
    // and a spare one would show up in KeysLeft.
    RunStartUpLoad(c.arguments, c.error[0] != '\0');
    EXPECT_EQ(display.KeysLeft(), 0u) << "nothing is asked";
    ExpectSettings(c.settings);
    EXPECT_FALSE(editor.Modified);
    EXPECT_FALSE(editor.AutoLoadPending);
    EXPECT_EQ(editor.ConfigFileName.str(), c.file_name);
    EXPECT_EQ(ShownError(), c.error);
    EXPECT_EQ(display.rings, 0);
    EXPECT_TRUE(display.pauses.empty());
    EXPECT_EQ(popups.PopupLevel, 0);
  }
}

// The load's file work alone, as the options use it: codes instead of
// pop-ups, and the settings left to the caller.
TEST_F(LoadCommandTest, FileWorkWithoutTheDialogue) {
  HangWatch watch;
  struct Case {
    const char* name;  // ConfigFileName, as the load has made it
    int code;
    bool broke_off;
    Settings settings;
  };
  const Case cases[] = {
      {"TEST.cfg", 0, false, Settings::kLoaded},
      {"test.CFG", 0, false, Settings::kLoaded},
      {"SHORT.cfg", 0, false, Settings::kShortFile},
      {"MISSING.cfg", dos_code::kFileNotFound, false, Settings::kBefore},
      {"no/MISSING.cfg", dos_code::kPathNotFound, false, Settings::kBefore},
      {"folder.cfg", dos_code::kAccessDenied, false, Settings::kBefore},
      {"pipe.cfg", dos_code::kAccessDenied, false, Settings::kBefore},
      {"null.cfg", dos_code::kAccessDenied, false, Settings::kBefore},
      {"CON", dos_code::kAccessDenied, false, Settings::kBefore},
      {"BROKEN.cfg", dos_code::kDiskReadError, true, Settings::kBefore},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetBeforeState();
    editor.ConfigFileName = c.name;
    ScreenImage before{};
    CopyScreenTo(before);
    const ConfigFileRead read = ReadConfigFile();
    EXPECT_EQ(read.code, c.code);
    EXPECT_EQ(read.broke_off, c.broke_off);
    for (int k = 1; k <= kSettingCount; ++k) {
      EXPECT_EQ(editor.SettingValues[k].str(), ExpectedValue(c.settings, k)) << "setting " << k;
    }
    EXPECT_EQ(editor.LineValues[6].str(), kBeforeValues[1]) << "the lines are the caller's";
    EXPECT_EQ(editor.ConfigFileName.str(), c.name);
    EXPECT_TRUE(editor.Modified);
    ScreenImage after{};
    CopyScreenTo(after);
    EXPECT_EQ(after, before) << "nothing is drawn";
    EXPECT_EQ(display.rings, 0);
    EXPECT_EQ(PeekIoResult(), 0) << "no code is left pending";
  }
}

// The command line names a host path: taken whole, absolute or relative,
// with dots in its directories, blanks, UTF-8 and any length the host takes;
// only a dot in the last part starts an extension.
class StartUpNameTest : public LoadCommandTest {
 protected:
  // Copies the good TEST.cfg from the base fixture under names that would suffer from the
  // ten-character limit, a dot in a directory or a cut path. If a wrong file or none is reached,
  // the loaded values do not match.
  void SetUp() override {
    LoadCommandTest::SetUp();
    for (const std::string& file : std::vector<std::string>{
             "sub/sample.cfg", "my.dir/main.cfg", ".doodlix/modem.cfg", "names/ABCDEFGHIJKL.cfg",
             "names/caf\xC3\xA9.cfg", "my configs/modem.cfg", kDeepFile + ".cfg"}) {
      fs::create_directories(fs::path(file).parent_path());
      fs::copy_file("TEST.cfg", file);
    }
  }
  // Loads as at start with the one argument; gives the error shown, or "".
  std::string LoadAtStart(const std::string& argument, bool error_expected = false) {
    // Starts from a fresh editor each time but keeps the files, so one test can load many names in
    // turn.
    RunStartUpLoad({argument}, error_expected);
    return ShownError();
  }
  // Longer than the 79 characters of a DOS file record.
  const std::string kDeepFile =
      "deep/" + std::string(60, 'd') + "/" + std::string(60, 'e') + "/cfg";
};

TEST_F(StartUpNameTest, CommandLineNamesReachTheirFiles) {
  const std::string here = fs::current_path().string();
  struct Case {
    std::string name;
    std::string argument;
    std::string file_name;  // ConfigFileName afterwards: the file read
  };
  // Only the last part loses an extension: "my.dir/main.txt" becomes "my.dir/main.cfg", while the
  // dot of "my.dir" stays. Backslashes reach the file too, yet the stored name keeps them as
  // typed.
  const Case cases[] = {
      {"a relative path", "./sub/sample", "./sub/sample.cfg"},
      {"dot and name", "./TEST", "./TEST.cfg"},
      {"the parent directory", "sub/../sub/sample", "sub/../sub/sample.cfg"},
      {"a dot in a directory", "my.dir/main", "my.dir/main.cfg"},
      {"a dot in a directory and an extension", "my.dir/main.txt", "my.dir/main.cfg"},
      {"a hidden directory", ".doodlix/modem", ".doodlix/modem.cfg"},
      {"a hidden directory, absolute", here + "/.doodlix/modem", here + "/.doodlix/modem.cfg"},
      {"an absolute path", here + "/TEST", here + "/TEST.cfg"},
      {"twelve characters", "names/ABCDEFGHIJKL", "names/ABCDEFGHIJKL.cfg"},
      {"UTF-8", "names/caf\xC3\xA9", "names/caf\xC3\xA9.cfg"},
      {"a blank inside", "my configs/modem", "my configs/modem.cfg"},
      {"longer than a DOS name", kDeepFile, kDeepFile + ".cfg"},
      {"DOS separators", "sub\\sample", "sub\\sample.cfg"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(LoadAtStart(c.argument), "");
    EXPECT_EQ(display.KeysLeft(), 0u) << "nothing is asked";
    ExpectSettings(Settings::kLoaded);
    EXPECT_EQ(editor.ConfigFileName.str(), c.file_name);
  }
}

TEST_F(StartUpNameTest, NameLongerThanTheHostTakesIsNotCutToAnother) {
  // Cut to the 79 characters of a DOS record, this name would reach TEST.cfg.
  const std::string too_long = "./" + std::string(kHostPathMaximum, '/') + "TEST";
  // Any message will do here; the test asks for a refusal, not for a particular error text.
  EXPECT_NE(LoadAtStart(too_long, true), "") << "the open is refused";
  EXPECT_EQ(display.KeysLeft(), 0u);
  ExpectSettings(Settings::kBlank);
}

TEST_F(StartUpNameTest, NextSaveOffersTheCommandLineName) {
  LoadAtStart("my.dir/main");
  EXPECT_THROW(SaveConfig(), ScriptExhausted);
  // The directory part stays in the offer and only ".cfg" is left out; the closing blank shows
  // that nothing follows the name.
  EXPECT_EQ(Row(13, 20, 47), "Enter FileName: my.dir/main ");
}

TEST_F(LoadCommandTest, StartUpFailureStandsOverTheMainScreen) {
  SetWindow(1, 1, kScreenColumns, kScreenRows);
  PaintMainScreen();
  const ScreenImage main_screen = console.ScreenBuffer;
  dos.arguments = {"MISSING"};
  EXPECT_THROW(StartUp(), ScriptExhausted);
  EXPECT_EQ(Row(9, 25, 55), "File not found." + std::string(16, ' '));
  EXPECT_EQ(Row(10, 25, 55), "Press Any Key to Continue...   ");
  EXPECT_EQ(Attributes(9, 25, 25), "34") << "red on cyan";
  // Away from the pop-up, the main screen shows, with no list drawn.
  for (int row : {2, 4, 14, 24}) {
    EXPECT_EQ(Row(row), ScreenRowText(main_screen, row)) << "row " << row;
  }
  EXPECT_EQ(popups.PopupLevel, 1);
}

TEST_F(LoadCommandTest, LoadingTheSameFileTwiceGivesTheSameValues) {
  // Both dialogues are queued at once, and the first load must take exactly its own six keys. The
  // second clears the settings before it reads, so nothing may pile up from the first.
  display.Type("yTEST\r").Type("yTEST\r");
  LoadConfig();
  LoadConfig();
  ExpectSettings(Settings::kLoaded);
  EXPECT_TRUE(fs::exists("TEST.cfg")) << "loading never touches the file";
  EXPECT_EQ(ReadWholeFile("TEST.cfg"),
            ReadWholeFile(fs::path(CFGEDIT_TESTDATA) / "commands" / "TEST.cfg"));
}

}  // namespace
