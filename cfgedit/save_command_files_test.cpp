// The save over every kind of file a user meets, on real file systems and as
// real users: which files are renamed and which written in place, what each
// keeps, what a failure of the host at each step shows, and what a signal or
// a kill in the middle of the save leaves on the disk.
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <set>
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
// Longer than the new file, so that a write in place cut short leaves the
// old file's tail behind the new bytes.
const std::string kLongOldFile = kOldFile + std::string(200, 'o') + "\r\n";

// What the save kept of a file: its bytes and everything a user or a program
// may rely on besides.
struct FileFacts {
  bool exists = false;
  std::string bytes;
  uid_t uid = 0;
  gid_t gid = 0;
  mode_t mode = 0;
  ino_t inode = 0;
  std::map<std::string, std::string> attributes;  // ACLs, security labels, capabilities
  int flags = 0;                                  // chattr's inode flags
};

int InodeFlags(const fs::path& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  int flags = 0;
  if (fd >= 0 && ioctl(fd, FS_IOC_GETFLAGS, &flags) != 0) flags = 0;
  if (fd >= 0) close(fd);
  return flags;
}

FileFacts FactsOf(const fs::path& path) {
  FileFacts facts;
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return facts;
  facts = {true,         ReadWholeFile(path), info.st_uid, info.st_gid,
           info.st_mode, info.st_ino,         {},          InodeFlags(path)};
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

// Every name in the directory, hidden ones included; none for a directory
// that is not there.
std::vector<std::string> Entries(const fs::path& directory) {
  std::vector<std::string> names;
  if (!fs::is_directory(directory)) return names;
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
// enter; the editor works in `work` and saves the name OLD, with its cache
// directory in `cache`.
struct Stage {
  fs::path root, work;
  std::unique_ptr<SmallTmpfs> disk;
  std::string skip;  // why the machine cannot stage the case
  fs::path Cache() const { return root / "cache"; }
};

enum class Outcome {
  kRenamed,           // a new file took the old one's place (its inode changes)
  kInPlace,           // the old file itself holds the new bytes
  kRenamedUnsynced,   // renamed, but its directory did not sync: a write error is shown
  kRefused,           // nothing was written: the old file and the edits stay
  kKilled,            // the signal ended the program during the save, the old file whole
  kWrittenThenEnded,  // the signal waited for the write in place, then ended the program
};

struct SaveCase {
  const char* name;
  void (*arrange)(Stage&);
  ChildUser (*user)();
  const char* target;  // the file that gets the bytes, under work
  Outcome outcome;
  const char* error;  // the message shown, "" for none
  std::vector<SystemCallTrap> traps = {};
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

// The same link where its owner owns the sticky directory too: the kernel's
// rule lets it through, and so does the save.
void LinkOfTheDirectorysOwner(Stage& stage) {
  PlantedLink(stage);
  OwnBy(stage.work, kNobody, kNoGroup, 01777);
}

// A link of the user's own in a shared sticky directory.
void OwnLinkInStickyDirectory(Stage& stage) {
  PlantedLink(stage);
  OwnBy(stage.work / "OLD.cfg", 0, 0, 0);
}

void HardLink(Stage& stage) {
  PlainFile(stage);
  fs::create_directory(stage.work / "other");
  fs::create_hard_link(stage.work / "OLD.cfg", stage.work / "other" / "SAME.cfg");
}

void HardLinkOfALongFile(Stage& stage) {
  HardLink(stage);
  WriteWholeFile(stage.work / "OLD.cfg", kLongOldFile);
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

// A file capability (cap_net_raw permitted), which every write removes.
void AddCapability(Stage& stage) {
  Run("setcap cap_net_raw+p '" + (stage.work / "OLD.cfg").string() + "'");
}

void FileWithCapability(Stage& stage) {
  PlainFile(stage);
  AddCapability(stage);
}

void HardLinkWithCapability(Stage& stage) {
  HardLink(stage);
  AddCapability(stage);
}

// Synchronous writes, no dump, no access times: flags a user may set.
void FileWithInodeFlags(Stage& stage) {
  PlainFile(stage);
  const int fd = open((stage.work / "OLD.cfg").c_str(), O_RDONLY | O_CLOEXEC);
  int flags = 0;
  if (ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
    flags |= FS_SYNC_FL | FS_NODUMP_FL | FS_NOATIME_FL;
    if (ioctl(fd, FS_IOC_SETFLAGS, &flags) != 0) stage.skip = "no inode flags here";
  } else {
    stage.skip = "no inode flags here";
  }
  close(fd);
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

// The user's own file in /tmp's kind of directory: the rename is the user's
// to make there.
void OwnFileInStickyDirectory(Stage& stage) {
  PlainFile(stage);
  OwnBy(stage.work / "OLD.cfg", kNobody, kNoGroup, 0644);
  OwnBy(stage.work, 0, 0, 01777);
}

// Another user's file there, which root may write but must not replace.
void AnotherUsersFileInStickyDirectory(Stage& stage) { OwnFileInStickyDirectory(stage); }

void RootsFileInStickyDirectory(Stage& stage) {
  PlainFile(stage);
  OwnBy(stage.work, 0, 0, 01777);
}

void WriteOnlyFile(Stage& stage) {
  PlainFile(stage);
  OwnBy(stage.work / "OLD.cfg", kNobody, kNoGroup, 0200);
}

// Written in place, and with no old bytes to copy; longer than the new file,
// so that a write cut short would leave its tail.
void WriteOnlyFileInUnwritableDirectory(Stage& stage) {
  WriteWholeFile(stage.work / "OLD.cfg", kLongOldFile);
  OwnBy(stage.work / "OLD.cfg", kNobody, kNoGroup, 0200);
  OwnBy(stage.work, 0, 0, 0555);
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

constexpr const char* kDenied = "File access denied.";
constexpr const char* kWriteError = "Disk write error.";
// The temporary file beside OLD.cfg, and OLD.cfg itself (not its copy).
constexpr const char* kTemporary = "/.OLD.cfg.";
constexpr const char* kTarget = "work/OLD.cfg";

const SaveCase kSaveCases[] = {
    {"plain file", PlainFile, Root, "OLD.cfg", Outcome::kRenamed, ""},
    {"symbolic link", SymbolicLink, Root, "real/OLD.cfg", Outcome::kRenamed, ""},
    {"link to a long name", LinkToALongName, Root, kLongName.c_str(), Outcome::kRenamed, ""},
    {"dangling link", DanglingLink, Root, "real/later.cfg", Outcome::kRefused, kDenied},
    {"planted link", PlantedLink, Root, "../victim", Outcome::kRefused, kDenied},
    {"link of the sticky directory's owner", LinkOfTheDirectorysOwner, Root, "../victim",
     Outcome::kRenamed, ""},
    {"own link in a sticky directory", OwnLinkInStickyDirectory, Root, "../victim",
     Outcome::kRenamed, ""},
    {"hard link", HardLink, Root, "OLD.cfg", Outcome::kInPlace, ""},
    {"ACL", FileWithAcl, Root, "OLD.cfg", Outcome::kRenamed, ""},
    {"extended attribute", FileWithAttribute, Root, "OLD.cfg", Outcome::kRenamed, ""},
    {"capability", FileWithCapability, Root, "OLD.cfg", Outcome::kRenamed, ""},
    {"capability in place", HardLinkWithCapability, Root, "OLD.cfg", Outcome::kInPlace, ""},
    {"inode flags", FileWithInodeFlags, Root, "OLD.cfg", Outcome::kRenamed, ""},
    {"other owner", OtherOwner, AsNobody, "OLD.cfg", Outcome::kInPlace, ""},
    {"shared group", SharedGroup, NobodyInSharedGroup, "OLD.cfg", Outcome::kRenamed, ""},
    {"shared group, another owner", SharedGroupOfAnotherOwner, NobodyInSharedGroup, "OLD.cfg",
     Outcome::kInPlace, ""},
    {"unwritable directory", UnwritableDirectory, AsNobody, "OLD.cfg", Outcome::kInPlace, ""},
    {"unlistable directory", UnlistableDirectory, AsNobody, "OLD.cfg", Outcome::kInPlace, ""},
    {"sticky directory", StickyDirectory, AsNobody, "OLD.cfg", Outcome::kInPlace, ""},
    {"own file in a sticky directory", OwnFileInStickyDirectory, AsNobody, "OLD.cfg",
     Outcome::kRenamed, ""},
    {"another user's file in a sticky directory, saved by root", AnotherUsersFileInStickyDirectory,
     Root, "OLD.cfg", Outcome::kInPlace, ""},
    {"root's own file in a sticky directory", RootsFileInStickyDirectory, Root, "OLD.cfg",
     Outcome::kRenamed, ""},
    {"write-only file", WriteOnlyFile, AsNobody, "OLD.cfg", Outcome::kRenamed, ""},
    {"write-only file in place", WriteOnlyFileInUnwritableDirectory, AsNobody, "OLD.cfg",
     Outcome::kInPlace, ""},
    {"full disk", FullDisk, Root, "OLD.cfg", Outcome::kRefused, kWriteError},
    {"full disk in place", FullDiskInPlace, Root, "OLD.cfg", Outcome::kRefused, kWriteError},
    {"read-only disk", ReadOnlyDisk, Root, "OLD.cfg", Outcome::kRefused, kDenied},
    // The host failing at one step of the rename.
    {"no inode for the temporary file",
     PlainFile,
     Root,
     "OLD.cfg",
     Outcome::kInPlace,
     "",
     {AtCall(SYS_openat, kTemporary).Failing(ENOSPC)}},
    {"the temporary file's open fails",
     PlainFile,
     Root,
     "OLD.cfg",
     Outcome::kRefused,
     kWriteError,
     {AtCall(SYS_openat, kTemporary).Failing(EIO)}},
    {"the temporary file's open is interrupted",
     PlainFile,
     Root,
     "OLD.cfg",
     Outcome::kRenamed,
     "",
     {AtCall(SYS_openat, kTemporary).Failing(EINTR)}},
    {"the new file's sync fails",
     PlainFile,
     Root,
     "OLD.cfg",
     Outcome::kRefused,
     kWriteError,
     {AtCall(SYS_fsync, kTemporary).Failing(EIO)}},
    {"the rename fails",
     PlainFile,
     Root,
     "OLD.cfg",
     Outcome::kRefused,
     kWriteError,
     {AtCall(SYS_renameat, kTemporary).Failing(EIO)}},
    {"the rename is interrupted",
     PlainFile,
     Root,
     "OLD.cfg",
     Outcome::kRenamed,
     "",
     {AtCall(SYS_renameat, kTemporary).Failing(EINTR)}},
    {"the directory's sync fails",
     PlainFile,
     Root,
     "OLD.cfg",
     Outcome::kRenamedUnsynced,
     kWriteError,
     {AtCall(SYS_renameat, kTemporary), AtCall(SYS_fsync).Failing(EIO)}},
    {"a directory that cannot be synced",
     PlainFile,
     Root,
     "OLD.cfg",
     Outcome::kRenamed,
     "",
     {AtCall(SYS_renameat, kTemporary), AtCall(SYS_fsync).Failing(EINVAL)}},
    // The host failing at one step of the write in place.
    {"no room for the new bytes",
     HardLink,
     Root,
     "OLD.cfg",
     Outcome::kRefused,
     kWriteError,
     {AtCall(SYS_fallocate, kTarget).Failing(ENOSPC)}},
    {"the write in place fails at its cut",
     HardLinkOfALongFile,
     Root,
     "OLD.cfg",
     Outcome::kRefused,
     kWriteError,
     {AtCall(SYS_ftruncate, kTarget).Failing(EIO)}},
    {"the write in place fails at its sync",
     HardLinkOfALongFile,
     Root,
     "OLD.cfg",
     Outcome::kRefused,
     kWriteError,
     {AtCall(SYS_fsync, kTarget).Failing(EIO)}},
    // Ending signals during the save.
    {"kill during the rename",
     PlainFile,
     Root,
     "OLD.cfg",
     Outcome::kKilled,
     "",
     {AtCall(SYS_fsync).Sending(SIGTERM)}},
    {"hang-up while the old bytes are copied",
     HardLink,
     Root,
     "OLD.cfg",
     Outcome::kKilled,
     "",
     {AtCall(SYS_fsync).Sending(SIGHUP)}},
    {"hang-up during the write in place",
     HardLinkOfALongFile,
     Root,
     "OLD.cfg",
     Outcome::kWrittenThenEnded,
     "",
     {AtCall(SYS_write, kTarget).Sending(SIGHUP)}},
    {"two signals during the write in place",
     HardLinkOfALongFile,
     Root,
     "OLD.cfg",
     Outcome::kWrittenThenEnded,
     "",
     {AtCall(SYS_write, kTarget).Sending(SIGTERM), AtCall(kAnySystemCall, {}, 2).Sending(SIGHUP)}},
    {"kill during the write in place of a write-only file",
     WriteOnlyFileInUnwritableDirectory,
     AsNobody,
     "OLD.cfg",
     Outcome::kWrittenThenEnded,
     "",
     {AtCall(SYS_write, kTarget).Sending(SIGTERM)}},
};

bool Writes(Outcome outcome) {
  return outcome == Outcome::kRenamed || outcome == Outcome::kInPlace ||
         outcome == Outcome::kRenamedUnsynced || outcome == Outcome::kWrittenThenEnded;
}

bool Ends(Outcome outcome) {
  return outcome == Outcome::kKilled || outcome == Outcome::kWrittenThenEnded;
}

// The exit statuses the case's signals give.
std::vector<int> EndingStatuses(const SaveCase& c) {
  std::vector<int> statuses;
  for (const SystemCallTrap& trap : c.traps) {
    if (trap.signal != 0) statuses.push_back(128 + trap.signal);
  }
  return statuses;
}

// The save of each case runs in a child, as the case's user, with the
// program's signal handlers; the child reports what the user saw.
class SaveKeepsTheFileTest : public EditorTest {
 protected:
  void SetUp() override {
    StartHeadlessConsole(watching);
    StartUp();
    ASSERT_EQ(chmod(scratch.path().c_str(), 0755), 0);
  }
  std::string SaveInChild(const Stage& stage, bool error) {
    fs::current_path(stage.work);
    setenv("XDG_CACHE_HOME", stage.Cache().c_str(), 1);
    InstallSignalHandlers(TerminalSignalHooks{});
    editor.Modified = true;
    editor.ConfigFileName = "OLD.cfg";
    watching.Type("\ry");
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
  Stage MakeStage(const SaveCase& c) {
    Stage stage;
    stage.root = scratch.path() / c.name;
    stage.work = stage.root / "work";
    fs::create_directories(stage.work);
    fs::create_directory(stage.Cache());
    EXPECT_EQ(chmod(stage.root.c_str(), 0755), 0);
    EXPECT_EQ(chmod(stage.work.c_str(), 0777), 0);
    EXPECT_EQ(chmod(stage.Cache().c_str(), 0777), 0);
    c.arrange(stage);
    return stage;
  }
  void Check(const SaveCase& c, const Stage& stage) {
    const fs::path target = stage.work / c.target;
    const FileFacts before = FactsOf(target);
    const std::vector<std::string> entries_before = Entries(stage.work);
    const bool error = *c.error != '\0';
    const ChildOutcome outcome = RunInChild(
        c.user(), [&] { return SaveInChild(stage, error); }, c.traps);
    ASSERT_TRUE(outcome.ran) << outcome.error;
    EXPECT_EQ(outcome.signal_sent, !c.traps.empty()) << "every trap's moment came";
    const FileFacts after = FactsOf(target);
    const bool written = Writes(c.outcome);
    if (Ends(c.outcome)) {
      const std::vector<int> statuses = EndingStatuses(c);
      EXPECT_NE(std::find(statuses.begin(), statuses.end(), outcome.exit_code), statuses.end())
          << outcome.exit_code;
    } else {
      EXPECT_EQ(outcome.exit_code, 0);
      const bool saved = written && c.outcome != Outcome::kRenamedUnsynced;
      EXPECT_EQ(outcome.report, Report(true, c.error, 0, !saved, saved ? 1 : 0));
    }
    EXPECT_EQ(after.exists, before.exists);
    EXPECT_EQ(after.bytes, written ? kBlankFile : before.bytes);
    EXPECT_EQ(after.uid, before.uid);
    EXPECT_EQ(after.gid, before.gid);
    EXPECT_EQ(after.mode, before.mode);
    EXPECT_EQ(after.attributes, before.attributes);
    EXPECT_EQ(after.flags, before.flags);
    EXPECT_EQ(after.inode != before.inode,
              c.outcome == Outcome::kRenamed || c.outcome == Outcome::kRenamedUnsynced);
    EXPECT_EQ(Entries(stage.work), entries_before) << "no temporary file and no copy is left";
    EXPECT_EQ(Entries(stage.Cache() / "cfgedit"), std::vector<std::string>{})
        << "no copy is left in the cache";
  }

  WatchingDisplay watching;
  ScratchDirectory scratch;
};

// Without the kernel's protection of sticky directories (its default, and
// what many containers run with) the save keeps its own rule.
TEST_F(SaveKeepsTheFileTest, EachKindOfFile) {
  if (!CanActAsOtherUsers()) GTEST_SKIP() << kNeedsRoot;
  const KernelSetting unprotected("fs/protected_symlinks", "0");
  for (const SaveCase& c : kSaveCases) {
    SCOPED_TRACE(c.name);
    Stage stage = MakeStage(c);
    if (!stage.skip.empty()) {
      std::cout << "case not arranged here, passed over: " << c.name << ": " << stage.skip << "\n";
      continue;
    }
    Check(c, stage);
    if (c.arrange == HardLink || c.arrange == HardLinkWithCapability) {
      const fs::path other = stage.work / "other" / "SAME.cfg";
      EXPECT_EQ(ReadWholeFile(other), ReadWholeFile(stage.work / "OLD.cfg"))
          << "one file, two names";
    }
    if (c.arrange == SymbolicLink || c.arrange == DanglingLink || c.arrange == LinkToALongName ||
        c.arrange == PlantedLink) {
      EXPECT_TRUE(fs::is_symlink(stage.work / "OLD.cfg")) << "the link stays a link";
    }
    chmod(stage.work.c_str(), 0777);
  }
}

// The same links refused and followed with the kernel's protection on.
TEST_F(SaveKeepsTheFileTest, LinksInStickyDirectoriesWithTheKernelsProtection) {
  const KernelSetting protect("fs/protected_symlinks", "1");
  if (!protect.held()) GTEST_SKIP() << protect.error();
  for (const SaveCase& c : kSaveCases) {
    if (c.arrange != PlantedLink && c.arrange != LinkOfTheDirectorysOwner &&
        c.arrange != OwnLinkInStickyDirectory) {
      continue;
    }
    SCOPED_TRACE(c.name);
    Stage stage = MakeStage(c);
    Check(c, stage);
  }
}

// What a kill at one system call of a save left, in words: the old file,
// the new one, or the mixed one beside a complete copy of the old bytes; a
// copy under its own name is always whole.
std::string WhatAKillLeft(const fs::path& work, const std::string& old_bytes) {
  const std::string bytes = ReadWholeFile(work / "OLD.cfg");
  bool copy_beside = false;
  for (const std::string& name : Entries(work)) {
    if (!name.starts_with("OLD.cfg.old-")) continue;
    if (ReadWholeFile(work / name) != old_bytes) return "a copy that is not whole: " + name;
    copy_beside = true;
  }
  if (bytes == old_bytes) return "old";
  if (bytes == kBlankFile) return "new";
  return copy_beside ? "mixed, with its copy" : "mixed, without a copy";
}

// The names a save may leave behind: its own temporary files, which the next
// save removes once they are old, and a copy of the old bytes.
bool MayStayAfterAKill(const std::string& name, bool ending_handled) {
  if (name == "OLD.cfg" || name == "other") return true;
  return !ending_handled && (name.starts_with(".OLD.cfg.") || name.starts_with("OLD.cfg.old-"));
}

// A kill at every system call from the open of the file to the end of the
// run, renamed and written in place: SIGKILL, which no handler sees, and
// SIGTERM, which the handler turns into "finish or undo, then end".
TEST_F(SaveKeepsTheFileTest, AKillAtEverySystemCallLeavesNoDamage) {
  struct Kind {
    const char* name;
    void (*arrange)(Stage&);
  };
  const Kind kinds[] = {{"renamed", PlainFile}, {"in place", HardLinkOfALongFile}};
  for (const Kind& kind : kinds) {
    for (int signal_number : {SIGKILL, SIGTERM}) {
      bool reached_the_end = false;
      std::set<std::string> seen;
      for (int call = 1; !reached_the_end && call < 400; ++call) {
        const std::string name = std::string(kind.name) + " " + std::to_string(signal_number) +
                                 " at " + std::to_string(call);
        SCOPED_TRACE(name);
        const SaveCase c{name.c_str(), kind.arrange, Root, "OLD.cfg", Outcome::kKilled, ""};
        Stage stage = MakeStage(c);
        const std::string old_bytes = ReadWholeFile(stage.work / "OLD.cfg");
        const ChildOutcome outcome = RunInChild(
            {}, [&] { return SaveInChild(stage, false); },
            {AtCall(SYS_openat, kTarget), AtCall(kAnySystemCall, {}, call).Sending(signal_number)});
        ASSERT_TRUE(outcome.ran) << outcome.error;
        reached_the_end = !outcome.signal_sent;
        const std::string left = WhatAKillLeft(stage.work, old_bytes);
        seen.insert(left);
        if (signal_number == SIGKILL) {
          EXPECT_TRUE(left == "old" || left == "new" || left == "mixed, with its copy") << left;
        } else {
          EXPECT_TRUE(left == "old" || left == "new") << left;
          // The last calls are the child's own end, which the signal may no longer reach.
          EXPECT_TRUE(outcome.exit_code == 128 + SIGTERM ||
                      (outcome.exit_code == 0 && left == "new"))
              << outcome.exit_code;
        }
        for (const std::string& entry : Entries(stage.work)) {
          EXPECT_TRUE(MayStayAfterAKill(entry, signal_number != SIGKILL)) << entry;
        }
        EXPECT_TRUE(signal_number == SIGKILL || Entries(stage.Cache() / "cfgedit").empty());
        fs::remove_all(stage.root);
      }
      EXPECT_TRUE(reached_the_end) << "the save ends within the calls tried";
      EXPECT_TRUE(seen.count("old") == 1 && seen.count("new") == 1) << "kills before and after";
      if (kind.arrange == HardLinkOfALongFile && signal_number == SIGKILL) {
        EXPECT_EQ(seen.count("mixed, with its copy"), 1u) << "a kill inside the write itself";
      }
    }
  }
}

// Another program renames its own file to the name while the save writes:
// that file is not overwritten, and the save says it failed.
TEST_F(SaveKeepsTheFileTest, AFileRenamedOverTheTargetMeanwhileIsNotReplaced) {
  const SaveCase c{"renamed over", PlainFile, Root, "OLD.cfg", Outcome::kRefused, kDenied};
  Stage stage = MakeStage(c);
  const std::string theirs = "DOODLIX\r\n1.0\r\nA\r\ntheirs\r\n";
  const auto rename_over = [&] {
    WriteWholeFile(stage.root / "theirs.cfg", theirs);
    fs::rename(stage.root / "theirs.cfg", stage.work / "OLD.cfg");
  };
  const ChildOutcome outcome = RunInChild({}, [&] { return SaveInChild(stage, true); },
                                          {AtCall(SYS_fsync, kTemporary).Doing(rename_over)});
  ASSERT_TRUE(outcome.ran) << outcome.error;
  EXPECT_TRUE(outcome.signal_sent);
  EXPECT_EQ(outcome.report, Report(true, kDenied, 0, true, 0));
  EXPECT_EQ(ReadWholeFile(stage.work / "OLD.cfg"), theirs);
  EXPECT_EQ(Entries(stage.work), std::vector<std::string>{"OLD.cfg"});
}

// The name is swapped for a named pipe, or for a link to /dev/null, after
// the save looked at it and before it opens it: what was opened is checked,
// and refused as a device is, without waiting for a reader.
TEST_F(SaveKeepsTheFileTest, WhatWasOpenedIsWhatWasChecked) {
  HangWatch watch;
  struct Swap {
    const char* name;
    void (*swap)(const fs::path& file);
    fs::file_type left;
  };
  const Swap swaps[] = {
      {"named pipe",
       [](const fs::path& file) {
         fs::remove(file);
         mkfifo(file.c_str(), 0666);
       },
       fs::file_type::fifo},
      {"link to /dev/null",
       [](const fs::path& file) {
         fs::remove(file);
         fs::create_symlink("/dev/null", file);
       },
       fs::file_type::symlink},
  };
  for (const Swap& swap : swaps) {
    SCOPED_TRACE(swap.name);
    const SaveCase c{swap.name, PlainFile, Root, "OLD.cfg", Outcome::kRefused, kDenied};
    Stage stage = MakeStage(c);
    const fs::path file = stage.work / "OLD.cfg";
    const ChildOutcome outcome =
        RunInChild({}, [&] { return SaveInChild(stage, true); },
                   {AtCall(SYS_openat, "OLD.cfg").Doing([&] { swap.swap(file); })});
    ASSERT_TRUE(outcome.ran) << outcome.error;
    EXPECT_TRUE(outcome.signal_sent);
    EXPECT_EQ(outcome.report, Report(true, kDenied, 0, true, 0));
    EXPECT_EQ(fs::symlink_status(file).type(), swap.left);
    EXPECT_EQ(Entries(stage.work), std::vector<std::string>{"OLD.cfg"});
  }
}

}  // namespace
