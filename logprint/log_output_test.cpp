// The opening and closing of the printout's output: an existing printout is
// replaced only by a complete one, and outputs that would harm the user or
// hang the run are refused at once with a line that says why.
#include <sys/stat.h>
#include <unistd.h>

#include "child_process.h"
#include "kernel_setting.h"
#include "log_test_support.h"
#include "small_tmpfs.h"

namespace {

namespace fs = std::filesystem;

class LogOutputTest : public LogTest {};

// A full disk stops the run (101) with the old printout byte for byte as it
// was, where a plain open would have emptied it first.
TEST_F(LogOutputTest, AFailedPrintoutLeavesTheOldOneAsItWas) {
  const fs::path disk = directory_ / "small_disk";
  SmallTmpfs small_disk(disk);
  if (!small_disk.mounted()) GTEST_SKIP() << "tmpfs cannot be mounted here: " << small_disk.error();
  const std::string old_printout = "the printout of an earlier log\r\n\f\r\n";
  WriteWholeFile(disk / "out.prn", old_printout);
  MakeLog(std::string(200 * 1024, 'x'));
  RunResult result = Run({"small_disk/out.prn"});
  ASSERT_TRUE(result.stop.has_value());
  EXPECT_EQ(result.stop->exit_code, dos_code::kDiskWriteError);
  EXPECT_EQ(ReadWholeFile(disk / "out.prn"), old_printout);
  EXPECT_EQ(result.console.find("Log File Completed!"), std::string::npos);
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(disk)) left.push_back(entry.path().filename());
  EXPECT_EQ(left, std::vector<std::string>{"out.prn"}) << "no staging file is left";
}

// A complete printout replaces the old one with the old one's mode, and
// every name of a file of two names sees it.
TEST_F(LogOutputTest, AnExistingPrintoutIsReplacedWhole) {
  MakeLog("local text\r");
  WriteWholeFile(directory_ / "out.prn", "old");
  chmod((directory_ / "out.prn").c_str(), 0640);
  fs::create_hard_link(directory_ / "out.prn", directory_ / "same.prn");
  RunResult result = Run({"out.prn"});
  EXPECT_FALSE(result.stop.has_value());
  const std::string printout = ReadWholeFile(directory_ / "out.prn");
  EXPECT_TRUE(printout.starts_with("Time: 9:5 ")) << printout;
  EXPECT_EQ(ReadWholeFile(directory_ / "same.prn"), printout);
  struct stat info {};
  stat((directory_ / "out.prn").c_str(), &info);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
}

// With the kernel's own protection off, logprint keeps the rule itself: a
// link another user planted in a shared sticky directory is not followed,
// and root's file it points at stays as it was.
TEST_F(LogOutputTest, APlantedLinkIsRefusedWhateverTheKernelSays) {
  if (!CanActAsOtherUsers()) GTEST_SKIP() << kNeedsRoot;
  const KernelSetting unprotected("fs/protected_symlinks", "0");
  MakeLog("local text\r");
  fs::create_directory(directory_ / "shared");
  chmod((directory_ / "shared").c_str(), 01777);
  WriteWholeFile(directory_ / "victim", "root's own file");
  for (const char* target : {"victim", "nowhere"}) {
    SCOPED_TRACE(target);
    fs::remove(directory_ / "shared" / "out.prn");
    fs::create_symlink(directory_ / target, directory_ / "shared" / "out.prn");
    ASSERT_EQ(lchown((directory_ / "shared" / "out.prn").c_str(), 65534, 65534), 0);
    RunResult result = Run({"shared/out.prn"});
    ASSERT_TRUE(result.stop.has_value());
    EXPECT_EQ(result.stop->exit_code, dos_code::kAccessDenied);
    EXPECT_TRUE(result.stop->to_stderr);
    EXPECT_EQ(result.stop->message,
              "logprint: shared/out.prn leads through a link that another user put in a shared "
              "sticky directory; nothing is printed");
    EXPECT_EQ(ReadWholeFile(directory_ / "victim"), "root's own file");
    EXPECT_FALSE(fs::exists(directory_ / "nowhere")) << "a link to nothing creates nothing";
  }
}

TEST_F(LogOutputTest, ANamedPipeThatNobodyReadsIsRefusedAtOnce) {
  HangWatch watch;
  MakeLog("local text\r");
  ASSERT_EQ(mkfifo((directory_ / "pipe.prn").c_str(), 0600), 0);
  RunResult result = Run({"pipe.prn"});
  ASSERT_TRUE(result.stop.has_value());
  EXPECT_EQ(result.stop->exit_code, dos_code::kAccessDenied);
  EXPECT_EQ(result.stop->message,
            "logprint: pipe.prn is a named pipe that nobody reads; nothing is printed");
  EXPECT_EQ(result.console.find("Log File Completed!"), std::string::npos);
}

}  // namespace
