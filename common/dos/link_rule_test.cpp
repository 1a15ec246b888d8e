// The rule of shared sticky directories, applied by the programs whatever
// the kernel's own protection says: which links are followed, for root and
// for an ordinary user, at the end of a path and in its middle.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "child_process.h"
#include "dos.h"
#include "dos_test_support.h"
#include "kernel_setting.h"

namespace {

namespace fs = std::filesystem;

// A user who owns nothing but the links planted for the test.
constexpr uid_t kStranger = 4242;

class LinkRuleTest : public DosTest {
 protected:
  void SetUp() override {
    DosTest::SetUp();
    if (!CanActAsOtherUsers()) GTEST_SKIP() << kNeedsRoot;
    chmod(scratch.path().c_str(), 0755);
    WriteWholeFile("target", "t");
    chmod("target", 0666);
    MakeDirectory("shared", 01777);  // /tmp's kind
    MakeDirectory("not-shared", 01775);
    MakeDirectory("open", 0777);
    MakeDirectory("real", 0777);
    WriteWholeFile("real/inside", "i");
    chmod("real/inside", 0666);
    Link("../target", "shared/by-stranger", kStranger);
    Link("../target", "shared/by-root", 0);
    Link("../target", "shared/by-nobody", kNobody);
    Link("../target", "not-shared/by-stranger", kStranger);
    Link("../target", "open/by-stranger", kStranger);
    Link("../real", "shared/directory-by-stranger", kStranger);
    Link("shared/by-stranger", "chain", 0);
    Link("../nowhere/new", "shared/dangling-by-stranger", kStranger);
    fs::create_directory("nowhere");
    chmod("nowhere", 0777);
  }
  static void MakeDirectory(const char* name, mode_t mode) {
    fs::create_directory(name);
    chmod(name, mode);
  }
  static void Link(const char* to, const char* name, uid_t owner) {
    fs::create_symlink(to, name);
    ASSERT_EQ(lchown(name, owner, owner), 0) << name;
  }
};

// "ok", or what refused the open.
std::string Opened(const std::string& path, int flags) {
  const int fd = OpenFollowingLinkRule(path, flags, 0600);
  if (fd >= 0) {
    close(fd);
    return "ok";
  }
  if (errno != EACCES) return "errno " + std::to_string(errno);
  return LinkRuleRefuses(path) ? "refused" : "denied";
}

TEST_F(LinkRuleTest, LinksInSharedStickyDirectoriesFollowTheirOwner) {
  const KernelSetting unprotected("fs/protected_symlinks", "0");
  struct Case {
    const char* path;
    const char* as_root;
    const char* as_nobody;
  };
  const Case cases[] = {
      {"target", "ok", "ok"},
      {"shared/by-stranger", "refused", "refused"},
      // The directory's owner may own the links in it.
      {"shared/by-root", "ok", "ok"},
      {"shared/by-nobody", "refused", "ok"},
      {"not-shared/by-stranger", "ok", "ok"},
      {"open/by-stranger", "ok", "ok"},
      {"shared/directory-by-stranger/inside", "refused", "refused"},
      {"chain", "refused", "refused"},
  };
  for (const auto& [user, name] : {std::pair{ChildUser{}, "root"}, std::pair{Nobody(), "nobody"}}) {
    const ChildOutcome outcome = RunInChild(user, [&] {
      std::string results;
      for (const Case& c : cases) results += Opened(c.path, O_RDONLY) + ",";
      return results;
    });
    ASSERT_TRUE(outcome.ran) << outcome.error;
    std::string expected;
    for (const Case& c : cases) {
      expected += std::string(user.uid ? c.as_nobody : c.as_root) + ",";
    }
    EXPECT_EQ(outcome.report, expected) << "as " << name;
  }
}

// A planted link to nothing creates nothing where it points.
TEST_F(LinkRuleTest, ADanglingPlantedLinkCreatesNothing) {
  const KernelSetting unprotected("fs/protected_symlinks", "0");
  EXPECT_EQ(Opened("shared/dangling-by-stranger", O_WRONLY | O_CREAT), "refused");
  EXPECT_TRUE(fs::is_empty("nowhere"));
  // The user's own dangling link is followed, as open(2) follows it.
  Link("../nowhere/mine", "shared/dangling-by-root", 0);
  EXPECT_EQ(Opened("shared/dangling-by-root", O_WRONLY | O_CREAT), "ok");
  EXPECT_TRUE(fs::exists("nowhere/mine"));
}

// Paths of every shape reach what the kernel's own walk reaches.
TEST_F(LinkRuleTest, PathsReachWhatTheKernelReaches) {
  fs::create_directories("a/b");
  WriteWholeFile("a/file", "a");
  fs::create_symlink("a/b", "to-b");
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  struct Case {
    std::string path;
    int flags;
    std::string expected;
  };
  const Case cases[] = {
      {(scratch.path() / "target").string(), O_RDONLY, "ok"},
      {"./a/../target", O_RDONLY, "ok"},
      {"to-b/../file", O_RDONLY, "ok"},  // ".." after a link is the parent of where it leads
      {"a/b/", O_WRONLY, "errno " + std::to_string(EISDIR)},
      {"missing/x", O_RDONLY, "errno " + std::to_string(ENOENT)},
      {"target/x", O_RDONLY, "errno " + std::to_string(ENOTDIR)},
      {"/proc/self/fd/" + std::to_string(ends[1]), O_WRONLY, "ok"},  // a pipe no path names
  };
  for (const Case& c : cases) EXPECT_EQ(Opened(c.path, c.flags), c.expected) << c.path;
  close(ends[0]);
  close(ends[1]);
  fs::create_symlink("loop2", "loop1");
  fs::create_symlink("loop1", "loop2");
  EXPECT_EQ(Opened("loop1", O_RDONLY), "errno " + std::to_string(ELOOP));
}

}  // namespace
