// A kernel setting (a file under /proc/sys) set for a test's lifetime and
// given its old value back afterwards.
#pragma once

#include <string>

class KernelSetting {
 public:
  // name as under /proc/sys: "fs/protected_symlinks".
  KernelSetting(const std::string& name, const std::string& value);
  ~KernelSetting();
  KernelSetting(const KernelSetting&) = delete;
  KernelSetting& operator=(const KernelSetting&) = delete;
  // False where the machine does not let the test change it (test `held()`
  // and skip with `error()`).
  bool held() const { return held_; }
  const std::string& error() const { return error_; }

 private:
  std::string path_, old_value_, error_;
  bool held_ = false;
};
