// The plain display: console output as UTF-8 lines, keys from standard input.
#include "plain_display.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "host_files.h"
#include "program_stop.h"

namespace {

TEST(PlainDisplayTest, WritesGlyphsAsUtf8LinesAndReadsBytesUntilTheEnd) {
  int output[2], input[2];
  ASSERT_EQ(pipe(output), 0);
  ASSERT_EQ(pipe(input), 0);
  ASSERT_EQ(write(input[1], "y", 1), 1);
  close(input[1]);
  {
    PlainDisplay display(PlainDisplaySettings{true, input[0], output[1], nullptr});
    EXPECT_FALSE(display.OwnsScreen());
    display.WritePlain("caf\x82\r\n\x01 ");
    EXPECT_EQ(display.ReadInput(), InputItem::Of(KeyStroke::Char('y')))
        << "a key read sends what waits first";
    EXPECT_EQ(display.ReadInput(), InputItem::Of(KeyStroke::Break())) << "the end of the input";
    display.WritePlain("done");
    display.EndPlainOutput();
  }
  close(output[1]);
  EXPECT_EQ(ReadToEnd(output[0]), "caf\xC3\xA9\n\xE2\x98\xBA done")
      << "into a pipe an unended line stays unended";
  close(output[0]);
  close(input[0]);
}

TEST(PlainDisplayTest, ABreakRequestEndsTheWaitForAKey) {
  int input[2];
  ASSERT_EQ(pipe(input), 0);
  volatile std::sig_atomic_t requested = 1;
  PlainDisplay display(PlainDisplaySettings{true, input[0], STDOUT_FILENO, &requested});
  EXPECT_EQ(display.ReadInput(), InputItem::Of(KeyStroke::Break()));
  close(input[0]);
  close(input[1]);
}

TEST(PlainDisplayTest, AMessageThatCannotBeWrittenStopsWithError101) {
  const int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(full, 0);
  PlainDisplay display(PlainDisplaySettings{true, STDIN_FILENO, full, nullptr});
  try {
    display.WritePlain("DOODLIX.LOG Does not Exist!");
    ADD_FAILURE() << "a message into a full device went unnoticed";
  } catch (const ProgramStop& stop) {
    EXPECT_EQ(stop.exit_code, 101);
    EXPECT_EQ(stop.message, "Runtime error 101: Disk write error.");
  }
  close(full);
}

}  // namespace
