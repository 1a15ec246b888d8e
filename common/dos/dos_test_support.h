// The fixture of the DOS service tests, and a limit on open files.
#pragma once

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include "dos.h"
#include "host_files.h"
#include "program_state.h"
#include "scratch_directory.h"
#include "small_tmpfs.h"

// Every DOS service test starts with no pending code in a scratch directory.
class DosTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetProgramState(); }
  ScratchDirectory scratch;
};

// Lowers the soft limit of open files so that the next open fails with EMFILE.
class NoMoreFileHandles {
 public:
  NoMoreFileHandles() {
    getrlimit(RLIMIT_NOFILE, &saved_);
    int lowest_free = dup(0);
    close(lowest_free);
    rlimit lowered = saved_;
    lowered.rlim_cur = static_cast<rlim_t>(lowest_free);
    setrlimit(RLIMIT_NOFILE, &lowered);
  }
  ~NoMoreFileHandles() { setrlimit(RLIMIT_NOFILE, &saved_); }
  NoMoreFileHandles(const NoMoreFileHandles&) = delete;
  NoMoreFileHandles& operator=(const NoMoreFileHandles&) = delete;

 private:
  rlimit saved_{};
};
