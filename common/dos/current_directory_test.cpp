// The current directory: reading it and changing it with DOS-style paths.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "dos.h"
#include "dos_test_support.h"

namespace {

// Runs the directory functions on real folders: each test starts with the folder Cfg/Inner and a
// plain file beside it, and compares the process's own current directory, or the path or code a
// call leaves, with what is expected. Changing directory acts on the whole process, so the steps
// inside a test build on each other.
class CurrentDirectoryTest : public DosTest {
 protected:
  void SetUp() override {
    // The base goes first: the names created below are relative and land in the directory that is
    // current after it.
    DosTest::SetUp();
    std::filesystem::create_directories("Cfg/Inner");
    WriteWholeFile("plain", "x");
  }
  static std::string Cwd() { return std::filesystem::current_path().string(); }
};

TEST_F(CurrentDirectoryTest, GivesTheHostPathAndLeavesNoCode) {
  // Cleared first, so the last check sees only what the three calls leave; even the drive that
  // does not exist sets no code.
  SetIoResult(0);
  EXPECT_EQ(GetCurrentDirectory(0), Cwd());
  EXPECT_EQ(GetCurrentDirectory(3), Cwd()) << "drive 3 is C:";
  EXPECT_EQ(GetCurrentDirectory(4), "") << "there is no drive D:";
  EXPECT_EQ(LastIoResult(), 0);
}

TEST_F(CurrentDirectoryTest, ChangesWithDosStylePaths) {
  const std::string root = scratch.path();
  struct Case {
    std::string path;
    std::string after;  // relative to the scratch directory
    int code;
  };
  // An empty "after" means the directory stays at the root. "plain" exists but is no directory, so
  // it gives 3 like a missing name, not 5.
  const Case cases[] = {
      {"", "", 0},
      {"C:", "", 0},
      {"c:", "", 0},
      {"cfg", "/Cfg", 0},
      {"CFG\\INNER", "/Cfg/Inner", 0},
      {"Cfg/Inner/", "/Cfg/Inner", 0},
      {"C:" + root + "\\cfg", "/Cfg", 0},
      {"C:cfg", "/Cfg", 0},
      {"missing", "", 3},
      {"cfg\\missing", "", 3},
      {"plain", "", 3},
      {"D:", "", 15},
      {"d:\\cfg", "", 15},
  };
  for (const Case& c : cases) {
    // A case that succeeds moves the process; without this step "CFG\\INNER" would be looked up
    // inside Cfg, where the case before it ended.
    std::filesystem::current_path(root);
    ChangeDirectory(c.path);
    EXPECT_EQ(LastIoResult(), c.code) << c.path;
    EXPECT_EQ(Cwd(), root + c.after) << c.path;
  }
}

TEST_F(CurrentDirectoryTest, TwoDotsGoToTheParent) {
  ChangeDirectory("Cfg\\Inner");
  ChangeDirectory("..");
  EXPECT_EQ(Cwd(), scratch.path() / "Cfg");
  ChangeDirectory("..\\CFG");
  EXPECT_EQ(Cwd(), scratch.path() / "Cfg");
  EXPECT_EQ(LastIoResult(), 0);
}

TEST_F(CurrentDirectoryTest, RelativeNamesFollowTheChange) {
  WriteWholeFile("Cfg/here.cfg", "DOODLIX\r\n");
  ChangeDirectory("cfg");
  TextFile file;
  AssignFile(file, "HERE.CFG");
  OpenForReading(file);
  EXPECT_EQ(LastIoResult(), 0);
  EXPECT_EQ(ReadTextLineRaw(file, 20), "DOODLIX");
  CloseFile(file);
}

// A relative path is made whole from the directory current when asked.
TEST_F(CurrentDirectoryTest, AbsolutePathsStartFromTheCurrentDirectory) {
  const std::string here = Cwd();
  // The paths are made as text, so none of these files has to exist.
  EXPECT_EQ(AbsoluteHostPath("/etc/doodlix/a.cfg"), "/etc/doodlix/a.cfg");
  EXPECT_EQ(AbsoluteHostPath("a.cfg"), here + "/a.cfg");
  EXPECT_EQ(AbsoluteHostPath("Cfg/a.cfg"), here + "/Cfg/a.cfg");
  EXPECT_EQ(AbsoluteHostPath("."), here);
  EXPECT_EQ(AbsoluteHostPath("./Cfg"), here + "/Cfg");
  ChangeDirectory("Cfg");
  EXPECT_EQ(AbsoluteHostPath("a.cfg"), here + "/Cfg/a.cfg");
}

}  // namespace
