// The fixture of the DOS service tests, a limit on open files, and
// environment variables (the printer's command among them) held for a test.
#pragma once

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>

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

// Sets an environment variable for the length of a test (or removes it) and
// puts back what it was.
class EnvironmentSetting {
 public:
  EnvironmentSetting(std::string name, const std::optional<std::string>& value)
      : name_(std::move(name)) {
    if (const char* old = std::getenv(name_.c_str())) old_ = old;
    Set(value);
  }
  ~EnvironmentSetting() { Set(old_); }
  EnvironmentSetting(const EnvironmentSetting&) = delete;
  EnvironmentSetting& operator=(const EnvironmentSetting&) = delete;

 private:
  void Set(const std::optional<std::string>& value) {
    if (value) {
      setenv(name_.c_str(), value->c_str(), 1);
    } else {
      unsetenv(name_.c_str());
    }
  }
  std::string name_;
  std::optional<std::string> old_;
};

// Sets LOGPRINT_PRINTER for the length of a test (or removes it) and puts
// back what it was.
class PrinterCommandSetting : public EnvironmentSetting {
 public:
  explicit PrinterCommandSetting(const std::optional<std::string>& command)
      : EnvironmentSetting("LOGPRINT_PRINTER", command) {}
};
