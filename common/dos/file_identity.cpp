// What tells one version of a file from another: the same file (device and
// inode) with the same size and the same modification time, nanoseconds and
// all. A program that writes it, in place or by a rename, changes one of them.
#include <sys/stat.h>

#include <string>

#include "dos.h"

namespace {

FileIdentity IdentityOf(const struct stat& info) {
  FileIdentity identity;
  identity.known = true;
  identity.device = info.st_dev;
  identity.inode = info.st_ino;
  identity.size = info.st_size;
  identity.modified_seconds = info.st_mtim.tv_sec;
  identity.modified_nanoseconds = info.st_mtim.tv_nsec;
  return identity;
}

}  // namespace

FileIdentity IdentityOfDescriptor(int fd) {
  struct stat info {};
  return fstat(fd, &info) == 0 ? IdentityOf(info) : FileIdentity{};
}

FileIdentity IdentityOfName(std::string_view name) {
  int code = 0;
  const std::string path = HostPath(name, &code);
  struct stat info {};
  if (code != 0 || stat(path.c_str(), &info) != 0) return FileIdentity{};
  return IdentityOf(info);
}
