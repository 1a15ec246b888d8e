// Small tmpfs mounts for tests.
#include "small_tmpfs.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

// Mounts a tmpfs on a directory it creates, can fill it or turn it read-only, and detaches it on
// destruction, leaving the directory itself in place.
SmallTmpfs::SmallTmpfs(std::filesystem::path mount_point, const char* options)
    : mount_point_(std::move(mount_point)) {
  std::filesystem::create_directory(mount_point_);
  mounted_ = mount("tmpfs", mount_point_.c_str(), "tmpfs", 0, options) == 0;
  if (!mounted_) error_ = std::strerror(errno);
}

SmallTmpfs::~SmallTmpfs() {
  // MNT_DETACH takes the mount out of the tree even while files on it are still open.
  if (mounted_) umount2(mount_point_.c_str(), MNT_DETACH);
}

bool SmallTmpfs::MakeReadOnly() {
  // MS_REMOUNT changes the existing mount, so its files stay.
  return mount("tmpfs", mount_point_.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) == 0;
}

void SmallTmpfs::Fill() {
  int fd = open((mount_point_ / "filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return;
  char block[4096] = {};
  // Whole blocks first, then single bytes into the last partial block.
  while (write(fd, block, sizeof block) > 0) {
  }
  while (write(fd, block, 1) > 0) {
  }
  close(fd);
}
