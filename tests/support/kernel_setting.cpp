// Kernel settings held for a test, one holder on the machine at a time.
#include "kernel_setting.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string_view>

namespace {

// The setting's value as one word, as the kernel shows it ("" when unreadable).
std::string ReadSetting(const std::string& path) {
  std::ifstream file(path);
  std::string value;
  file >> value;
  return value;
}

// Saves a setting's old value, writes the new one, and writes the old one back on destruction only
// if the change succeeded.
bool WriteSetting(const std::string& path, const std::string& value) {
  std::ofstream file(path);
  file << value << '\n';
  // Closing flushes the buffered text, so a refusal by the kernel shows up only after it.
  file.close();
  return !file.fail();
}

// The lock file of a setting: "fs/protected_symlinks" locks
// "cfgedit-tests.fs.protected_symlinks.lock".
std::string LockPath(const std::string& name, const std::string& locks) {
  std::string file = name;
  std::replace(file.begin(), file.end(), '/', '.');
  return locks + "/cfgedit-tests." + file + ".lock";
}

// Opens the lock file, made by whichever holder comes first. An existing one
// is opened without O_CREAT: in a sticky directory that anyone may write,
// the kernel may refuse O_CREAT on a file of another user.
int OpenLockFile(const std::string& path) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0 || errno != ENOENT) return fd;
    const int made = open(path.c_str(), O_RDONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (made >= 0 || errno != EEXIST) return made;
  }
  return -1;
}

}  // namespace

KernelSetting::KernelSetting(const std::string& name, const std::string& value)
    : KernelSetting(name, value, Places{}) {}

KernelSetting::KernelSetting(const std::string& name, const std::string& value,
                             const Places& places)
    : path_(places.settings + "/" + name) {
  if (places.settings == Places{}.settings) RequireResourceLock();
  if (!Lock(name, places.locks)) return;
  old_value_ = ReadSetting(path_);
  if (old_value_.empty()) {
    error_ = path_ + " cannot be read";
  } else if (!WriteSetting(path_, value)) {
    error_ = path_ + " cannot be set: " + std::strerror(errno);
  } else {
    written_value_ = ReadSetting(path_);
    held_ = true;
    return;
  }
  Unlock();
}

KernelSetting::~KernelSetting() {
  if (held_ && ReadSetting(path_) == written_value_) WriteSetting(path_, old_value_);
  Unlock();
}

// Under ctest every test is told its RESOURCE_LOCKs (cfgedit_test_program);
// one that holds a setting of the machine without the lock would run beside
// another that holds it, so it fails at once, naming what to add.
void KernelSetting::RequireResourceLock() {
  const char* locks = std::getenv("CFGEDIT_RESOURCE_LOCKS");
  if (locks == nullptr || std::string_view(locks).find(kResourceLock) != std::string_view::npos) {
    return;
  }
  throw std::logic_error("a test that holds " + path_ + " runs without the ctest RESOURCE_LOCK " +
                         std::string(kResourceLock) +
                         ": name it MACHINE_WIDE in its cfgedit_unit_tests call");
}

bool KernelSetting::Lock(const std::string& name, const std::string& locks) {
  const std::string path = LockPath(name, locks);
  lock_fd_ = OpenLockFile(path);
  if (lock_fd_ < 0) {
    error_ = path + " cannot be opened: " + std::strerror(errno);
    return false;
  }
  int locked;
  do {
    locked = flock(lock_fd_, LOCK_EX);
  } while (locked != 0 && errno == EINTR);
  if (locked == 0) return true;
  error_ = path + " cannot be locked: " + std::strerror(errno);
  Unlock();
  return false;
}

void KernelSetting::Unlock() {
  if (lock_fd_ >= 0) close(lock_fd_);
  lock_fd_ = -1;
}
