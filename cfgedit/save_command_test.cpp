// The save command: name entry, extension rules, the overwrite question, the
// keys it leaves in LastKey, the list of saved names and real write failures.
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "child_process.h"
#include "editor_test_support.h"
#include "kernel_setting.h"
#include "program.h"
#include "small_tmpfs.h"

namespace {

namespace fs = std::filesystem;

const std::string kBlankFile =
    "DOODLIX\r\n1.0\r\nC\r\n \r\n \r\n \r\n \r\n \r\n \r\n \r\n \r\n \r\n \r\n \r\n \r\n \r\n0\r\n";
const std::string kOldFile = "DOODLIX\r\n1.0\r\nH\r\nold\r\n";

class SaveCommandTest : public EditorTest {
 protected:
  void StartCase() override { StartEditor(); }
  // Runs the command with the keys and checks that it used all of them.
  void Save(std::string_view keys) {
    display.Type(keys);
    SaveConfig();
    EXPECT_EQ(display.KeysLeft(), 0u);
    EXPECT_EQ(popups.PopupLevel, 0);
  }
  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(scratch.path()))
      names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }
  std::vector<std::string> Updated() const {
    std::vector<std::string> names;
    for (int i = 1; i <= editor.UpdatedCount; ++i) names.push_back(editor.UpdatedFiles[i].str());
    return names;
  }
  // Every file goes, so that each save writes a new one (names are looked up
  // in any letter case).
  static void RemoveFiles(const fs::path& directory) {
    for (const auto& entry : fs::directory_iterator(directory)) {
      if (entry.is_regular_file()) fs::remove(entry.path());
    }
  }
  ScratchDirectory scratch;
};

TEST_F(SaveCommandTest, FirstSaveOffersNoName) {
  EXPECT_THROW(SaveConfig(), ScriptExhausted);
  EXPECT_EQ(Row(12, 20, 60), "     <---- Save Configure File ---->     ");
  EXPECT_EQ(Row(13, 20, 60), "Enter FileName: " + std::string(25, ' '));
  EXPECT_EQ(Attributes(12, 20, 21), "7575");
  EXPECT_EQ(Row(11, 19, 19), "\xC9");
  EXPECT_EQ(Row(17, 61, 61), "\xBC");
  EXPECT_EQ(Attributes(11, 19, 19), "7F");
  EXPECT_EQ(display.presented_cursor, (CursorState{36, 13, true}));
}

TEST_F(SaveCommandTest, NewNameIsWrittenAndRecorded) {
  editor.Modified = true;
  editor.LastKey = 0;
  Save("TEST\r");
  EXPECT_EQ(ReadWholeFile(scratch.path() / "TEST.cfg"), kBlankFile);
  EXPECT_EQ(Files(), (std::vector<std::string>{"TEST.cfg"})) << "no temporary file is left";
  EXPECT_EQ(editor.ConfigFileName.view(), "TEST.cfg");
  EXPECT_EQ(Updated(), (std::vector<std::string>{"TEST"}));
  EXPECT_FALSE(editor.Modified);
  EXPECT_EQ(editor.LastKey, 'Y');
  EXPECT_EQ(display.rings, 0);
}

TEST_F(SaveCommandTest, OfferedNameStandsWithTheCursorOnItsFirstCharacter) {
  editor.ConfigFileName = "TEST.cfg";
  EXPECT_THROW(SaveConfig(), ScriptExhausted);
  EXPECT_EQ(Row(13, 20, 40), "Enter FileName: TEST ");
  EXPECT_EQ(display.presented_cursor, (CursorState{36, 13, true}));
  EXPECT_EQ(editor.ConfigFileName.view(), "TEST") << "offered without its extension";
}

TEST_F(SaveCommandTest, ExistingFileIsReplacedAfterYes) {
  WriteWholeFile(scratch.path() / "TEST.cfg", kOldFile);
  editor.ConfigFileName = "TEST.cfg";
  editor.Modified = true;
  display.Key(kKeyEnter);
  EXPECT_THROW(SaveConfig(), ScriptExhausted);
  EXPECT_EQ(Row(14, 20, 60), "File is Present on Disk, CONTINUE [Y/N]? ");
  while (popups.PopupLevel > 0) ClosePopup();

  editor.ConfigFileName = "TEST.cfg";
  Save("\ry");
  EXPECT_EQ(ReadWholeFile(scratch.path() / "TEST.cfg"), kBlankFile);
  EXPECT_EQ(Files(), (std::vector<std::string>{"TEST.cfg"}));
  EXPECT_EQ(editor.LastKey, 'Y');
  EXPECT_FALSE(editor.Modified);
  EXPECT_EQ(Updated(), (std::vector<std::string>{"TEST"}));
}

// A file written by DOS in another case is the one asked about and replaced.
TEST_F(SaveCommandTest, ExistingFileInAnotherCaseIsReplaced) {
  WriteWholeFile(scratch.path() / "MODEM.CFG", kOldFile);
  Save("modem\ry");
  EXPECT_EQ(Files(), (std::vector<std::string>{"MODEM.CFG"}));
  EXPECT_EQ(ReadWholeFile(scratch.path() / "MODEM.CFG"), kBlankFile);
}

TEST_F(SaveCommandTest, LastKeyAndStateForEachEnding) {
  struct Case {
    std::string_view name;
    std::string_view offered;  // ConfigFileName on entry
    bool file_exists;
    std::string_view keys;
    std::uint8_t last_key;
    std::string_view file_name_after;
    bool written;
  };
  const Case cases[] = {
      {"Esc on the offered name", "TEST.cfg", true, "\x1b", kKeyEsc, "TEST", false},
      {"a letter blanks the offer, then Enter", "TEST.cfg", true, "x\r", 'x', "", false},
      {"a letter blanks the offer, then Esc", "TEST.cfg", true, "q\x1b", 'q', "", false},
      {"no offer and an empty name", "", false, "\r", '?', "", false},
      {"no offer and Esc", "", false, "\x1b", '?', "", false},
      {"overwrite declined", "TEST.cfg", true, "\rn", 'N', "TEST.cfg", false},
      {"overwrite answered with Esc", "TEST.cfg", true, "\r\x1b", kKeyEsc, "TEST.cfg", false},
      {"overwrite answered with Enter", "", true, "TEST\r\r", kKeyEnter, "TEST.cfg", false},
      {"overwrite accepted", "TEST.cfg", true, "\rY", 'Y', "TEST.cfg", true},
      {"new file", "", false, "TEST\r", 'Y', "TEST.cfg", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(scratch.path() / "TEST.cfg");
    if (c.file_exists) WriteWholeFile(scratch.path() / "TEST.cfg", kOldFile);
    editor.ConfigFileName = c.offered;
    editor.Modified = true;
    editor.UpdatedCount = 0;
    editor.LastKey = '?';
    Save(c.keys);
    EXPECT_EQ(editor.LastKey, c.last_key);
    EXPECT_EQ(editor.ConfigFileName.view(), c.file_name_after);
    EXPECT_EQ(editor.Modified, !c.written);
    EXPECT_EQ(editor.UpdatedCount, c.written ? 1 : 0);
    const fs::path file = scratch.path() / "TEST.cfg";
    if (c.written) {
      EXPECT_EQ(ReadWholeFile(file), kBlankFile);
    } else if (c.file_exists) {
      EXPECT_EQ(ReadWholeFile(file), kOldFile);
    } else {
      EXPECT_FALSE(fs::exists(file));
    }
  }
}

// The key that blanks the offered name is not part of the new one.
TEST_F(SaveCommandTest, KeyThatBlanksTheOfferIsDropped) {
  editor.ConfigFileName = "LONGNAME.cfg";
  Save("xNEW\r");
  EXPECT_TRUE(fs::exists(scratch.path() / "NEW.cfg"));
  EXPECT_EQ(ScreenRowText(display.presented, 13, 20, 60),
            "Enter FileName: NEW" + std::string(22, ' '));
}

TEST_F(SaveCommandTest, ExtensionRules) {
  fs::create_directory(scratch.path() / "SUB");
  fs::create_directory(scratch.path() / "SUB.D");
  fs::create_directory(scratch.path() / "my.d");
  struct Case {
    std::string_view typed;
    std::string_view file;      // the file written
    std::string_view recorded;  // its entry in UpdatedFiles
    bool warned;
  };
  const Case cases[] = {
      {"PHONE.TXT", "PHONE.cfg", "PHONE", true},
      {"A.B.C", "A.cfg", "A", true},
      {"ABCDEFGHIJ", "ABCDEFGHIJ.cfg", "ABCDEFGHIJ", false},
      {"SUB.D\\X", "SUB.D/X.cfg", "SUB.D\\X", false},
      {"SUB.D/Y.Z", "SUB.D/Y.cfg", "SUB.D/Y", true},
      {"my.d/main", "my.d/main.cfg", "my.d/main", false},
      {"./new", "new.cfg", "./new", false},
      {"SUB/LAN", "SUB/LAN.cfg", "SUB/LAN", false},
      {"SUB\\DIAL", "SUB/DIAL.cfg", "SUB\\DIAL", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    editor.ConfigFileName.Clear();
    editor.UpdatedCount = 0;
    display.rings = 0;
    display.pauses.clear();
    Save(std::string(c.typed) + "\r");
    EXPECT_EQ(ReadWholeFile(scratch.path() / c.file), kBlankFile);
    EXPECT_FALSE(fs::exists(scratch.path() / ".cfg")) << "no hidden file without a name";
    ASSERT_EQ(editor.UpdatedCount, 1);
    EXPECT_EQ(editor.UpdatedFiles[1].view(), c.recorded);
    EXPECT_EQ(display.rings, c.warned ? 1 : 0);
    EXPECT_EQ(display.pauses, c.warned ? std::vector<int>{2000} : std::vector<int>{});
  }
}

// A host path too long for the row is offered as its tail; Enter saves
// under the whole name, not under what the row shows.
TEST_F(SaveCommandTest, LongOfferedNameShowsItsTail) {
  const fs::path directory = scratch.path() / "configurations" / "for the modem";
  fs::create_directories(directory);
  const std::string name = (directory / "dial").string();
  editor.ConfigFileName = name + ".cfg";
  display.Key(kKeyEnter);
  Save("");
  EXPECT_EQ(ReadWholeFile(directory / "dial.cfg"), kBlankFile);
  ASSERT_EQ(editor.UpdatedCount, 1);
  EXPECT_EQ(editor.UpdatedFiles[1].view(), name);
  // The offer filled the 24 columns after the prompt, the last one kept free.
  EXPECT_EQ(ScreenRowText(display.presented, 13, 20, 60),
            "Enter FileName: ..." + name.substr(name.size() - 21) + " ");
}

TEST_F(SaveCommandTest, WarningLineStandsInThePopUp) {
  display.Type("PHONE.TXT\r");
  EXPECT_NO_THROW(SaveConfig());
  EXPECT_EQ(ReadWholeFile(scratch.path() / "PHONE.cfg"), kBlankFile);
  EXPECT_EQ(ScreenRowText(display.presented, 14, 20, 56), "<<PLEASE Don't Specify an extension>>");
}

TEST_F(SaveCommandTest, StripExtensionCutsInTheLastPartOnly) {
  struct Case {
    std::string_view before, after;
  };
  const Case cases[] = {{"TEST.cfg", "TEST"},
                        {"A.B.C", "A"},
                        {".cfg", ""},
                        {"NODOT", "NODOT"},
                        {"", ""},
                        {"./sample", "./sample"},
                        {"../cfg/sample", "../cfg/sample"},
                        {"../cfg/sample.cfg", "../cfg/sample"},
                        {"my.dir/main", "my.dir/main"},
                        {"my.dir/main.x.y", "my.dir/main"},
                        {"/root/.doodlix/modem", "/root/.doodlix/modem"},
                        {"A:\\C.D\\X", "A:\\C.D\\X"},
                        {"A:\\C.D\\X.Y", "A:\\C.D\\X"},
                        {"dir.d/.cfg", "dir.d/"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.before);
    display.rings = 0;
    editor.ConfigFileName = c.before;
    StripExtension(false);
    EXPECT_EQ(editor.ConfigFileName.view(), c.after);
    EXPECT_EQ(display.rings, 0) << "silent";
    editor.ConfigFileName = c.before;
    StripExtension(true);
    EXPECT_EQ(editor.ConfigFileName.view(), c.after);
    EXPECT_EQ(display.rings, c.before == c.after ? 0 : 1) << "a warning only for a cut";
  }
}

TEST_F(SaveCommandTest, UpdatedFilesRules) {
  fs::create_directory(scratch.path() / "CF");
  struct Case {
    std::string_view name;
    std::vector<std::string> typed;  // one save each, each a new file
    std::vector<std::string> recorded;
  };
  const Case cases[] = {
      {"same name twice", {"TEST", "TEST"}, {"TEST"}},
      {"letter case counts", {"test", "TEST"}, {"test", "TEST"}},
      {"longer than 8 is recorded once, in full", {"CF\\NEWNAME", "CF\\NEWNAME"}, {"CF\\NEWNAME"}},
      {"the eleventh name is dropped",
       {"N1", "N2", "N3", "N4", "N5", "N6", "N7", "N8", "N9", "N10", "N11", "N1"},
       {"N1", "N2", "N3", "N4", "N5", "N6", "N7", "N8", "N9", "N10"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    editor.UpdatedCount = 0;
    for (const std::string& name : c.typed) {
      editor.ConfigFileName.Clear();
      RemoveFiles(scratch.path());
      RemoveFiles(scratch.path() / "CF");
      Save(name + "\r");
      std::string host_name = name + ".cfg";
      std::replace(host_name.begin(), host_name.end(), '\\', '/');
      EXPECT_EQ(ReadWholeFile(scratch.path() / host_name), kBlankFile)
          << "saved, listed or not: " << name;
    }
    EXPECT_EQ(Updated(), c.recorded);
  }
}

// The save's file work alone, as the options use it: a code instead of a
// pop-up, and the editor's state left to the caller.
TEST_F(SaveCommandTest, FileWorkWithoutTheDialogue) {
  fs::create_directory(scratch.path() / "folder.cfg");
  fs::create_symlink("/dev/null", scratch.path() / "null.cfg");
  fs::create_symlink("gone/later.cfg", scratch.path() / "dangling.cfg");
  WriteWholeFile(scratch.path() / "OLD.cfg", kOldFile);
  struct Case {
    const char* name;
    int code;
    const char* file;  // what the name holds afterwards, as a host path
    std::string bytes;
  };
  const Case cases[] = {
      {"NEW.cfg", 0, "NEW.cfg", kBlankFile},
      {"old.cfg", 0, "OLD.cfg", kBlankFile},
      {"no/NEW.cfg", dos_code::kPathNotFound, "", ""},
      {"folder.cfg", dos_code::kAccessDenied, "", ""},
      {"null.cfg", dos_code::kAccessDenied, "", ""},
      {"dangling.cfg", dos_code::kAccessDenied, "", ""},
      {"NUL", dos_code::kAccessDenied, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    editor.ConfigFileName = c.name;
    editor.Modified = true;
    ScreenImage before{};
    CopyScreenTo(before);
    EXPECT_EQ(WriteConfigFile(), c.code);
    if (*c.file != '\0') {
      EXPECT_EQ(ReadWholeFile(scratch.path() / c.file), c.bytes);
    }
    EXPECT_EQ(editor.ConfigFileName.view(), c.name);
    EXPECT_TRUE(editor.Modified);
    EXPECT_EQ(editor.UpdatedCount, 0);
    ScreenImage after{};
    CopyScreenTo(after);
    EXPECT_EQ(after, before) << "nothing is drawn";
    EXPECT_EQ(PeekIoResult(), 0) << "no code is left pending";
  }
  EXPECT_EQ(Files(), (std::vector<std::string>{"NEW.cfg", "OLD.cfg", "dangling.cfg", "folder.cfg",
                                               "null.cfg"}))
      << "no temporary file is left";
}

// A failed save keeps the old file, leaves no temporary file, shows the
// error, records nothing, keeps Modified and sends the quit flow back.
class SaveFailureTest : public SaveCommandTest {
 protected:
  void ExpectFailedSave(const fs::path& directory, std::string_view message) {
    editor.Modified = true;
    editor.ConfigFileName = "OLD.cfg";
    display.Type("\ry");
    display.Key('k');  // the key that ShowIoError waits for
    SaveConfig();
    EXPECT_EQ(display.KeysLeft(), 0u);
    EXPECT_EQ(ScreenRowText(display.presented, 9, 25, 24 + static_cast<int>(message.size())),
              message);
    EXPECT_EQ(ScreenRowText(display.presented, 10, 25, 52), "Press Any Key to Continue...");
    EXPECT_EQ(ReadWholeFile(directory / "OLD.cfg"), kOldFile);
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(directory))
      left.push_back(entry.path().filename());
    EXPECT_EQ(left, (std::vector<std::string>{"OLD.cfg"})) << "no temporary file is left";
    EXPECT_TRUE(editor.Modified);
    EXPECT_EQ(editor.UpdatedCount, 0);
    EXPECT_EQ(editor.LastKey, kKeyEsc);
    EXPECT_EQ(popups.PopupLevel, 0);
    EXPECT_EQ(PeekIoResult(), 0) << "nothing is left to stop the program later";
  }
  // The question is asked, for the name exists; the writing is refused.
  void ExpectRefusedSave() {
    editor.Modified = true;
    editor.UpdatedCount = 0;
    editor.ConfigFileName = "OLD.cfg";
    display.Type("\ry");
    display.Key('k');
    SaveConfig();
    EXPECT_EQ(display.KeysLeft(), 0u);
    EXPECT_EQ(io_errors.IoErrorMessage.view(), "File access denied.");
    EXPECT_TRUE(editor.Modified);
    EXPECT_EQ(editor.UpdatedCount, 0);
    EXPECT_EQ(editor.LastKey, kKeyEsc);
    EXPECT_EQ(popups.PopupLevel, 0);
    EXPECT_EQ(Files(), (std::vector<std::string>{"OLD.cfg"})) << "no temporary file is left";
  }
};

TEST_F(SaveFailureTest, FullDiskKeepsTheOldFileAndTheEdits) {
  const fs::path disk = scratch.path() / "disk";
  SmallTmpfs tmpfs(disk, "size=4k,mode=0755");
  if (!tmpfs.mounted()) GTEST_SKIP() << "cannot mount a tmpfs: " << tmpfs.error();
  WriteWholeFile(disk / "OLD.cfg", kOldFile);
  fs::current_path(disk);
  ExpectFailedSave(disk, "Disk write error.");
  fs::current_path(scratch.path());
}

TEST_F(SaveFailureTest, ReadOnlyDiskKeepsTheOldFileAndTheEdits) {
  const fs::path disk = scratch.path() / "disk";
  SmallTmpfs tmpfs(disk, "size=64k");
  if (!tmpfs.mounted()) GTEST_SKIP() << "cannot mount a tmpfs: " << tmpfs.error();
  WriteWholeFile(disk / "OLD.cfg", kOldFile);
  ASSERT_TRUE(tmpfs.MakeReadOnly()) << std::strerror(errno);
  fs::current_path(disk);
  ExpectFailedSave(disk, "File access denied.");
  fs::current_path(scratch.path());
}

// A name that leads to a device or a pipe is no configuration file: writing
// into /dev/null would report a save that kept nothing, and opening a pipe
// would wait for a reader forever. The save is refused like a read-only file.
TEST_F(SaveFailureTest, DeviceOrPipeIsNotWritten) {
  HangWatch watch;
  fs::create_symlink("/dev/null", scratch.path() / "OLD.cfg");
  ExpectRefusedSave();
  fs::remove(scratch.path() / "OLD.cfg");
  ASSERT_EQ(mkfifo((scratch.path() / "OLD.cfg").c_str(), 0600), 0);
  ExpectRefusedSave();
  EXPECT_EQ(fs::status(scratch.path() / "OLD.cfg").type(), fs::file_type::fifo);
}

// The old file's permissions and a symbolic link survive a replacement.
TEST_F(SaveCommandTest, ReplacementKeepsPermissionsAndLinks) {
  fs::create_directory(scratch.path() / "real");
  WriteWholeFile(scratch.path() / "real" / "LINKED.cfg", kOldFile);
  fs::create_symlink("real/LINKED.cfg", scratch.path() / "LINKED.cfg");
  WriteWholeFile(scratch.path() / "PRIVATE.cfg", kOldFile);
  fs::permissions(scratch.path() / "PRIVATE.cfg", fs::perms::owner_read | fs::perms::owner_write);
  Save("LINKED\ry");
  editor.ConfigFileName.Clear();
  Save("PRIVATE\ry");
  EXPECT_TRUE(fs::is_symlink(scratch.path() / "LINKED.cfg"));
  EXPECT_EQ(ReadWholeFile(scratch.path() / "real" / "LINKED.cfg"), kBlankFile);
  EXPECT_EQ(fs::status(scratch.path() / "PRIVATE.cfg").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(ReadWholeFile(scratch.path() / "PRIVATE.cfg"), kBlankFile);
}

// What the save kept of a file: its bytes and everything a user or a program
// may rely on besides.
struct FileFacts {
  bool exists = false;
  std::string bytes;
  uid_t uid = 0;
  gid_t gid = 0;
  mode_t mode = 0;
  ino_t inode = 0;
  std::map<std::string, std::string> attributes;  // ACLs and security labels among them
};

FileFacts FactsOf(const fs::path& path) {
  FileFacts facts;
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return facts;
  facts = {true, ReadWholeFile(path), info.st_uid, info.st_gid, info.st_mode, info.st_ino, {}};
  std::string names(
      static_cast<std::size_t>(std::max<ssize_t>(listxattr(path.c_str(), nullptr, 0), 0)), '\0');
  names.resize(static_cast<std::size_t>(
      std::max<ssize_t>(listxattr(path.c_str(), names.data(), names.size()), 0)));
  for (std::size_t start = 0; start < names.size(); start = names.find('\0', start) + 1) {
    const std::string name = names.c_str() + start;
    std::string value(256, '\0');
    const ssize_t length = getxattr(path.c_str(), name.c_str(), value.data(), value.size());
    value.resize(static_cast<std::size_t>(std::max<ssize_t>(length, 0)));
    facts.attributes[name] = value;
  }
  return facts;
}

// Every name in the directory, hidden ones included.
std::vector<std::string> Entries(const fs::path& directory) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(directory))
    names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// Remembers what the frames showed that a user reads at once and is gone
// when the pop-ups close: the overwrite question and the error box.
class WatchingDisplay : public HeadlessDisplay {
 public:
  void Present(const ScreenImage& cells, const CursorState& cursor) override {
    HeadlessDisplay::Present(cells, cursor);
    if (ScreenRowText(cells, 14, 20, 60).rfind("File is Present on Disk", 0) == 0) asked = true;
    if (ScreenRowText(cells, 10, 25, 52) == "Press Any Key to Continue...") {
      std::string text = ScreenRowText(cells, 9, 25, 54);
      error = text.substr(0, text.find_last_not_of(' ') + 1);
    }
  }
  bool asked = false;
  std::string error;
};

// One directory tree per case under a scratch directory that every user may
// enter; the editor works in `work` and saves the name OLD.
struct Stage {
  fs::path root, work;
  std::unique_ptr<SmallTmpfs> disk;
  std::string skip;  // why the machine cannot stage the case
};

enum class Outcome {
  kRenamed,  // a new file took the old one's place (its inode changes)
  kInPlace,  // the old file itself holds the new bytes
  kRefused,  // nothing was written: the old file and the edits stay
  kKilled,   // the signal ended the program during the save
};

struct SaveCase {
  const char* name;
  void (*arrange)(Stage&);
  ChildUser (*user)();
  const char* target;  // the file that gets the bytes, under work
  Outcome outcome;
  const char* error;  // the message shown, "" for none
  std::optional<SignalAtSystemCall> kill;
};

ChildUser Root() { return {}; }
ChildUser AsNobody() { return Nobody(); }
// The group users (100), which nobody shares with the file's group here.
constexpr gid_t kSharedGroup = 100;
ChildUser NobodyInSharedGroup() { return Nobody({kSharedGroup}); }

void OwnBy(const fs::path& path, uid_t uid, gid_t gid, mode_t mode) {
  ASSERT_EQ(lchown(path.c_str(), uid, gid), 0) << path;
  if (!fs::is_symlink(path)) {
    ASSERT_EQ(chmod(path.c_str(), mode), 0) << path;
  }
}

void Run(const std::string& command) { ASSERT_EQ(std::system(command.c_str()), 0) << command; }

void PlainFile(Stage& stage) { WriteWholeFile(stage.work / "OLD.cfg", kOldFile); }

void SymbolicLink(Stage& stage) {
  fs::create_directory(stage.work / "real");
  WriteWholeFile(stage.work / "real" / "OLD.cfg", kOldFile);
  fs::create_symlink("real/OLD.cfg", stage.work / "OLD.cfg");
}

const std::string kLongName = std::string(246, 'L') + ".cfg";

void LinkToALongName(Stage& stage) {
  WriteWholeFile(stage.work / kLongName, kOldFile);
  fs::create_symlink(kLongName, stage.work / "OLD.cfg");
}

void DanglingLink(Stage& stage) {
  fs::create_directory(stage.work / "real");
  fs::create_symlink("real/later.cfg", stage.work / "OLD.cfg");
}

// Another user's link in a world-writable sticky directory (/tmp's kind),
// pointing at a file of root's that the link's owner may not touch.
void PlantedLink(Stage& stage) {
  OwnBy(stage.work, 0, 0, 01777);
  WriteWholeFile(stage.root / "victim", kOldFile);
  fs::create_symlink(stage.root / "victim", stage.work / "OLD.cfg");
  OwnBy(stage.work / "OLD.cfg", kNobody, kNoGroup, 0);
}

void HardLink(Stage& stage) {
  PlainFile(stage);
  fs::create_directory(stage.work / "other");
  fs::create_hard_link(stage.work / "OLD.cfg", stage.work / "other" / "SAME.cfg");
}

void FileWithAcl(Stage& stage) {
  PlainFile(stage);
  OwnBy(stage.work / "OLD.cfg", 0, 0, 0640);
  Run("setfacl -m u:nobody:rw '" + (stage.work / "OLD.cfg").string() + "'");
}

void FileWithAttribute(Stage& stage) {
  PlainFile(stage);
  Run("setfattr -n user.origin -v doodlix '" + (stage.work / "OLD.cfg").string() + "'");
}

// Root's file that every user may write, in a directory every user may write.
void OtherOwner(Stage& stage) {
  PlainFile(stage);
  OwnBy(stage.work / "OLD.cfg", 0, 0, 0666);
}

void SharedGroup(Stage& stage) {
  PlainFile(stage);
  OwnBy(stage.work / "OLD.cfg", kNobody, kSharedGroup, 0660);
}

// Saved by another member of the file's group, who cannot give it its owner.
void SharedGroupOfAnotherOwner(Stage& stage) {
  PlainFile(stage);
  OwnBy(stage.work / "OLD.cfg", 0, kSharedGroup, 0660);
}

void UnwritableDirectory(Stage& stage) {
  PlainFile(stage);
  OwnBy(stage.work / "OLD.cfg", kNobody, kNoGroup, 0644);
  OwnBy(stage.work, 0, 0, 0555);
}

// A directory the user may enter but not list or write.
void UnlistableDirectory(Stage& stage) {
  PlainFile(stage);
  OwnBy(stage.work / "OLD.cfg", kNobody, kNoGroup, 0644);
  OwnBy(stage.work, 0, 0, 0711);
}

void StickyDirectory(Stage& stage) {
  OtherOwner(stage);
  OwnBy(stage.work, 0, 0, 01777);
}

void WriteOnlyFile(Stage& stage) {
  PlainFile(stage);
  OwnBy(stage.work / "OLD.cfg", kNobody, kNoGroup, 0200);
}

// The disk holds the old file and not one byte more; the rename needs room
// for a second copy.
void FullDisk(Stage& stage) {
  stage.disk = std::make_unique<SmallTmpfs>(stage.work, "size=4k,mode=0777");
  if (!stage.disk->mounted()) return void(stage.skip = stage.disk->error());
  PlainFile(stage);
}

// Written in place (several links) on a full disk into an empty file, which
// has no block of its own to take the new bytes.
void FullDiskInPlace(Stage& stage) {
  stage.disk = std::make_unique<SmallTmpfs>(stage.work, "size=4k,mode=0777");
  if (!stage.disk->mounted()) return void(stage.skip = stage.disk->error());
  WriteWholeFile(stage.work / "OLD.cfg", "");
  fs::create_hard_link(stage.work / "OLD.cfg", stage.work / "SAME.cfg");
  stage.disk->Fill();
}

void ReadOnlyDisk(Stage& stage) {
  stage.disk = std::make_unique<SmallTmpfs>(stage.work, "size=64k,mode=0777");
  if (!stage.disk->mounted()) return void(stage.skip = stage.disk->error());
  PlainFile(stage);
  if (!stage.disk->MakeReadOnly()) stage.skip = "cannot remount the tmpfs read-only";
}

constexpr std::string_view kDenied = "File access denied.";
constexpr std::string_view kWriteError = "Disk write error.";
constexpr SignalAtSystemCall kTermAtFlush{SYS_fsync, SIGTERM};
constexpr SignalAtSystemCall kHangUpAtFlush{SYS_fsync, SIGHUP};

const SaveCase kSaveCases[] = {
    {"plain file", PlainFile, Root, "OLD.cfg", Outcome::kRenamed, "", {}},
    {"symbolic link", SymbolicLink, Root, "real/OLD.cfg", Outcome::kRenamed, "", {}},
    {"link to a long name", LinkToALongName, Root, kLongName.c_str(), Outcome::kRenamed, "", {}},
    {"dangling link", DanglingLink, Root, "real/later.cfg", Outcome::kRefused, kDenied.data(), {}},
    {"planted link", PlantedLink, Root, "../victim", Outcome::kRefused, kDenied.data(), {}},
    {"hard link", HardLink, Root, "OLD.cfg", Outcome::kInPlace, "", {}},
    {"ACL", FileWithAcl, Root, "OLD.cfg", Outcome::kRenamed, "", {}},
    {"extended attribute", FileWithAttribute, Root, "OLD.cfg", Outcome::kRenamed, "", {}},
    {"other owner", OtherOwner, AsNobody, "OLD.cfg", Outcome::kInPlace, "", {}},
    {"shared group", SharedGroup, NobodyInSharedGroup, "OLD.cfg", Outcome::kRenamed, "", {}},
    {"shared group, another owner",
     SharedGroupOfAnotherOwner,
     NobodyInSharedGroup,
     "OLD.cfg",
     Outcome::kInPlace,
     "",
     {}},
    {"unwritable directory", UnwritableDirectory, AsNobody, "OLD.cfg", Outcome::kInPlace, "", {}},
    {"unlistable directory", UnlistableDirectory, AsNobody, "OLD.cfg", Outcome::kInPlace, "", {}},
    {"sticky directory", StickyDirectory, AsNobody, "OLD.cfg", Outcome::kInPlace, "", {}},
    {"write-only file", WriteOnlyFile, AsNobody, "OLD.cfg", Outcome::kRenamed, "", {}},
    {"full disk", FullDisk, Root, "OLD.cfg", Outcome::kRefused, kWriteError.data(), {}},
    {"full disk in place",
     FullDiskInPlace,
     Root,
     "OLD.cfg",
     Outcome::kRefused,
     kWriteError.data(),
     {}},
    {"read-only disk", ReadOnlyDisk, Root, "OLD.cfg", Outcome::kRefused, kDenied.data(), {}},
    {"kill during the rename", PlainFile, Root, "OLD.cfg", Outcome::kKilled, "", kTermAtFlush},
    {"hang-up during the write in place", HardLink, Root, "OLD.cfg", Outcome::kKilled, "",
     kHangUpAtFlush},
};

// The save of each case runs in a child, as the case's user, with the
// program's signal handlers; the child reports what the user saw.
class SaveKeepsTheFileTest : public EditorTest {
 protected:
  void SetUp() override {
    StartHeadlessConsole(watching);
    StartUp();
    ASSERT_EQ(chmod(scratch.path().c_str(), 0755), 0);
  }
  std::string SaveInChild(const fs::path& work, bool asked, bool error) {
    fs::current_path(work);
    InstallSignalHandlers(TerminalSignalHooks{});
    editor.Modified = true;
    editor.ConfigFileName = "OLD.cfg";
    watching.Type(asked ? "\ry" : "\r");
    if (error) watching.Key('k');
    SaveConfig();
    return Report(watching.asked, watching.error, watching.KeysLeft(), editor.Modified,
                  editor.UpdatedCount);
  }
  static std::string Report(bool asked, std::string_view error, std::size_t keys_left,
                            bool modified, int recorded) {
    return "asked " + std::to_string(asked) + ", error \"" + std::string(error) + "\", keys left " +
           std::to_string(keys_left) + ", modified " + std::to_string(modified) + ", recorded " +
           std::to_string(recorded);
  }
  void Check(const SaveCase& c, const Stage& stage, const FileFacts& before,
             const std::vector<std::string>& entries_before) {
    const fs::path target = stage.work / c.target;
    const bool error = *c.error != '\0';
    const ChildOutcome outcome = RunInChild(
        c.user(), [&] { return SaveInChild(stage.work, true, error); }, c.kill);
    ASSERT_TRUE(outcome.ran) << outcome.error;
    const FileFacts after = FactsOf(target);
    const bool written = c.outcome == Outcome::kRenamed || c.outcome == Outcome::kInPlace;
    if (c.outcome == Outcome::kKilled) {
      EXPECT_TRUE(outcome.signal_sent);
      EXPECT_EQ(outcome.exit_code, 128 + c.kill->signal);
    } else {
      EXPECT_EQ(outcome.exit_code, 0);
      EXPECT_EQ(outcome.report, Report(true, c.error, 0, !written, written ? 1 : 0));
    }
    EXPECT_EQ(after.exists, before.exists);
    EXPECT_EQ(after.bytes, written ? kBlankFile : before.bytes);
    EXPECT_EQ(after.uid, before.uid);
    EXPECT_EQ(after.gid, before.gid);
    EXPECT_EQ(after.mode, before.mode);
    EXPECT_EQ(after.attributes, before.attributes);
    EXPECT_EQ(after.inode != before.inode, c.outcome == Outcome::kRenamed);
    EXPECT_EQ(Entries(stage.work), entries_before) << "no temporary file is left";
  }

  WatchingDisplay watching;
  ScratchDirectory scratch;
};

TEST_F(SaveKeepsTheFileTest, EachKindOfFile) {
  const KernelSetting protect("fs/protected_symlinks", "1");
  for (const SaveCase& c : kSaveCases) {
    SCOPED_TRACE(c.name);
    Stage stage;
    stage.root = scratch.path() / c.name;
    stage.work = stage.root / "work";
    fs::create_directories(stage.work);
    ASSERT_EQ(chmod(stage.root.c_str(), 0755), 0);
    ASSERT_EQ(chmod(stage.work.c_str(), 0777), 0);
    c.arrange(stage);
    if (!stage.skip.empty() || (c.arrange == PlantedLink && !protect.held())) {
      std::cout << "[  SKIPPED ] " << c.name << ": "
                << (stage.skip.empty() ? protect.error() : stage.skip) << "\n";
      continue;
    }
    const FileFacts before = FactsOf(stage.work / c.target);
    Check(c, stage, before, Entries(stage.work));
    if (c.arrange == HardLink) {
      const fs::path other = stage.work / "other" / "SAME.cfg";
      EXPECT_EQ(ReadWholeFile(other), ReadWholeFile(stage.work / "OLD.cfg"))
          << "one file, two names";
    }
    if (c.arrange == SymbolicLink || c.arrange == DanglingLink || c.arrange == LinkToALongName) {
      EXPECT_TRUE(fs::is_symlink(stage.work / "OLD.cfg")) << "the link stays a link";
    }
    chmod(stage.work.c_str(), 0777);
  }
}

}  // namespace
