// Tests of the whole-descriptor read every test helper shares.
#include "host_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "child_process.h"
#include "scratch_directory.h"

namespace {

// Written to by the signal handler: tells the writer the read was interrupted.
int interrupted_notice_fd = -1;

void NoteInterrupted(int) {
  const int saved_errno = errno;
  const char byte = 'i';
  (void)!write(interrupted_notice_fd, &byte, 1);
  errno = saved_errno;
}

// The child's body: a pipe whose writer sends its text only once the
// reader's first read has been interrupted by a signal (installed without
// SA_RESTART, so the read fails with EINTR); gives back what ReadToEnd read.
std::string ReadAcrossAnInterruption() {
  int data[2], notice[2];
  if (pipe(data) != 0 || pipe(notice) != 0) return "no pipe";
  struct sigaction action {};
  action.sa_handler = NoteInterrupted;
  sigaction(SIGUSR1, &action, nullptr);
  interrupted_notice_fd = notice[1];
  const pid_t writer = fork();
  if (writer == 0) {
    close(data[0]);
    pollfd wait_for_notice{notice[0], POLLIN, 0};
    poll(&wait_for_notice, 1, 10000);  // bounded: the test fails, never hangs
    const std::string text = "after the signal";
    (void)!write(data[1], text.data(), text.size());
    _exit(0);
  }
  close(data[1]);
  std::string text = ReadToEnd(data[0]);
  waitpid(writer, nullptr, 0);
  return text;
}

TEST(ReadToEndTest, ReadsOnAfterASignalInterruptsTheRead) {
  const ChildOutcome outcome =
      RunInChild({}, ReadAcrossAnInterruption, SignalAtSystemCall{SYS_read, SIGUSR1});
  ASSERT_TRUE(outcome.ran) << outcome.error;
  ASSERT_TRUE(outcome.signal_sent);
  EXPECT_EQ(outcome.report, "after the signal");
}

TEST(ReadToEndTest, ReadsAFileOfManyBlocksWhole) {
  ScratchDirectory scratch;
  std::string bytes;
  for (int i = 0; i < 10000; ++i) bytes.push_back(static_cast<char>(i % 251));
  WriteWholeFile("blocks.bin", bytes);
  const int fd = open("blocks.bin", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(ReadToEnd(fd), bytes);
  close(fd);
}

TEST(ReadToEndTest, EndsOnAReadErrorInsteadOfTryingForever) {
  ScratchDirectory scratch;
  const int fd = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);  // read() gives EISDIR
  ASSERT_GE(fd, 0);
  HangWatch watch(10);
  EXPECT_EQ(ReadToEnd(fd), "");
  close(fd);
}

}  // namespace
