// The safe replacement of a file on a scratch directory: the contents wait
// until the commit, the old file stays whole on every failure, links and
// permissions are kept, and a signal's undo removes or puts back.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "child_process.h"
#include "dos.h"
#include "dos_test_support.h"
#include "kernel_setting.h"

namespace {

class ReplacementTest : public DosTest {
 protected:
  // The cache directory, where a write in place may keep the old bytes, is
  // the test's own, and every user's.
  void SetUp() override {
    DosTest::SetUp();
    chmod(scratch.path().c_str(), 0755);
    chmod(home.path().c_str(), 0777);
  }
  std::filesystem::path Cache() const { return home.path() / "cfgedit"; }
  void Replace(std::string_view name, std::string_view contents) {
    OpenReplacement(replacement, name);
    ASSERT_EQ(LastIoResult(), 0) << name;
    WriteToFile(replacement, contents);
    CommitReplacement(replacement);
  }
  // The names in a directory, hidden ones included.
  static std::vector<std::string> Entries(const std::string& directory) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }
  static mode_t Permissions(const std::string& path) {
    struct stat info {};
    stat(path.c_str(), &info);
    return info.st_mode & 07777;
  }
  FileReplacement replacement;
  TemporaryDirectory home;
  EnvironmentSetting cache_home{"XDG_CACHE_HOME", home.path().string()};
};

TEST_F(ReplacementTest, ANewFileGetsTheContentsAndTheUsualPermissions) {
  mode_t mask = umask(022);
  Replace("NEW.CFG", "DOODLIX\r\n");
  umask(mask);
  EXPECT_EQ(LastIoResult(), 0);
  EXPECT_EQ(ReadWholeFile("NEW.CFG"), "DOODLIX\r\n");
  EXPECT_EQ(Permissions("NEW.CFG"), 0644u);
  EXPECT_EQ(Entries("."), std::vector<std::string>{"NEW.CFG"});
  EXPECT_EQ(replacement.target, FileReplacement::Target::kNone);
}

TEST_F(ReplacementTest, AnExistingFileKeepsItsNameCaseAndPermissions) {
  WriteWholeFile("test.cfg", "old\r\n");
  chmod("test.cfg", 0640);
  Replace("TEST.CFG", "new\r\n");
  EXPECT_EQ(LastIoResult(), 0);
  EXPECT_EQ(ReadWholeFile("test.cfg"), "new\r\n");
  EXPECT_EQ(Permissions("test.cfg"), 0640u);
  EXPECT_EQ(Entries("."), std::vector<std::string>{"test.cfg"});
}

TEST_F(ReplacementTest, TheNewContentsWaitUntilTheCommit) {
  std::filesystem::create_directory("Sub");
  WriteWholeFile("Sub/a.cfg", "old");
  OpenReplacement(replacement, "sub\\A.cfg");
  ASSERT_EQ(LastIoResult(), 0);
  WriteToFile(replacement, std::string(100 * 1024, 'n'));
  EXPECT_EQ(ReadWholeFile("Sub/a.cfg"), "old") << "the target is untouched until the commit";
  EXPECT_EQ(Entries("Sub"), std::vector<std::string>{"a.cfg"});
  CommitReplacement(replacement);
  EXPECT_EQ(LastIoResult(), 0);
  EXPECT_EQ(ReadWholeFile("Sub/a.cfg"), std::string(100 * 1024, 'n'));
  EXPECT_EQ(Entries("Sub"), std::vector<std::string>{"a.cfg"});
}

TEST_F(ReplacementTest, ASymbolicLinkStaysALinkAndItsTargetIsReplaced) {
  std::filesystem::create_directory("real");
  WriteWholeFile("real/target.cfg", "old");
  std::filesystem::create_symlink("real/target.cfg", "link.cfg");
  Replace("LINK.CFG", "new");
  EXPECT_EQ(LastIoResult(), 0);
  EXPECT_TRUE(std::filesystem::is_symlink("link.cfg"));
  EXPECT_EQ(ReadWholeFile("real/target.cfg"), "new");
  EXPECT_EQ(Entries("real"), std::vector<std::string>{"target.cfg"});
}

// Following a dangling link would create a file wherever it points.
TEST_F(ReplacementTest, ADanglingLinkIsNotFollowed) {
  std::filesystem::create_directory("real");
  std::filesystem::create_symlink("real/later.cfg", "link.cfg");
  OpenReplacement(replacement, "link.cfg");
  EXPECT_EQ(LastIoResult(), 5);
  EXPECT_EQ(replacement.target, FileReplacement::Target::kNone);
  EXPECT_TRUE(std::filesystem::is_symlink("link.cfg"));
  EXPECT_TRUE(Entries("real").empty());
}

// A link planted at a new file's name while it is written is not replaced.
TEST_F(ReplacementTest, ANameTakenMeanwhileIsNotReplaced) {
  OpenReplacement(replacement, "new.cfg");
  ASSERT_EQ(LastIoResult(), 0);
  WriteToFile(replacement, "new");
  std::filesystem::create_symlink("elsewhere.cfg", "new.cfg");
  CommitReplacement(replacement);
  EXPECT_EQ(LastIoResult(), 5);
  EXPECT_TRUE(std::filesystem::is_symlink("new.cfg"));
  EXPECT_EQ(Entries("."), std::vector<std::string>{"new.cfg"});
}

// Another user swaps a directory of the path, their own in a shared sticky
// directory, for a link to a directory of the user's while a new file is
// written: the file is not made where the link leads, whatever the kernel's
// own protection says.
TEST_F(ReplacementTest, ANewFileIsNotMadeThroughADirectorySwappedForAPlantedLink) {
  if (!CanActAsOtherUsers()) GTEST_SKIP() << kNeedsRoot;
  const KernelSetting unprotected("fs/protected_symlinks", "0");
  namespace fs = std::filesystem;
  fs::create_directory("shared");
  chmod("shared", 01777);
  fs::create_directory("mine");
  fs::create_directory("shared/theirs");
  ASSERT_EQ(lchown("shared/theirs", kNobody, kNoGroup), 0);
  OpenReplacement(replacement, "shared\\theirs\\new.cfg");
  ASSERT_EQ(LastIoResult(), 0);
  WriteToFile(replacement, "new");
  fs::rename("shared/theirs", "shared/moved");
  fs::create_symlink(fs::absolute("mine"), "shared/theirs");
  ASSERT_EQ(lchown("shared/theirs", kNobody, kNoGroup), 0);
  CommitReplacement(replacement);
  EXPECT_EQ(LastIoResult(), 5);
  EXPECT_TRUE(Entries("mine").empty());
  EXPECT_TRUE(Entries("shared/moved").empty());
}

// Only a name under which the host has nothing counts as absent, for an
// ordinary user as for root.
TEST_F(ReplacementTest, TheExistenceTestCountsWhatTheUserCannotRead) {
  if (!CanActAsOtherUsers()) GTEST_SKIP() << kNeedsRoot;
  chmod(".", 0755);
  WriteWholeFile("plain.cfg", "old");
  WriteWholeFile("writeonly.cfg", "old");
  chmod("writeonly.cfg", 0200);
  std::filesystem::create_symlink("nowhere/x.cfg", "dangling.cfg");
  std::filesystem::create_directory("dir.cfg");
  std::filesystem::create_directory("closed");
  WriteWholeFile("closed/inside.cfg", "old");
  chmod("closed", 0700);
  struct Case {
    const char* name;
    bool present;
  };
  const Case cases[] = {{"plain.cfg", true},          {"WRITEONLY.CFG", true},
                        {"dangling.cfg", true},       {"closed/inside.cfg", true},
                        {"dir.cfg", false},           {"missing.cfg", false},
                        {"nodir/missing.cfg", false}, {"plain.cfg/x", false}};
  for (const ChildUser& user : {ChildUser{}, Nobody()}) {
    const ChildOutcome outcome = RunInChild(user, [&] {
      std::string present;
      for (const Case& c : cases) present += NameIsPresent(c.name) ? '1' : '0';
      return present;
    });
    ASSERT_TRUE(outcome.ran) << outcome.error;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
      EXPECT_EQ(outcome.report.at(i) == '1', cases[i].present)
          << cases[i].name << (user.uid ? " as nobody" : " as root");
    }
  }
}

// A file removed between the open and the commit has no name left to get
// the contents: the name gets a new file.
TEST_F(ReplacementTest, AFileRemovedMeanwhileIsMadeAnew) {
  WriteWholeFile("a.cfg", "old");
  OpenReplacement(replacement, "a.cfg");
  ASSERT_EQ(LastIoResult(), 0);
  WriteToFile(replacement, "new");
  std::filesystem::remove("a.cfg");
  CommitReplacement(replacement);
  EXPECT_EQ(LastIoResult(), 0);
  EXPECT_EQ(ReadWholeFile("a.cfg"), "new");
  EXPECT_EQ(Entries("."), std::vector<std::string>{"a.cfg"});
}

// The temporary file's name is short enough beside a target whose own name
// is as long as names go.
TEST_F(ReplacementTest, ALongTargetNameIsReplaced) {
  const std::string long_name = std::string(251, 'x') + ".cfg";
  WriteWholeFile(long_name, "old");
  std::filesystem::create_symlink(long_name, "link.cfg");
  Replace("link.cfg", "new");
  EXPECT_EQ(LastIoResult(), 0);
  EXPECT_EQ(ReadWholeFile(long_name), "new");
  EXPECT_EQ(Entries("."), (std::vector<std::string>{"link.cfg", long_name}));
}

// A stale temporary file (left by a kill that no handler sees) is neither
// overwritten nor removed, whatever its name.
TEST_F(ReplacementTest, AStaleTemporaryFileIsLeftAlone) {
  WriteWholeFile("a.cfg", "old");
  WriteWholeFile(".a.cfg.stale0", "stale");
  Replace("a.cfg", "new");
  EXPECT_EQ(LastIoResult(), 0);
  EXPECT_EQ(ReadWholeFile(".a.cfg.stale0"), "stale");
  EXPECT_EQ(Entries("."), (std::vector<std::string>{".a.cfg.stale0", "a.cfg"}));
}

// A program stop unwinding through the writing leaves no open file and
// nothing on the disk.
TEST_F(ReplacementTest, TheGuardAbandonsOnUnwinding) {
  int fd = -1;
  try {
    const ReplacementGuard guard(replacement);
    WriteWholeFile("a.cfg", "old");
    OpenReplacement(replacement, "a.cfg");
    WriteToFile(replacement, "new");
    fd = replacement.fd;
    throw std::runtime_error("stop");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(replacement.target, FileReplacement::Target::kNone);
  EXPECT_EQ(fcntl(fd, F_GETFD), -1) << "the descriptor is closed";
  EXPECT_EQ(ReadWholeFile("a.cfg"), "old");
  EXPECT_EQ(Entries("."), std::vector<std::string>{"a.cfg"});
}

void ArmForRemoval(ReplacementUndo::Removal& removal, const char* name) {
  removal.directory_fd = AT_FDCWD;
  std::strcpy(removal.name, name);
  removal.armed = 1;
}

// A write in place under way: the file, and its old bytes' copy to put back.
void ArmInPlaceUndo(int file_fd, int copy_fd, const char* copy_name) {
  ArmForRemoval(replacement_undo.old_bytes, copy_name);
  replacement_undo.file_fd = file_fd;
  replacement_undo.copy_fd = copy_fd;
  replacement_undo.in_place = 1;
}

// What a signal handler finds in the record is undone: the temporary file
// goes, the old bytes of a file written in place come back from their copy,
// which goes only then.
TEST_F(ReplacementTest, TheSignalUndoRemovesOrPutsBack) {
  WriteWholeFile(".a.cfg.tmp001", "new");
  ArmForRemoval(replacement_undo.new_contents, ".a.cfg.tmp001");
  AbandonReplacementOnSignal();
  EXPECT_TRUE(Entries(".").empty());

  WriteWholeFile("b.cfg", "half-written new bytes");
  WriteWholeFile("b.cfg.old-abcdef", "old");
  const int fd = open("b.cfg", O_RDWR);
  const int copy_fd = open("b.cfg.old-abcdef", O_RDONLY);
  ArmInPlaceUndo(fd, copy_fd, "b.cfg.old-abcdef");
  AbandonReplacementOnSignal();
  EXPECT_EQ(ReadWholeFile("b.cfg"), "old");
  EXPECT_EQ(Entries("."), std::vector<std::string>{"b.cfg"});
  EXPECT_EQ(replacement_undo.in_place, 0);
  WriteWholeFile("b.cfg", "later bytes");
  AbandonReplacementOnSignal();
  EXPECT_EQ(ReadWholeFile("b.cfg"), "later bytes") << "undone once only";
  close(fd);
  close(copy_fd);
}

// A file whose old bytes cannot come back keeps the copy beside it.
TEST_F(ReplacementTest, TheSignalUndoKeepsACopyItCouldNotPutBack) {
  WriteWholeFile("b.cfg", "mixed");
  WriteWholeFile("b.cfg.old-abcdef", "old");
  const int read_only = open("b.cfg", O_RDONLY);
  const int copy_fd = open("b.cfg.old-abcdef", O_RDONLY);
  ArmInPlaceUndo(read_only, copy_fd, "b.cfg.old-abcdef");
  AbandonReplacementOnSignal();
  EXPECT_EQ(ReadWholeFile("b.cfg.old-abcdef"), "old");
  EXPECT_EQ(replacement_undo.old_bytes.armed, 0);
  close(read_only);
  close(copy_fd);
}

TEST_F(ReplacementTest, AbandoningLeavesTheOldFile) {
  WriteWholeFile("a.cfg", "old");
  OpenReplacement(replacement, "a.cfg");
  WriteToFile(replacement, "new");
  AbandonReplacement(replacement);
  EXPECT_EQ(LastIoResult(), 0);
  EXPECT_EQ(ReadWholeFile("a.cfg"), "old");
  EXPECT_EQ(Entries("."), std::vector<std::string>{"a.cfg"});
}

TEST_F(ReplacementTest, FailuresToStartLeaveTheirCodes) {
  std::filesystem::create_directory("Dir");
  struct Case {
    const char* name;
    int code;
  };
  const Case cases[] = {{"nodir\\x.cfg", 3}, {"Dir", 5}, {"B:x.cfg", 15}};
  for (const Case& c : cases) {
    OpenReplacement(replacement, c.name);
    EXPECT_EQ(LastIoResult(), c.code) << c.name;
    EXPECT_EQ(replacement.target, FileReplacement::Target::kNone) << c.name;
    AbandonReplacement(replacement);
    EXPECT_EQ(LastIoResult(), 0) << c.name << ": the failed open's code is the only one";
  }
  EXPECT_EQ(Entries("."), std::vector<std::string>{"Dir"});
}

TEST_F(ReplacementTest, AFullDiskLeavesTheOldFileAndNoTemporaryFile) {
  SmallTmpfs disk(scratch.path() / "disk");
  if (!disk.mounted()) GTEST_SKIP() << "cannot mount a small tmpfs: " << disk.error();
  const std::string old_bytes = "DOODLIX\r\n1.0\r\nC\r\n";
  WriteWholeFile("disk/test.cfg", old_bytes);
  disk.Fill();
  OpenReplacement(replacement, "disk\\TEST.CFG");
  ASSERT_EQ(LastIoResult(), 0);
  for (int i = 0; i < 1000; ++i) WriteToFile(replacement, "a line that does not fit anywhere");
  CommitReplacement(replacement);
  EXPECT_EQ(LastIoResult(), 101);
  EXPECT_EQ(replacement.target, FileReplacement::Target::kNone) << "a failed commit closes too";
  EXPECT_EQ(ReadWholeFile("disk/test.cfg"), old_bytes);
  EXPECT_EQ(Entries("disk"), (std::vector<std::string>{"filler", "test.cfg"}));
}

TEST_F(ReplacementTest, AReadOnlyDiskDeniesTheReplacement) {
  SmallTmpfs disk(scratch.path() / "disk");
  if (!disk.mounted()) GTEST_SKIP() << "cannot mount a small tmpfs: " << disk.error();
  WriteWholeFile("disk/test.cfg", "old");
  if (!disk.MakeReadOnly()) GTEST_SKIP() << "cannot make the tmpfs read-only";
  OpenReplacement(replacement, "disk\\test.cfg");
  EXPECT_EQ(LastIoResult(), 5);
  EXPECT_EQ(ReadWholeFile("disk/test.cfg"), "old");
}

TEST_F(ReplacementTest, AFileTheUserMayNotWriteIsNotReplaced) {
  // Root may write anything, so the attempt runs as an ordinary user.
  constexpr uid_t kNobody = 65534;
  chmod(".", 0777);
  WriteWholeFile("locked.cfg", "old");
  chmod("locked.cfg", 0444);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (geteuid() == 0 && (setgid(kNobody) != 0 || setuid(kNobody) != 0)) _exit(99);
    OpenReplacement(replacement, "LOCKED.CFG");
    _exit(LastIoResult());
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 99) GTEST_SKIP() << "cannot run as an ordinary user";
  EXPECT_EQ(WEXITSTATUS(status), 5);
  EXPECT_EQ(ReadWholeFile("locked.cfg"), "old");
  EXPECT_EQ(Entries("."), std::vector<std::string>{"locked.cfg"});
}

TEST_F(ReplacementTest, ADeviceIsWrittenInPlace) {
  OpenReplacement(replacement, "NUL");
  WriteToFile(replacement, "x");
  CommitReplacement(replacement);
  EXPECT_EQ(LastIoResult(), 0);
  OpenReplacement(replacement, "/dev/null");
  WriteToFile(replacement, "x");
  CommitReplacement(replacement);
  EXPECT_EQ(LastIoResult(), 0);
  EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
}

// Opening the record again drops what it held: the half-written contents
// never reach the first file.
TEST_F(ReplacementTest, OpeningAgainAbandonsTheReplacementUnderWay) {
  WriteWholeFile("a.cfg", "old");
  OpenReplacement(replacement, "a.cfg");
  WriteToFile(replacement, "half of a");
  const int first_fd = replacement.fd;
  OpenReplacement(replacement, "b.cfg");
  EXPECT_EQ(LastIoResult(), 0);
  EXPECT_EQ(fcntl(first_fd, F_GETFD), -1) << "the first file's descriptor is closed";
  WriteToFile(replacement, "b");
  CommitReplacement(replacement);
  EXPECT_EQ(LastIoResult(), 0);
  EXPECT_EQ(ReadWholeFile("a.cfg"), "old");
  EXPECT_EQ(ReadWholeFile("b.cfg"), "b");
  EXPECT_EQ(Entries("."), (std::vector<std::string>{"a.cfg", "b.cfg"}));
}

TEST_F(ReplacementTest, AReplacementNotOpenTakesNoWritesAndNoCommit) {
  WriteToFile(replacement, "lost");
  EXPECT_EQ(LastIoResult(), 103);
  EndFileLine(replacement);
  EXPECT_EQ(LastIoResult(), 103);
  CommitReplacement(replacement);
  EXPECT_EQ(LastIoResult(), 103);
  Replace("a.cfg", "once");
  EXPECT_EQ(LastIoResult(), 0);
  CommitReplacement(replacement);
  EXPECT_EQ(LastIoResult(), 103) << "a commit closes the record";
  EXPECT_EQ(ReadWholeFile("a.cfg"), "once");
}

// The statements lay out their items as a text file's do.
TEST_F(ReplacementTest, TheContentsAreTheStatementsByteForByte) {
  OpenReplacement(replacement, "a.cfg");
  WriteToFile(replacement, "DOODLIX");
  EndFileLine(replacement);
  WriteToFile(replacement, 'C', 3);
  WriteToFile(replacement, 2400L, 6);
  WriteToFile(replacement, "ATZ", 2);
  EndFileLine(replacement);
  CommitReplacement(replacement);
  EXPECT_EQ(LastIoResult(), 0);
  EXPECT_EQ(ReadWholeFile("a.cfg"), "DOODLIX\r\n  C  2400ATZ\r\n");
}

// A DOS device is not replaced: it gets the contents at the commit.
TEST_F(ReplacementTest, ThePrinterGetsTheContentsAtTheCommit) {
  const PrinterCommandSetting printer("cat > printout.txt");
  OpenReplacement(replacement, "LPT1");
  ASSERT_EQ(LastIoResult(), 0);
  WriteToFile(replacement, "page");
  EndFileLine(replacement);
  EXPECT_FALSE(std::filesystem::exists("printout.txt")) << "nothing is started before the commit";
  CommitReplacement(replacement);
  EXPECT_EQ(LastIoResult(), 0);
  EXPECT_EQ(ReadWholeFile("printout.txt"), "page\r\n");
}

// Where the old bytes wait while a file is written in place, looked at the
// moment the new bytes start: beside the file when its directory takes them,
// in the cache directory when not, nowhere for a file the user may not read.
TEST_F(ReplacementTest, TheOldBytesAreCopiedBeforeAWriteInPlace) {
  if (!CanActAsOtherUsers()) GTEST_SKIP() << kNeedsRoot;
  struct Case {
    const char* name;
    mode_t directory_mode;
    mode_t file_mode;
    const char* copy_in;  // "beside", "cache" or "" for no copy
  };
  const Case cases[] = {
      {"a writable directory", 0777, 0666, "beside"},
      {"an unwritable directory", 0555, 0666, "cache"},
      {"a file the user may not read", 0555, 0222, ""},
  };
  const std::filesystem::path work = scratch.path() / "work";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(work);
    std::filesystem::remove_all(Cache());
    std::filesystem::create_directory(work);
    WriteWholeFile(work / "a.cfg", "old bytes");
    std::filesystem::create_hard_link(work / "a.cfg", work / "b.cfg");
    chmod((work / "a.cfg").c_str(), c.file_mode);
    chmod(work.c_str(), c.directory_mode);
    std::string seen;
    const auto look = [&] {
      for (const auto& [where, directory] :
           {std::pair{"beside", work}, std::pair{"cache", Cache()}}) {
        if (!std::filesystem::is_directory(directory)) continue;
        for (const std::string& name : Entries(directory)) {
          if (name.find(".old-") == std::string::npos) continue;
          seen += std::string(where) + ":" + ReadWholeFile(directory / name) + ";";
          const std::string stem =
              std::string(where) == "beside" ? "a.cfg" : std::string("%") + "work%a.cfg";
          EXPECT_NE(name.find(stem + ".old-"), std::string::npos) << name;
        }
      }
    };
    const ChildOutcome outcome = RunInChild(Nobody(),
                                            [] {
                                              FileReplacement in_place;
                                              OpenReplacement(in_place, "work/a.cfg");
                                              WriteToFile(in_place, "new bytes");
                                              CommitReplacement(in_place);
                                              return std::to_string(LastIoResult());
                                            },
                                            {AtCall(SYS_write, "work/a.cfg").Doing(look)});
    ASSERT_TRUE(outcome.ran) << outcome.error;
    EXPECT_EQ(outcome.report, "0");
    EXPECT_EQ(seen, *c.copy_in == '\0' ? "" : std::string(c.copy_in) + ":old bytes;");
    chmod(work.c_str(), 0777);
    EXPECT_EQ(ReadWholeFile(work / "b.cfg"), "new bytes");
    EXPECT_EQ(Entries(work), (std::vector<std::string>{"a.cfg", "b.cfg"})) << "the copy went";
    if (std::filesystem::is_directory(Cache())) {
      EXPECT_TRUE(Entries(Cache()).empty());
    }
  }
}

// With no place for a complete copy, the file is not written in place at
// all: a kill could otherwise leave it mixed with nothing to mend it from.
TEST_F(ReplacementTest, NoPlaceForTheCopyRefusesTheWriteInPlace) {
  if (!CanActAsOtherUsers()) GTEST_SKIP() << kNeedsRoot;
  const std::filesystem::path work = scratch.path() / "work";
  std::filesystem::create_directory(work);
  WriteWholeFile(work / "a.cfg", "old bytes");
  chmod((work / "a.cfg").c_str(), 0666);
  chmod(work.c_str(), 0555);
  chmod(home.path().c_str(), 0755);
  const ChildOutcome outcome = RunInChild(Nobody(), [] {
    FileReplacement in_place;
    OpenReplacement(in_place, "work/a.cfg");
    WriteToFile(in_place, "new bytes");
    CommitReplacement(in_place);
    return std::to_string(LastIoResult());
  });
  ASSERT_TRUE(outcome.ran) << outcome.error;
  EXPECT_EQ(outcome.report, "101");
  EXPECT_EQ(ReadWholeFile(work / "a.cfg"), "old bytes");
  chmod(work.c_str(), 0777);
}

void SetAge(const std::filesystem::path& path, int minutes) {
  const timeval now{time(nullptr) - minutes * 60, 0};
  const timeval times[2] = {now, now};
  lutimes(path.c_str(), times);
}

// What a kill left of a save's own temporary files goes at the next save,
// once it is ten minutes old; nothing else does.
TEST_F(ReplacementTest, StaleTemporaryFilesOfTheSaveGo) {
  if (!CanActAsOtherUsers()) GTEST_SKIP() << kNeedsRoot;
  struct Entry {
    const char* name;
    const char* kind;  // "file", "link", "directory"
    int minutes_old;
    uid_t owner;
    bool removed;
  };
  const Entry entries[] = {
      {".a.cfg.Ab3dE9", "file", 11, 0, true},        {".a.cfg.young1", "file", 9, 0, false},
      {".a.cfg.Link01", "link", 60, 0, false},       {".a.cfg.Dir001", "directory", 60, 0, false},
      {".a.cfg.Other1", "file", 60, kNobody, false}, {".a.cfg.seven77", "file", 60, 0, false},
      {".b.cfg.Ab3dE9", "file", 60, 0, false},       {"a.cfg.old-Ab3dE9", "file", 60, 0, false},
  };
  for (bool existing : {true, false}) {
    SCOPED_TRACE(existing ? "a file replaced" : "a new file");
    for (const auto& entry : std::filesystem::directory_iterator(scratch.path())) {
      std::filesystem::remove_all(entry.path());
    }
    if (existing) WriteWholeFile("a.cfg", "old");
    for (const Entry& e : entries) {
      if (std::string(e.kind) == "file") WriteWholeFile(e.name, "left by a kill");
      if (std::string(e.kind) == "link") std::filesystem::create_symlink("a.cfg", e.name);
      if (std::string(e.kind) == "directory") std::filesystem::create_directory(e.name);
      ASSERT_EQ(lchown(e.name, e.owner, e.owner), 0) << e.name;
      SetAge(e.name, e.minutes_old);
    }
    Replace("a.cfg", "new");
    EXPECT_EQ(LastIoResult(), 0);
    EXPECT_EQ(ReadWholeFile("a.cfg"), "new");
    for (const Entry& e : entries) {
      EXPECT_EQ(!std::filesystem::exists(std::filesystem::symlink_status(e.name)), e.removed)
          << e.name;
    }
  }
}

// A named pipe that nobody reads is refused at once; one with a reader gets
// the contents as it stands.
TEST_F(ReplacementTest, ANamedPipeIsOpenedWithoutWaiting) {
  HangWatch watch;
  ASSERT_EQ(mkfifo("pipe.cfg", 0600), 0);
  OpenReplacement(replacement, "pipe.cfg");
  EXPECT_EQ(LastIoResult(), 5);
  EXPECT_EQ(replacement.target, FileReplacement::Target::kNone);
  const int reader = open("pipe.cfg", O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  OpenReplacement(replacement, "pipe.cfg");
  ASSERT_EQ(LastIoResult(), 0);
  EXPECT_EQ(replacement.target, FileReplacement::Target::kAsItStands);
  WriteToFile(replacement, "through the pipe");
  CommitReplacement(replacement);
  EXPECT_EQ(LastIoResult(), 0);
  EXPECT_EQ(ReadToEnd(reader), "through the pipe");
  close(reader);
}

// A streamed replacement: the text file writes into a staging file, the old
// file stays as it was until the commit, and the commit takes the rename or
// the write in place as CommitReplacement does for contents in memory.
class StreamedReplacementTest : public ReplacementTest {
 protected:
  // Opens the name for replacement, writes the bytes through the text file,
  // closes it and commits; the code of the first step that failed.
  int Stream(std::string_view name, std::string_view bytes,
             const std::function<void()>& before_commit = {}) {
    AssignFile(output, name);
    OpenForReplacement(output, replacement);
    if (const int code = LastIoResult(); code != 0) return code;
    WriteFileBlock(output, bytes);
    CloseFile(output);
    if (before_commit) before_commit();
    if (const int code = LastIoResult(); code != 0) {
      AbandonReplacement(replacement);
      return code;
    }
    if (replacement.target != FileReplacement::Target::kNone) CommitReplacement(replacement);
    return LastIoResult();
  }
  static ino_t Inode(const std::string& path) {
    struct stat info {};
    stat(path.c_str(), &info);
    return info.st_ino;
  }
  TextFile output;
};

TEST_F(StreamedReplacementTest, AnExistingFileIsRenamedOverOnlyAtTheCommit) {
  WriteWholeFile("out.prn", "old printout");
  const ino_t inode = Inode("out.prn");
  const std::string printout(300 * 1024, 'p');
  std::vector<std::string> meanwhile;
  EXPECT_EQ(Stream("OUT.PRN", printout,
                   [&] {
                     EXPECT_EQ(ReadWholeFile("out.prn"), "old printout");
                     meanwhile = Entries(".");
                   }),
            0);
  EXPECT_EQ(meanwhile.size(), 2u) << "the old file and its staging file";
  EXPECT_EQ(ReadWholeFile("out.prn"), printout);
  EXPECT_NE(Inode("out.prn"), inode);
  EXPECT_EQ(Entries("."), std::vector<std::string>{"out.prn"});
}

TEST_F(StreamedReplacementTest, AFileOfTwoNamesIsWrittenInPlaceFromAnUnnamedStagingFile) {
  WriteWholeFile("out.prn", "old printout");
  std::filesystem::create_hard_link("out.prn", "same.prn");
  const ino_t inode = Inode("out.prn");
  std::vector<std::string> meanwhile;
  EXPECT_EQ(Stream("out.prn", "new printout", [&] { meanwhile = Entries("."); }), 0);
  EXPECT_EQ(meanwhile, (std::vector<std::string>{"out.prn", "same.prn"}))
      << "no staging file stands beside it";
  EXPECT_EQ(ReadWholeFile("same.prn"), "new printout");
  EXPECT_EQ(Inode("out.prn"), inode);
  EXPECT_EQ(Entries("."), (std::vector<std::string>{"out.prn", "same.prn"}));
  EXPECT_TRUE(Entries(Cache()).empty());
}

// A new file is made as a plain open makes it and takes the bytes as they
// come, through a link of the user's own to nothing too; the replacement
// stays closed.
TEST_F(StreamedReplacementTest, ANewFileTakesTheBytesAsTheyCome) {
  AssignFile(output, "new.prn");
  OpenForReplacement(output, replacement);
  ASSERT_EQ(LastIoResult(), 0);
  EXPECT_EQ(replacement.target, FileReplacement::Target::kNone);
  WriteFileBlock(output, "printout");
  EXPECT_EQ(ReadWholeFile("new.prn"), "printout");
  CloseFile(output);
  std::filesystem::create_directory("real");
  std::filesystem::create_symlink("real/later.prn", "link.prn");
  EXPECT_EQ(Stream("link.prn", "through the link"), 0);
  EXPECT_EQ(ReadWholeFile("real/later.prn"), "through the link");
}

TEST_F(StreamedReplacementTest, AFailedWriteLeavesTheOldFileByteForByte) {
  SmallTmpfs disk(scratch.path() / "disk");
  if (!disk.mounted()) GTEST_SKIP() << "cannot mount a small tmpfs: " << disk.error();
  WriteWholeFile("disk/out.prn", "old printout");
  EXPECT_EQ(Stream("disk/out.prn", std::string(256 * 1024, 'x')), 101);
  EXPECT_EQ(ReadWholeFile("disk/out.prn"), "old printout");
  EXPECT_EQ(Entries("disk"), std::vector<std::string>{"out.prn"});
}

TEST_F(StreamedReplacementTest, DevicesAndPipesAreWrittenAsTheyStand) {
  EXPECT_EQ(Stream("/dev/null", "gone"), 0);
  EXPECT_EQ(replacement.target, FileReplacement::Target::kNone);
  EXPECT_EQ(Stream("NUL", "gone"), 0);
  EXPECT_EQ(Stream("/dev/full", "no room"), 101);
  EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
}

}  // namespace
