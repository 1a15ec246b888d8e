// Scratch directories, small file systems and limits for the tests of the DOS services.
#pragma once

#include <fcntl.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "common/dos.h"

// A fresh directory under the system's temporary directory, made current for
// the test; the old current directory comes back and the directory goes.
class ScratchDirectory {
 public:
  ScratchDirectory() {
    old_cwd_ = std::filesystem::current_path();
    std::string pattern = (std::filesystem::temp_directory_path() / "dos_test.XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
    std::filesystem::current_path(path_);
  }
  ~ScratchDirectory() {
    std::error_code ignored;
    std::filesystem::current_path(old_cwd_, ignored);
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::filesystem::path old_cwd_;
  std::string path_;
};

inline void WriteHostFile(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string ReadHostFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream contents;
  contents << in.rdbuf();
  return contents.str();
}

// Every DOS service test starts with no pending code in a scratch directory.
class DosTest : public ::testing::Test {
 protected:
  void SetUp() override { dos = DosState{}; }
  ScratchDirectory scratch;
};

// A small tmpfs mounted on a directory of its own (needs root, as in CI).
class SmallTmpfs {
 public:
  explicit SmallTmpfs(const std::string& mount_point, const char* size = "size=64k")
      : mount_point_(mount_point) {
    std::filesystem::create_directory(mount_point_);
    mounted_ = mount("tmpfs", mount_point_.c_str(), "tmpfs", 0, size) == 0;
    if (!mounted_) error_ = std::strerror(errno);
  }
  ~SmallTmpfs() {
    if (mounted_) umount2(mount_point_.c_str(), MNT_DETACH);
  }
  SmallTmpfs(const SmallTmpfs&) = delete;
  SmallTmpfs& operator=(const SmallTmpfs&) = delete;
  bool mounted() const { return mounted_; }
  const std::string& error() const { return error_; }
  bool MakeReadOnly() {
    return mount("tmpfs", mount_point_.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) == 0;
  }
  // Fills the file system with one file until no byte more fits.
  void Fill() {
    int fd = open((mount_point_ + "/filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    char block[4096] = {};
    while (write(fd, block, sizeof block) > 0) {
    }
    while (write(fd, block, 1) > 0) {
    }
    close(fd);
  }

 private:
  std::string mount_point_;
  bool mounted_ = false;
  std::string error_;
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
