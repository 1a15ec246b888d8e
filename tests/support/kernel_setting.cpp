// Kernel settings held for a test.
#include "kernel_setting.h"

#include <cerrno>
#include <cstring>
#include <fstream>

namespace {

// Saves a setting's old value, writes the new one, and writes the old one back on destruction only
// if the change succeeded.
bool WriteSetting(const std::string& path, const std::string& value) {
  std::ofstream file(path);
  file << value << '\n';
  // Closing flushes the buffered text, so a refusal by the kernel shows up only after it.
  file.close();
  return !file.fail();
}

}  // namespace

KernelSetting::KernelSetting(const std::string& name, const std::string& value)
    : path_("/proc/sys/" + name) {
  std::ifstream current(path_);
  if (!(current >> old_value_)) {
    error_ = path_ + " cannot be read";
    return;
  }
  held_ = WriteSetting(path_, value);
  if (!held_) error_ = path_ + " cannot be set: " + std::strerror(errno);
}

KernelSetting::~KernelSetting() {
  if (held_) WriteSetting(path_, old_value_);
}
