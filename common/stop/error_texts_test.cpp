// The run-time error report: a text for every code the programs stop with.
#include <gtest/gtest.h>

#include <string>

#include "program_stop.h"
#include "result_codes.h"

namespace {

// Checks the error texts two ways: through the stop that StopWithRuntimeError throws, and by
// asking the lookup functions directly. ReportFor turns the thrown stop into its message, so a
// table of cases can compare whole reports. If nothing is thrown it returns "no stop", which
// matches no expected report, so the comparison fails.
std::string ReportFor(int code) {
  try {
    StopWithRuntimeError(code);
  } catch (const ProgramStop& stop) {
    return stop.message;
  }
  return "no stop";
}

// The reports spell the numbers out, so a changed constant fails here just as a changed text does.
TEST(ErrorTextsTest, EveryCodeOfTheDosLayerIsReportedWithItsText) {
  struct Case {
    int code;
    const char* report;
  };
  const Case cases[] = {
      {dos_code::kFileNotFound, "Runtime error 2: File not found."},
      {dos_code::kPathNotFound, "Runtime error 3: Path not found."},
      {dos_code::kTooManyOpenFiles, "Runtime error 4: Too many open files."},
      {dos_code::kAccessDenied, "Runtime error 5: File access denied."},
      {dos_code::kInvalidHandle, "Runtime error 6: Invalid file handle."},
      {dos_code::kInvalidDrive, "Runtime error 15: Invalid drive number."},
      {dos_code::kNoMoreFiles, "Runtime error 18: No more files."},
      {dos_code::kDiskReadError, "Runtime error 100: Disk read error."},
      {dos_code::kDiskWriteError, "Runtime error 101: Disk write error."},
      {dos_code::kFileNotAssigned, "Runtime error 102: File not assigned."},
      {dos_code::kFileNotOpen, "Runtime error 103: File not open."},
      {dos_code::kNotOpenForInput, "Runtime error 104: File not open for input."},
      {dos_code::kNotOpenForOutput, "Runtime error 105: File not open for output."},
      {dos_code::kOutOfMemory, "Runtime error 203: Out of memory."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReportFor(c.code), c.report);
  }
}

TEST(ErrorTextsTest, TheIoErrorTableKeepsItsOwnCodesOnly) {
  // The I/O error reporter builds "I/O Error 15" itself for a code outside
  // its table: the drive and directory-search codes are run-time texts only.
  for (int code : {dos_code::kInvalidDrive, dos_code::kNoMoreFiles, dos_code::kOutOfMemory}) {
    EXPECT_EQ(IoErrorText(code), "") << code;
    // RuntimeErrorText tries the I/O table first; the empty answer sends it on to the
    // run-time-only table.
    EXPECT_NE(RuntimeErrorText(code), "") << code;
  }
  // A code the table does hold: a lookup that always came back empty would pass the loop above.
  EXPECT_EQ(IoErrorText(dos_code::kAccessDenied), "File access denied.");
}

TEST(ErrorTextsTest, ACodeWithoutATextIsReportedByNumberAndExitsWithItsLowByte) {
  struct Case {
    int code;
    const char* report;
    int exit_code;
  };
  const Case cases[] = {
      {152, "Runtime error 152.", 152},
      // 256 would exit 0, which is success: the status is 1 instead.
      {256, "Runtime error 256.", 1},
      {258, "Runtime error 258.", 2},
  };
  for (const Case& c : cases) {
    try {
      StopWithRuntimeError(c.code);
      // The checks sit in the catch block, so without this a call that returned would pass
      // unnoticed.
      ADD_FAILURE() << "no stop for " << c.code;
    } catch (const ProgramStop& stop) {
      EXPECT_EQ(stop.message, c.report);
      EXPECT_EQ(stop.exit_code, c.exit_code) << c.code;
      EXPECT_TRUE(stop.to_stderr);
    }
  }
}

}  // namespace
