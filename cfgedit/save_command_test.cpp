// The save command: name entry, extension rules, the overwrite question, the
// keys it leaves in LastKey, the list of saved names and real write failures.
#include <fcntl.h>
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
    EXPECT_EQ(SaveSettingsAs(editor.ConfigFileName.view()), c.code);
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

// What another program does to the file between the editor's load and its
// save decides the question: the plain one when nothing happened, the one
// that says the file changed on disk when anything did.
TEST_F(SaveCommandTest, AFileChangedOnDiskSinceTheLoadIsAskedAboutAsSuch) {
  const fs::path file = scratch.path() / "TEST.cfg";
  struct Case {
    const char* name;
    void (*meanwhile)(const fs::path& file);
    const char* question;
  };
  constexpr const char* kPlain = "File is Present on Disk, CONTINUE [Y/N]? ";
  constexpr const char* kChanged = "File Changed on Disk, CONTINUE [Y/N]? ";
  const Case cases[] = {
      {"nothing", [](const fs::path&) {}, kPlain},
      {"written in place, one byte more",
       [](const fs::path& f) { WriteWholeFile(f, kOldFile + "x"); }, kChanged},
      // Same size, only the time tells: set apart by a nanosecond.
      {"written in place, same size",
       [](const fs::path& f) {
         struct stat info {};
         stat(f.c_str(), &info);
         WriteWholeFile(f, "DOODLIX\r\n1.0\r\nA\r\nnew\r\n");
         const timespec times[2] = {info.st_atim, {info.st_mtim.tv_sec, info.st_mtim.tv_nsec + 1}};
         utimensat(AT_FDCWD, f.c_str(), times, 0);
       },
       kChanged},
      {"replaced by a rename",
       [](const fs::path& f) {
         WriteWholeFile(f.string() + ".new", kOldFile);
         fs::rename(f.string() + ".new", f);
       },
       kChanged},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteWholeFile(file, kOldFile);
    editor.AutoLoadPending = false;
    display.Type("y");
    display.Type("TEST\r");
    LoadConfig();
    ASSERT_EQ(ReadWholeFile(file), kOldFile);
    c.meanwhile(file);
    editor.Modified = true;
    display.Key(kKeyEnter);
    EXPECT_THROW(SaveConfig(), ScriptExhausted);
    EXPECT_EQ(Row(14, 20, 20 + static_cast<int>(std::strlen(c.question)) - 1), c.question);
    while (popups.PopupLevel > 0) ClosePopup();
  }
}

// After the editor's own save the file is the one it knows: the next save
// asks the plain question, until another program writes the file again. The
// answer N changes nothing, whichever question asked it.
TEST_F(SaveCommandTest, TheEditorsOwnSaveIsNoChangeOnDisk) {
  const fs::path file = scratch.path() / "TEST.cfg";
  WriteWholeFile(file, kOldFile);
  editor.ConfigFileName = "TEST.cfg";
  editor.Modified = true;
  Save("\ry");
  ASSERT_EQ(ReadWholeFile(file), kBlankFile);
  editor.Modified = true;
  display.Key(kKeyEnter);
  EXPECT_THROW(SaveConfig(), ScriptExhausted);
  EXPECT_EQ(Row(14, 20, 60), "File is Present on Disk, CONTINUE [Y/N]? ");
  while (popups.PopupLevel > 0) ClosePopup();

  const std::string theirs = "DOODLIX\r\n1.0\r\nA\r\ntheirs\r\n";
  WriteWholeFile(file, theirs);
  editor.ConfigFileName = "TEST.cfg";
  editor.UpdatedCount = 0;
  Save("\rn");
  EXPECT_EQ(ScreenRowText(display.presented, 14, 20, 57), "File Changed on Disk, CONTINUE [Y/N]? ");
  EXPECT_EQ(ReadWholeFile(file), theirs);
  EXPECT_TRUE(editor.Modified);
  EXPECT_EQ(editor.LastKey, 'N');
  EXPECT_EQ(editor.UpdatedCount, 0);
}

// A name that is not the file the editor knows gets the plain question, even
// when that file changed; a file gone since gets none and is written anew.
TEST_F(SaveCommandTest, OnlyTheKnownFileIsComparedWithWhatItWas) {
  WriteWholeFile(scratch.path() / "TEST.cfg", kOldFile);
  WriteWholeFile(scratch.path() / "OTHER.cfg", kOldFile);
  editor.AutoLoadPending = false;
  display.Type("yTEST\r");
  LoadConfig();
  WriteWholeFile(scratch.path() / "TEST.cfg", kOldFile + "changed");
  editor.ConfigFileName.Clear();
  display.Type("OTHER\r");
  EXPECT_THROW(SaveConfig(), ScriptExhausted);
  EXPECT_EQ(Row(14, 20, 60), "File is Present on Disk, CONTINUE [Y/N]? ");
  while (popups.PopupLevel > 0) ClosePopup();

  fs::remove(scratch.path() / "TEST.cfg");
  editor.ConfigFileName = "TEST.cfg";
  Save("\r");
  // The settings loaded from the short file: empty lines, and sound "0".
  std::string empty_lines;
  for (int i = 0; i < 12; ++i) empty_lines += "\r\n";
  EXPECT_EQ(ReadWholeFile(scratch.path() / "TEST.cfg"), kOldFile + empty_lines + "0\r\n");
}

}  // namespace
