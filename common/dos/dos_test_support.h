// The fixture of the DOS service tests, a limit on open files and the
// printer's command held for a test.
#pragma once

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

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

// Sets LOGPRINT_PRINTER for the length of a test (or removes it) and puts
// back what it was.
class PrinterCommandSetting {
 public:
  explicit PrinterCommandSetting(const std::optional<std::string>& command) {
    if (const char* old = std::getenv("LOGPRINT_PRINTER")) old_ = old;
    Set(command);
  }
  ~PrinterCommandSetting() { Set(old_); }
  PrinterCommandSetting(const PrinterCommandSetting&) = delete;
  PrinterCommandSetting& operator=(const PrinterCommandSetting&) = delete;

 private:
  static void Set(const std::optional<std::string>& command) {
    if (command) {
      setenv("LOGPRINT_PRINTER", command->c_str(), 1);
    } else {
      unsetenv("LOGPRINT_PRINTER");
    }
  }
  std::optional<std::string> old_;
};
