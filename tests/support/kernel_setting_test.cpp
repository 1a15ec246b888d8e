// Kernel settings held for a test: the old value back only where nobody
// changed it meanwhile, and one holder on the machine at a time.
#include "kernel_setting.h"

#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "host_files.h"
#include "scratch_directory.h"

namespace {

class KernelSettingTest : public testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(scratch_.path() / "sys/fs");
    std::filesystem::create_directories(scratch_.path() / "lock");
    places_.settings = (scratch_.path() / "sys").string();
    places_.locks = (scratch_.path() / "lock").string();
    SetValue("0");
  }
  std::string Value() { return ReadWholeFile(scratch_.path() / "sys/fs/protected_symlinks"); }
  void SetValue(const std::string& value) {
    WriteWholeFile(scratch_.path() / "sys/fs/protected_symlinks", value + "\n");
  }

  ScratchDirectory scratch_;
  KernelSetting::Places places_;
};

TEST_F(KernelSettingTest, TheOldValueComesBackOnlyWhereNobodyChangedItMeanwhile) {
  struct Case {
    const char* name;
    const char* changed_meanwhile;  // null: nobody changes it
    const char* after;
  };
  const Case cases[] = {
      {"unchanged", nullptr, "0\n"},
      {"changed by someone else", "2", "2\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetValue("0");
    {
      const KernelSetting setting("fs/protected_symlinks", "1", places_);
      ASSERT_TRUE(setting.held()) << setting.error();
      EXPECT_EQ(Value(), "1\n");
      if (c.changed_meanwhile != nullptr) SetValue(c.changed_meanwhile);
    }
    EXPECT_EQ(Value(), c.after);
  }
}

TEST_F(KernelSettingTest, ASettingThatCannotBeReadIsNotHeld) {
  const KernelSetting setting("fs/no_such_setting", "1", places_);
  EXPECT_FALSE(setting.held());
  EXPECT_NE(setting.error().find("cannot be read"), std::string::npos) << setting.error();
  EXPECT_FALSE(std::filesystem::exists(scratch_.path() / "sys/fs/no_such_setting"));
}

TEST(KernelSettingLockTest, ASettingOfTheMachineHeldWithoutItsResourceLockFails) {
  // As ctest tells a test without the RESOURCE_LOCK: the machine's setting
  // is not touched, and the test fails with what to do.
  const char* before = std::getenv("CFGEDIT_RESOURCE_LOCKS");
  const std::string saved = before != nullptr ? before : "";
  setenv("CFGEDIT_RESOURCE_LOCKS", "", 1);
  try {
    const KernelSetting setting("fs/protected_symlinks", "1");
    ADD_FAILURE() << "held without the lock";
  } catch (const std::logic_error& error) {
    EXPECT_NE(std::string(error.what()).find("MACHINE_WIDE"), std::string::npos) << error.what();
  }
  if (before != nullptr) {
    setenv("CFGEDIT_RESOURCE_LOCKS", saved.c_str(), 1);
  } else {
    unsetenv("CFGEDIT_RESOURCE_LOCKS");
  }
}

// The first word of /proc/PID/syscall: the number of the system call the
// process is blocked in.
long SystemCallOf(pid_t pid) {
  const std::string line = ReadWholeFile("/proc/" + std::to_string(pid) + "/syscall");
  return line.empty() || line[0] < '0' || line[0] > '9' ? -1 : std::stol(line);
}

TEST_F(KernelSettingTest, ASecondHolderWaitsAndFindsTheMachinesOwnValue) {
  // Two test runs at once: the second holder must neither set the value
  // under the first nor take the first one's value for the machine's, which
  // it would then "restore" for good. The second is a process of its own,
  // as another run's is, started before the first holds the setting (a
  // child made later would share the first one's lock); it tries once told.
  int go[2];
  ASSERT_EQ(pipe(go), 0);
  const pid_t second = fork();
  if (second == 0) {
    close(go[1]);
    char byte = 0;
    if (read(go[0], &byte, 1) != 1) _exit(2);
    bool held = false;
    {
      const KernelSetting setting("fs/protected_symlinks", "2", places_);
      held = setting.held() && Value() == "2\n";
    }
    _exit(held ? 0 : 1);
  }
  ASSERT_GT(second, 0);
  close(go[0]);
  {
    const KernelSetting first("fs/protected_symlinks", "1", places_);
    ASSERT_TRUE(first.held()) << first.error();
    ASSERT_EQ(write(go[1], "g", 1), 1);
    // Bounded: a second holder that never blocks fails below, not here.
    for (int tries = 0; tries < 1000 && SystemCallOf(second) != SYS_flock; ++tries) usleep(10000);
    EXPECT_EQ(SystemCallOf(second), SYS_flock) << "the second holder does not wait for the first";
    EXPECT_EQ(Value(), "1\n");
  }
  close(go[1]);
  int status = 0;
  ASSERT_EQ(waitpid(second, &status, 0), second);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the second holder did not set it";
  EXPECT_EQ(Value(), "0\n") << "the machine's own value is back";
}

}  // namespace
