// Whole writes through pipes that take less than asked at a time.
#include "host_io.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <string>
#include <thread>

namespace {

TEST(WriteEveryByteTest, DeliversMoreThanAPipeHoldsWhileTheReaderDrains) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  // Four times the default pipe capacity: the writes come back short or block.
  const std::string bytes(4 * 65536, 'x');
  std::string received;
  std::thread reader([&] {
    char block[4096];
    ssize_t got;
    while ((got = read(ends[0], block, sizeof block)) > 0)
      received.append(block, static_cast<std::size_t>(got));
  });
  EXPECT_TRUE(WriteEveryByte(ends[1], bytes));
  close(ends[1]);
  reader.join();
  close(ends[0]);
  EXPECT_EQ(received, bytes);
}

TEST(WriteEveryByteTest, ReportsAClosedReaderWithItsErrno) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  close(ends[0]);
  struct sigaction ignore {
  }, old{};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, &old);
  EXPECT_FALSE(WriteEveryByte(ends[1], "lost"));
  EXPECT_EQ(errno, EPIPE);
  sigaction(SIGPIPE, &old, nullptr);
  close(ends[1]);
}

}  // namespace
