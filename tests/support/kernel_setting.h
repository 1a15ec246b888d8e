// A kernel setting (a file under /proc/sys) set for a test's lifetime and
// given its old value back afterwards.
//
// The machine has one value for every program on it, and test runs of other
// checkouts (or CI) may run at the same time. So a holder first takes a lock
// that every holder of that setting on the machine shares (a file in
// /run/lock), and waits for it while someone else holds the setting; and at
// the end it puts the old value back only if the setting still has the value
// it wrote, so that a change someone else made meanwhile stays. Inside one
// ctest run the tests that hold a setting also carry the RESOURCE_LOCK
// `kernel_settings` (MACHINE_WIDE in cfgedit_unit_tests), so that they do not
// take up the run's parallel slots waiting for each other; one that holds a
// setting without it fails (std::logic_error).
#pragma once

#include <string>
#include <string_view>

class KernelSetting {
 public:
  // Where the settings and the machine's locks are; a test of this class
  // points both into a scratch directory.
  struct Places {
    std::string settings = "/proc/sys";
    std::string locks = "/run/lock";
  };

  // name as under /proc/sys: "fs/protected_symlinks".
  KernelSetting(const std::string& name, const std::string& value);
  KernelSetting(const std::string& name, const std::string& value, const Places& places);
  ~KernelSetting();
  KernelSetting(const KernelSetting&) = delete;
  KernelSetting& operator=(const KernelSetting&) = delete;
  // False where the machine does not let the test change it (test `held()`
  // and skip with `error()`).
  bool held() const { return held_; }
  const std::string& error() const { return error_; }

 private:
  static constexpr std::string_view kResourceLock = "kernel_settings";

  void RequireResourceLock();
  bool Lock(const std::string& name, const std::string& locks);
  void Unlock();

  std::string path_, old_value_, written_value_, error_;
  int lock_fd_ = -1;
  bool held_ = false;
};
