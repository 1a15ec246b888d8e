// The plain display: console output as UTF-8 lines, keys from standard input.
#include "plain_display.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

namespace {

std::string Drain(int fd) {
  std::string got;
  char buffer[256];
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;)
    got.append(buffer, static_cast<std::size_t>(n));
  return got;
}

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
    EXPECT_EQ(display.ReadKey(), KeyStroke::Char('y')) << "a key read sends what waits first";
    EXPECT_EQ(display.ReadKey(), KeyStroke::Break()) << "the end of the input";
    display.WritePlain("done");
    display.EndPlainOutput();
  }
  close(output[1]);
  EXPECT_EQ(Drain(output[0]), "caf\xC3\xA9\n\xE2\x98\xBA done")
      << "into a pipe an unended line stays unended";
  close(output[0]);
  close(input[0]);
}

TEST(PlainDisplayTest, ABreakRequestEndsTheWaitForAKey) {
  int input[2];
  ASSERT_EQ(pipe(input), 0);
  volatile std::sig_atomic_t requested = 1;
  PlainDisplay display(PlainDisplaySettings{true, input[0], STDOUT_FILENO, &requested});
  EXPECT_EQ(display.ReadKey(), KeyStroke::Break());
  close(input[0]);
  close(input[1]);
}

}  // namespace
