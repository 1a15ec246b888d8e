// The pending result code, the automatic stop and the host failures as DOS codes.
#include <gtest/gtest.h>

#include <cerrno>

#include "dos.h"
#include "dos_test_support.h"
#include "program_stop.h"

namespace {

// Checks that the pending code keeps the first failure until LastIoResult takes it, that
// StopOnIoError turns it into a ProgramStop exception, and that errno values become DOS codes,
// with ENOENT split by whether the directory exists. The first two tests reset dos because that
// state is shared by the whole process.
TEST(IoResultTest, FirstFailureStaysPendingUntilTaken) {
  dos = DosState{};
  EXPECT_EQ(LastIoResult(), 0);
  SetIoResult(2);
  SetIoResult(101);
  EXPECT_EQ(LastIoResult(), 2) << "a later failure does not overwrite the pending code";
  EXPECT_EQ(LastIoResult(), 0) << "taking the code clears it";
  SetIoResult(0);
  EXPECT_EQ(LastIoResult(), 0);
}

TEST(IoResultTest, PeekingLeavesTheCodeAndClearingDropsIt) {
  dos = DosState{};
  SetIoResult(101);
  EXPECT_EQ(PeekIoResult(), 101);
  EXPECT_EQ(PeekIoResult(), 101) << "peeking does not take the code";
  ClearIoResult();
  EXPECT_EQ(PeekIoResult(), 0);
  SetIoResult(2);
  EXPECT_EQ(LastIoResult(), 2) << "after a clear the next failure is recorded";
}

TEST(IoResultTest, StopOnIoErrorStopsWithThePendingCode) {
  dos = DosState{};
  EXPECT_NO_THROW(StopOnIoError());
  SetIoResult(101);
  try {
    StopOnIoError();
    FAIL() << "a pending code must stop the program";
  } catch (const ProgramStop& stop) {
    EXPECT_EQ(stop.exit_code, 101);
    EXPECT_EQ(stop.message, "Runtime error 101: Disk write error.");
    EXPECT_TRUE(stop.to_stderr);
  }
  EXPECT_EQ(PeekIoResult(), 0) << "the code is taken before the stop";
}

TEST(IoResultTest, HostFailuresBecomeDosCodes) {
  struct Case {
    int error_number;
    int code;
  };
  const Case cases[] = {
      {ENOENT, 2},   {ENOTDIR, 3},  {ENAMETOOLONG, 3}, {EMFILE, 4}, {ENFILE, 4},
      {EACCES, 5},   {EPERM, 5},    {EROFS, 5},        {EISDIR, 5}, {EBADF, 6},
      {ENOSPC, 101}, {EDQUOT, 101}, {EFBIG, 101},      {EBUSY, 5},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DosCodeFromErrno(c.error_number), c.code) << "errno " << c.error_number;
  }
}

class PathCodeTest : public DosTest {};

TEST_F(PathCodeTest, MissingFileIsTwoAndMissingDirectoryThree) {
  std::filesystem::create_directory("dir");
  WriteWholeFile("file", "x");
  EXPECT_EQ(DosCodeForPath(ENOENT, "dir/missing"), 2);
  EXPECT_EQ(DosCodeForPath(ENOENT, "missing"), 2);
  EXPECT_EQ(DosCodeForPath(ENOENT, "nodir/missing"), 3);
  // The name before the slash exists but is a plain file, so it counts as a missing directory and
  // gives 3.
  EXPECT_EQ(DosCodeForPath(ENOENT, "file/missing"), 3);
  // EACCES keeps its code 5 although nodir is missing; the state of the directory does not turn it
  // into 3.
  EXPECT_EQ(DosCodeForPath(EACCES, "nodir/missing"), 5);
}

}  // namespace
