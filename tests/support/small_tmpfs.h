// A small tmpfs of its own for a test: full disks and read-only mounts that
// hold for root too.
#pragma once

#include <filesystem>
#include <string>

// Mounted on a directory made for it (needs root, as in CI); test `mounted()`
// and skip with `error()` where it cannot be.
class SmallTmpfs {
 public:
  explicit SmallTmpfs(std::filesystem::path mount_point, const char* options = "size=64k");
  ~SmallTmpfs();
  SmallTmpfs(const SmallTmpfs&) = delete;
  SmallTmpfs& operator=(const SmallTmpfs&) = delete;
  bool mounted() const { return mounted_; }
  const std::string& error() const { return error_; }
  bool MakeReadOnly();
  // Fills the file system with one file until no byte more fits.
  void Fill();

 private:
  std::filesystem::path mount_point_;
  bool mounted_ = false;
  std::string error_;
};
