// DOS names on the host: separators, drives, letter case and wildcards.
#include <gtest/gtest.h>

#include <algorithm>

#include "dos.h"
#include "dos_test_support.h"

namespace {

TEST(MatchesPatternTest, DosWildcardsWithoutCase) {
  struct Case {
    std::string_view pattern, name;
    bool matches;
  };
  // "*.CFG" on "a.b.cfg" needs backtracking: the first dot matches, "C" fails on "b", and the star
  // takes in more until the second dot fits. "TEST.*" matches "test" only through the retry
  // without ".*"; "*.CFG" has no such retry, so "cfg" fails.
  const Case cases[] = {
      {"*.*", "README", true},
      {"*.*", "a.cfg", true},
      {"*.*", ".x", true},
      {"*.CFG", "test.cfg", true},
      {"*.cfg", "TEST.CFG", true},
      {"*.CFG", "test.cfgx", false},
      {"*.CFG", "cfg", false},
      {"*.CFG", "a.b.cfg", true},
      {"T?ST.CFG", "test.cfg", true},
      {"T?ST.CFG", "tst.cfg", false},
      {"?", "a", true},
      {"?", "", false},
      {"*", "anything.at.all", true},
      {"*", "", true},
      {"TEST.*", "test", true},
      {"TEST.*", "test.cfg", true},
      {"TEST.*", "testx", false},
      {"a*b*c", "aXbYc", true},
      {"a*b*c", "aXbY", false},
      {"PHONE.CFG", "phone.cfg", true},
      {"PHONE.CFG", "phone.cf", false},
      {std::string_view("*.CFG\0", 6), "x.cfg", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MatchesPattern(c.pattern, c.name), c.matches) << c.pattern << " vs " << c.name;
  }
}

TEST(PathPartsTest, SplitsDirectoryAndLastPart) {
  struct Case {
    std::string_view path, directory, last;
  };
  // A closing slash does not make an empty last part: "a/x/" splits just as "a/x" does.
  const Case cases[] = {
      {"x", ".", "x"},         {"a/x", "a", "x"},  {"/x", "/", "x"},
      {"/a/b/x", "/a/b", "x"}, {"a/x/", "a", "x"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DirectoryOfPath(c.path), c.directory) << c.path;
    EXPECT_EQ(LastPartOfPath(c.path), c.last) << c.path;
  }
}

class HostPathTest : public DosTest {
 protected:
  void SetUp() override {
    DosTest::SetUp();
    // The mixed case lets a lookup in capitals prove that every directory on the way is resolved,
    // not just the file.
    std::filesystem::create_directories("Cfg/New");
    WriteWholeFile("test.cfg", "lower");
    WriteWholeFile("Cfg/New/Phone.cfg", "phone");
  }
};

TEST_F(HostPathTest, MapsSeparatorsDriveAndCase) {
  const std::string root = scratch.path();
  std::string dos_root = root;
  std::replace(dos_root.begin(), dos_root.end(), '/', '\\');
  struct Case {
    std::string name, host;
  };
  // A missing last part stays as typed below directories already put in their real case, as with
  // "NEWFILE.CFG". "CFG\" keeps its closing separator, and "C:" alone becomes an empty path with
  // no error.
  const Case cases[] = {
      {"test.cfg", "test.cfg"},
      {"TEST.CFG", "test.cfg"},
      {"Test.Cfg", "test.cfg"},
      {"CFG\\NEW\\PHONE.CFG", "Cfg/New/Phone.cfg"},
      {"cfg/new/phone.cfg", "Cfg/New/Phone.cfg"},
      {"cfg\\new\\NEWFILE.CFG", "Cfg/New/NEWFILE.CFG"},
      {"NEWFILE.CFG", "NEWFILE.CFG"},
      {"missing\\x.cfg", "missing/x.cfg"},
      {"C:TEST.CFG", "test.cfg"},
      {"c:test.cfg", "test.cfg"},
      {"C:" + root + R"(\CFG\new\phone.CFG)", root + "/Cfg/New/Phone.cfg"},
      {"C:" + dos_root + "\\TEST.CFG", root + "/test.cfg"},
      {"CFG\\", "Cfg/"},
      {"C:", ""},
      {std::string("TEST.CFG\0junk", 13), "test.cfg"},
  };
  for (const Case& c : cases) {
    // Starting from -1 shows that HostPath itself writes the 0 on success.
    int code = -1;
    EXPECT_EQ(HostPath(c.name, &code), c.host) << c.name;
    EXPECT_EQ(code, 0) << c.name;
  }
}

TEST_F(HostPathTest, PrefersTheExactSpellingAndOtherwiseTheFirstInByteOrder) {
  // With test.cfg from SetUp there are now two names differing only in case, which needs a
  // case-sensitive file system.
  WriteWholeFile("TEST.cfg", "upper");
  EXPECT_EQ(HostPath("TEST.cfg"), "TEST.cfg");
  EXPECT_EQ(HostPath("test.cfg"), "test.cfg");
  EXPECT_EQ(HostPath("Test.CFG"), "TEST.cfg") << R"("TEST.cfg" sorts before "test.cfg")";
}

TEST_F(HostPathTest, OtherDrivesAreInvalid) {
  // The drive is refused before any lookup, so none of these paths has to exist.
  for (std::string_view name : {"A:\\CFG\\NEW", "d:x", "Z:"}) {
    int code = 0;
    EXPECT_EQ(HostPath(name, &code), "") << name;
    EXPECT_EQ(code, dos_code::kInvalidDrive) << name;
  }
}

}  // namespace
