// The plain display: console output as UTF-8 lines, keys from standard input.
#include "plain_display.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "console.h"
#include "host_files.h"
#include "program_state.h"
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

// Every write the display makes, one by one: a sequenced-packet socket keeps
// the bounds of each write as one message.
std::vector<std::string> WritesReceived(int socket) {
  std::vector<std::string> writes;
  char message[4096];
  for (ssize_t got; (got = recv(socket, message, sizeof message, MSG_DONTWAIT)) > 0;) {
    writes.emplace_back(message, static_cast<std::size_t>(got));
  }
  return writes;
}

TEST(PlainDisplayTest, EachWriteStatementOfTheConsoleLeavesInOneWrite) {
  // A line a byte per write mixes with the lines of another program that
  // writes to the same terminal.
  int ends[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends), 0);
  {
    PlainDisplay display(PlainDisplaySettings{true, STDIN_FILENO, ends[1], nullptr});
    ResetProgramState();
    StartConsole(display);
    WriteLine();
    WriteLine("Log File Completed!");
    // 82 characters wrap at the 80th: still one statement, one write.
    WriteLine(std::string(82, 'x'));
    WriteText("DOODLIX.LOG Does not Exist!");
    WriteText(7L, 3);
    EXPECT_EQ(
        WritesReceived(ends[0]),
        (std::vector<std::string>{"\n", "Log File Completed!\n", std::string(80, 'x') + "\nxx\n",
                                  "DOODLIX.LOG Does not Exist!", "  7"}));
    ResetProgramState();
  }
  close(ends[0]);
  close(ends[1]);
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
    // The text has no line feed, so Write only converts it; the refused write happens in
    // WriteConverted, with an errno other than EPIPE.
    display.WritePlain("DOODLIX.LOG Does not Exist!");
    ADD_FAILURE() << "a message into a full device went unnoticed";
  } catch (const ProgramStop& stop) {
    EXPECT_EQ(stop.exit_code, 101);
    EXPECT_EQ(stop.message, "Runtime error 101: Disk write error.");
  }
  close(full);
}

}  // namespace
