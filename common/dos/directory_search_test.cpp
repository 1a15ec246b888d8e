// The directory search on a scratch directory: wildcards, what is listed, order and codes.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "dos.h"
#include "dos_test_support.h"

namespace {

// These tests fill the scratch directory with regular files and with entries of other kinds, then
// run whole searches over it. Search drives FindFirstEntry and FindNextEntry until a nonzero code
// and hands back the names and that code, so the table tests compare both. Names are relative, so
// they count on the fixture's scratch directory being the current one.
class DirectorySearchTest : public DosTest {
 protected:
  void SetUp() override {
    DosTest::SetUp();
    // ".hidden.cfg" matches "*.cfg" but is dropped for its leading dot. The files under Work must
    // not appear in a search of the top directory.
    for (const char* name : {"b.cfg", "A.CFG", "Test.cfg", "notes.txt", "README", ".hidden.cfg",
                             "Work/x.cfg", "Work/Y.CFG", "Work/z.txt"}) {
      std::filesystem::create_directories(DirectoryOfPath(name));
      WriteWholeFile(name, "x");
    }
    // These entries all match "*.cfg", so only the file type can keep them out. Of them only
    // link.cfg is listed, since it leads to a regular file; dangling.cfg leads nowhere and
    // worklink.cfg to a directory.
    std::filesystem::create_directory("dir.cfg");
    mkfifo("pipe.cfg", 0644);
    std::filesystem::create_symlink("b.cfg", "link.cfg");
    std::filesystem::create_symlink("missing", "dangling.cfg");
    std::filesystem::create_symlink("Work", "worklink.cfg");
    MakeSocket("socket.cfg");
  }
  static void MakeSocket(const char* name) {
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The copy is unchecked, so name has to fit sun_path with its closing zero.
    std::strcpy(address.sun_path, name);
    EXPECT_EQ(bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    close(fd);
  }
  // Every name the search gives, in its order, and the code that ended it.
  static std::vector<std::string> Search(std::string_view pattern, int* end_code = nullptr) {
    SearchArea area;
    std::vector<std::string> names;
    // FindFirstEntry already delivers the first name, so the loop stores before it steps on.
    int code = FindFirstEntry(pattern, kAttributeReadOnly, area);
    while (code == 0) {
      names.push_back(area.Name);
      code = FindNextEntry(area);
    }
    if (end_code != nullptr) *end_code = code;
    return names;
  }
};

using Names = std::vector<std::string>;

TEST_F(DirectorySearchTest, ListsMatchingRegularFilesInNameOrder) {
  const std::string root = scratch.path();
  struct Case {
    std::string pattern;
    Names names;
  };
  // Order is by byte, capitals first: "Y.CFG" comes before "x.cfg". In the last case the length 11
  // keeps the zero inside the string, and the search must stop at "*.txt".
  const Case cases[] = {
      {"*.*", {"A.CFG", "README", "Test.cfg", "b.cfg", "link.cfg", "notes.txt"}},
      {"*.cfg", {"A.CFG", "Test.cfg", "b.cfg", "link.cfg"}},
      {"*.CFG", {"A.CFG", "Test.cfg", "b.cfg", "link.cfg"}},
      {"?.cfg", {"A.CFG", "b.cfg"}},
      {"TEST.CFG", {"Test.cfg"}},
      {"readme.*", {"README"}},
      {"*.doc", {}},
      {"WORK\\*.CFG", {"Y.CFG", "x.cfg"}},
      {"work/*.*", {"Y.CFG", "x.cfg", "z.txt"}},
      {"C:WORK\\*.TXT", {"z.txt"}},
      {"C:" + root + "\\work\\*.cfg", {"Y.CFG", "x.cfg"}},
      {root + "/Work/x.*", {"x.cfg"}},
      {std::string("*.txt\0*.cfg", 11), {"notes.txt"}},
  };
  for (const Case& c : cases) {
    int end_code = 0;
    EXPECT_EQ(Search(c.pattern, &end_code), c.names) << c.pattern;
    EXPECT_EQ(end_code, dos_code::kNoMoreFiles) << c.pattern;
  }
  EXPECT_EQ(LastIoResult(), 0) << "the search leaves no pending code";
}

TEST_F(DirectorySearchTest, AMissingDirectoryOrDriveEndsTheSearchAtOnce) {
  struct Case {
    const char* pattern;
    int code;
  };
  // "README\*.*" takes a file for a directory: opendir fails with ENOTDIR, which maps to 3.
  // "Work\" has an empty name part that matches no entry, so the directory is read and the code is
  // 18.
  const Case cases[] = {
      {"nodir\\*.*", dos_code::kPathNotFound},
      {"README\\*.*", dos_code::kPathNotFound},
      {"D:\\*.*", dos_code::kInvalidDrive},
      {"Work\\", dos_code::kNoMoreFiles},
  };
  for (const Case& c : cases) {
    int end_code = 0;
    EXPECT_EQ(Search(c.pattern, &end_code), Names{}) << c.pattern;
    EXPECT_EQ(end_code, c.code) << c.pattern;
  }
  EXPECT_EQ(LastIoResult(), 0);
}

TEST_F(DirectorySearchTest, NamesLongerThanTwelveComeAsTheyAre) {
  WriteWholeFile("a-rather-long-name.cfg", "x");
  EXPECT_EQ(Search("a-*.cfg"), Names{"a-rather-long-name.cfg"});
}

TEST_F(DirectorySearchTest, ASecondSearchStartsAfresh) {
  SearchArea area;
  ASSERT_EQ(FindFirstEntry("*.txt", kAttributeReadOnly, area), 0);
  // Asking twice shows that the end is stable: next stays at the end of matches.
  EXPECT_EQ(FindNextEntry(area), dos_code::kNoMoreFiles);
  EXPECT_EQ(FindNextEntry(area), dos_code::kNoMoreFiles);
  ASSERT_EQ(FindFirstEntry("?.cfg", kAttributeReadOnly, area), 0);
  // Had next kept its 1 from the first search, this would be "b.cfg".
  EXPECT_EQ(area.Name, "A.CFG");
}

}  // namespace
