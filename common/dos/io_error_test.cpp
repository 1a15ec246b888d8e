// The I/O error reporter's table and its variables.
#include "io_error.h"

#include <gtest/gtest.h>

#include "dos.h"
#include "headless_display.h"
#include "program_state.h"

namespace {

// Puts a code straight into the shared dos state, calls ReportIoError and checks what it leaves in
// io_errors. The fixture starts a headless console before each test. Both globals outlive a test,
// so each case relies on the report overwriting the flag, code and message.
class IoErrorTest : public ::testing::Test {
 protected:
  void SetUp() override { StartHeadlessConsole(display); }
  HeadlessDisplay display;
};

TEST_F(IoErrorTest, DescribesEachCode) {
  const std::pair<int, std::string_view> cases[] = {
      {2, "File not found."},
      {3, "Path not found."},
      {4, "Too many open files."},
      {5, "File access denied."},
      {6, "Invalid file handle."},
      {100, "Disk read error."},
      {101, "Disk write error."},
      {102, "File not assigned."},
      {103, "File not open."},
      {104, "File not open for input."},
      {105, "File not open for output."},
      {150, "I/O Error 150"},
      {18, "I/O Error 18"},
      {15, "I/O Error 15"},
      {32767, "I/O Error 32767"},
  };
  for (auto [code, message] : cases) {
    SetIoResult(code);
    ReportIoError();
    EXPECT_TRUE(io_errors.IoErrorFlag) << code;
    EXPECT_EQ(io_errors.IoResultCode, code);
    EXPECT_EQ(io_errors.IoErrorMessage, message) << code;
    EXPECT_EQ(PeekIoResult(), 0) << "the pending code is taken";
  }
}

TEST_F(IoErrorTest, SuccessAfterAFailureIsNoneAgain) {
  SetIoResult(152);
  ReportIoError();
  EXPECT_EQ(io_errors.IoErrorMessage, "I/O Error 152");
  EXPECT_EQ(io_errors.IoErrorNumberText, "152");
  ReportIoError();
  EXPECT_FALSE(io_errors.IoErrorFlag);
  EXPECT_EQ(io_errors.IoResultCode, 0);
  EXPECT_EQ(io_errors.IoErrorMessage, "none");
  EXPECT_EQ(io_errors.IoErrorNumberText, "152") << "kept until a code without a text comes";
}

}  // namespace
