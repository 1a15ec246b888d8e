// The traps of the child-process helper: each lands at the call it names,
// in order, and does exactly what it says there.
#include "child_process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "host_files.h"
#include "scratch_directory.h"

namespace {

// Writes "1", "2" and "3" into `name`, one write each, and tells how each went.
std::string ThreeWrites(const std::string& name) {
  const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return "no file";
  std::string report;
  for (const char* digit : {"1", "2", "3"}) {
    report += write(fd, digit, 1) == 1 ? "w" : "e" + std::to_string(errno);
  }
  close(fd);
  return report;
}

TEST(SystemCallTrapTest, AFailureSkipsTheCallAndGivesItsError) {
  ScratchDirectory scratch;
  const ChildOutcome outcome = RunInChild({}, [] { return ThreeWrites("digits"); },
                                          {AtCall(SYS_write, "digits", 2).Failing(ENOSPC)});
  ASSERT_TRUE(outcome.ran) << outcome.error;
  EXPECT_TRUE(outcome.signal_sent);
  EXPECT_EQ(outcome.report, "we" + std::to_string(ENOSPC) + "w");
  EXPECT_EQ(ReadWholeFile("digits"), "13") << "the failed call wrote nothing";
}

// The path filter leaves the writes to the report pipe alone; the kill
// lands before the call runs.
TEST(SystemCallTrapTest, TrapsCountFromTheOneBefore) {
  ScratchDirectory scratch;
  const ChildOutcome outcome =
      RunInChild({}, [] { return ThreeWrites("digits"); },
                 {AtCall(SYS_write, "digits"), AtCall(kAnySystemCall, {}, 2).Sending(SIGKILL)});
  ASSERT_TRUE(outcome.ran) << outcome.error;
  EXPECT_EQ(outcome.traps_fired, 2u);
  EXPECT_EQ(outcome.signal, SIGKILL);
  EXPECT_EQ(ReadWholeFile("digits"), "12");
}

// The action runs while the child waits at the call: what it changes is
// what the call finds.
TEST(SystemCallTrapTest, AnActionRunsBeforeTheCall) {
  ScratchDirectory scratch;
  const std::filesystem::path file = scratch.path() / "late";
  const ChildOutcome outcome = RunInChild(
      {}, [&] { return std::to_string(access(file.c_str(), F_OK) == 0) + ReadWholeFile(file); },
      {AtCall(kAnySystemCall, "late").Doing([&] { WriteWholeFile(file, "made meanwhile"); })});
  ASSERT_TRUE(outcome.ran) << outcome.error;
  EXPECT_TRUE(outcome.signal_sent);
  EXPECT_EQ(outcome.report, "1made meanwhile");
}

TEST(SystemCallTrapTest, ATrapWhoseMomentNeverComesLetsTheChildRunOn) {
  ScratchDirectory scratch;
  const ChildOutcome outcome =
      RunInChild({}, [] { return ThreeWrites("digits"); }, {AtCall(SYS_write, "other")});
  ASSERT_TRUE(outcome.ran) << outcome.error;
  EXPECT_FALSE(outcome.signal_sent);
  EXPECT_EQ(outcome.traps_fired, 0u);
  EXPECT_EQ(outcome.report, "www");
  EXPECT_TRUE(outcome.exited);
}

// The child's end is its own, whether it came before the trap's moment or
// not: its exit status, or the signal that ended it.
TEST(SystemCallTrapTest, AChildThatEndsBeforeTheMomentGivesItsOwnEnd) {
  ScratchDirectory scratch;
  const SystemCallTrap never = AtCall(SYS_write, "other");
  const ChildOutcome exited = RunInChild({}, []() -> std::string { _exit(7); }, {never});
  ASSERT_TRUE(exited.ran) << exited.error;
  EXPECT_FALSE(exited.signal_sent);
  EXPECT_TRUE(exited.exited);
  EXPECT_EQ(exited.exit_code, 7);
  const ChildOutcome killed = RunInChild({},
                                         []() -> std::string {
                                           signal(SIGHUP, SIG_DFL);
                                           raise(SIGHUP);
                                           return "not ended";
                                         },
                                         {never});
  ASSERT_TRUE(killed.ran) << killed.error;
  EXPECT_FALSE(killed.exited);
  EXPECT_EQ(killed.signal, SIGHUP);
}

}  // namespace
