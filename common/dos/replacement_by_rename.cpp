// The replacement by a temporary file renamed over the old one, in the
// directory of the file the name reached, with everything the old file had.
#include <fcntl.h>
#include <sys/random.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <ctime>
#include <map>
#include <string>

#include "dos.h"
#include "host_io.h"
#include "replacement_internal.h"
#include "signals_held_back.h"

namespace {

// A hidden name that no configuration ever has: a dot, as much of the
// target's name as fits, a dot and six random characters.
constexpr std::size_t kRandomLength = 6;
constexpr std::size_t kKeptNameLength = NAME_MAX - 2 - kRandomLength;
// Tries before a directory full of stale temporary files gives up.
constexpr int kNameTries = 100;

std::string TemporaryName(std::string_view target_name) {
  constexpr std::string_view kLetters =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::array<unsigned char, kRandomLength> random{};
  if (getrandom(random.data(), random.size(), GRND_NONBLOCK) !=
      static_cast<ssize_t>(random.size())) {
    for (std::size_t i = 0; i < random.size(); ++i) {
      random[i] = static_cast<unsigned char>((getpid() >> i) ^ (clock() >> (i * 3)));
    }
  }
  std::string name = "." + std::string(target_name.substr(0, kKeptNameLength)) + ".";
  for (unsigned char r : random) name += kLetters[r % kLetters.size()];
  return name;
}

// A temporary file of a directory, removed unless it was renamed, also when
// an exception unwinds through its owner.
class TemporaryFile {
 public:
  explicit TemporaryFile(int directory_fd) : directory_fd_(directory_fd) {}
  ~TemporaryFile() { Remove(); }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  // A new name, never one that exists (a stale temporary file stays as it
  // is); 0 or the errno value.
  int Create(std::string_view target_name, mode_t mode) {
    for (int attempt = 0; attempt < kNameTries; ++attempt) {
      std::string name = TemporaryName(target_name);
      const SignalsHeldBack held;
      fd_ = openat(directory_fd_, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                   mode);
      if (fd_ >= 0) {
        name_ = std::move(name);
        ArmTemporaryUndo(directory_fd_, name_);
        return 0;
      }
      if (errno != EEXIST) return errno;
    }
    return EEXIST;
  }
  int fd() const { return fd_; }
  // Renames the file to target (over it, or never over anything); 0 or the errno value.
  int RenameTo(const std::string& target, bool replace) {
    const SignalsHeldBack held;
    if (!Rename(target, replace)) return errno;
    DisarmUndo();
    name_.clear();
    return 0;
  }

 private:
  // A file system without an exclusive rename gets a hard link, which never
  // replaces anything either, and the temporary name goes.
  bool Rename(const std::string& target, bool replace) const {
    if (replace) return renameat(directory_fd_, name_.c_str(), directory_fd_, target.c_str()) == 0;
    if (renameat2(directory_fd_, name_.c_str(), directory_fd_, target.c_str(), RENAME_NOREPLACE) ==
        0) {
      return true;
    }
    if (errno != EINVAL ||
        linkat(directory_fd_, name_.c_str(), directory_fd_, target.c_str(), 0) != 0) {
      return false;
    }
    unlinkat(directory_fd_, name_.c_str(), 0);
    return true;
  }
  void Remove() {
    const SignalsHeldBack held;
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    if (name_.empty()) return;
    unlinkat(directory_fd_, name_.c_str(), 0);
    DisarmUndo();
    name_.clear();
  }
  int directory_fd_;
  int fd_ = -1;
  std::string name_;
};

// A descriptor closed at the end of its scope.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// Makes the rename itself durable. Best effort: a directory the user may not
// read cannot be synced, and the file has still been renamed.
void SyncDirectory(int directory_fd) {
  const Descriptor directory(openat(directory_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (directory.get() >= 0) fsync(directory.get());
}

int WriteAndSync(int fd, std::string_view contents) {
  return WriteEveryByte(fd, contents) && fsync(fd) == 0 ? 0 : dos_code::kDiskWriteError;
}

// Every extended attribute with its value; false when one cannot be read
// (a file system without them has none).
bool ReadAttributes(int fd, std::map<std::string, std::string>& attributes) {
  attributes.clear();
  ssize_t size = flistxattr(fd, nullptr, 0);
  if (size < 0) return errno == ENOTSUP;
  std::string names(static_cast<std::size_t>(size), '\0');
  size = flistxattr(fd, names.data(), names.size());
  if (size < 0) return false;
  names.resize(static_cast<std::size_t>(size));
  for (std::size_t start = 0; start < names.size(); start = names.find('\0', start) + 1) {
    const std::string name = names.c_str() + start;
    ssize_t length = fgetxattr(fd, name.c_str(), nullptr, 0);
    if (length < 0) return false;
    std::string value(static_cast<std::size_t>(length), '\0');
    length = fgetxattr(fd, name.c_str(), value.data(), value.size());
    if (length < 0) return false;
    value.resize(static_cast<std::size_t>(length));
    attributes[name] = value;
  }
  return true;
}

// The new file gets exactly the old file's extended attributes: what it got
// at its creation (an inherited default ACL) goes, the old ones come over.
bool TakeOverAttributes(int old_fd, int new_fd) {
  std::map<std::string, std::string> old_attributes, new_attributes;
  if (!ReadAttributes(old_fd, old_attributes) || !ReadAttributes(new_fd, new_attributes)) {
    return false;
  }
  for (const auto& [name, value] : new_attributes) {
    if (old_attributes.count(name) == 0 && fremovexattr(new_fd, name.c_str()) != 0) return false;
  }
  for (const auto& [name, value] : old_attributes) {
    if (fsetxattr(new_fd, name.c_str(), value.data(), value.size(), 0) != 0) return false;
  }
  return ReadAttributes(new_fd, new_attributes) && new_attributes == old_attributes;
}

// Owner and group first (a change of owner clears the set-user-ID bit), then
// the attributes (an ACL sets the group bits), then the mode; false unless
// the new file ends with all of them as the old one had them.
bool TakeOverMetadata(int old_fd, const struct stat& old, int new_fd) {
  struct stat now {};
  if (fstat(new_fd, &now) != 0) return false;
  if ((now.st_uid != old.st_uid || now.st_gid != old.st_gid) &&
      fchown(new_fd, old.st_uid, old.st_gid) != 0) {
    return false;
  }
  if (!TakeOverAttributes(old_fd, new_fd) || fchmod(new_fd, old.st_mode & 07777) != 0) {
    return false;
  }
  return fstat(new_fd, &now) == 0 && now.st_uid == old.st_uid && now.st_gid == old.st_gid &&
         now.st_mode == old.st_mode;
}

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Where the file that the descriptor reached stands, as the kernel keeps it
// (never worked out from links by hand): its directory, opened, and its name
// there; a directory fd of -1 when it cannot be found or the name now stands
// for another file.
int ReachedDirectory(int fd, const struct stat& reached, std::string& name) {
  std::array<char, PATH_MAX> path{};
  const std::string link = "/proc/self/fd/" + std::to_string(fd);
  const ssize_t length = readlink(link.c_str(), path.data(), path.size() - 1);
  if (length <= 0 || static_cast<std::size_t>(length) >= path.size() - 1 || path[0] != '/') {
    return -1;
  }
  const std::string where(path.data(), static_cast<std::size_t>(length));
  const int directory_fd = open(DirectoryOfPath(where).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (directory_fd < 0) return -1;
  name = LastPartOfPath(where);
  struct stat entry {};
  if (fstatat(directory_fd, name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0 ||
      !SameFile(entry, reached)) {
    close(directory_fd);
    return -1;
  }
  return directory_fd;
}

// What may go wrong with a rename only for lack of rights or of a place:
// then a plain write in place still works.
bool CallsForWritingInPlace(int error_number) {
  return error_number == EACCES || error_number == EPERM || error_number == EBUSY ||
         error_number == EXDEV || error_number == ENAMETOOLONG;
}

}  // namespace

int CreateByRename(const std::string& host_path, std::string_view contents) {
  const Descriptor directory(
      open(DirectoryOfPath(host_path).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (directory.get() < 0) return DosCodeForPath(errno, host_path);
  const std::string name = LastPartOfPath(host_path);
  TemporaryFile temporary(directory.get());
  // Created as any new file is: the umask or the directory's default ACL apply.
  if (const int error = temporary.Create(name, 0666); error != 0) return DosCodeFromErrno(error);
  if (const int code = WriteAndSync(temporary.fd(), contents); code != 0) return code;
  // Something that appeared meanwhile (a link planted at the name) is never replaced.
  if (const int error = temporary.RenameTo(name, false); error != 0) {
    return error == EEXIST ? dos_code::kAccessDenied : DosCodeFromErrno(error);
  }
  SyncDirectory(directory.get());
  return 0;
}

int ReplaceByRename(int old_fd, const struct stat& old, std::string_view contents) {
  std::string name;
  const Descriptor directory(ReachedDirectory(old_fd, old, name));
  if (directory.get() < 0) return kWriteInPlace;
  // In a sticky directory a rename sidesteps what the directory protects.
  struct stat directory_info {};
  if (fstat(directory.get(), &directory_info) != 0 || (directory_info.st_mode & S_ISVTX) != 0) {
    return kWriteInPlace;
  }
  TemporaryFile temporary(directory.get());
  if (const int error = temporary.Create(name, 0600); error != 0) {
    return CallsForWritingInPlace(error) ? kWriteInPlace : DosCodeFromErrno(error);
  }
  if (!WriteEveryByte(temporary.fd(), contents)) return dos_code::kDiskWriteError;
  if (!TakeOverMetadata(old_fd, old, temporary.fd())) return kWriteInPlace;
  if (fsync(temporary.fd()) != 0) return dos_code::kDiskWriteError;
  struct stat entry {};
  if (fstatat(directory.get(), name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0 ||
      !SameFile(entry, old)) {
    return kWriteInPlace;
  }
  if (const int error = temporary.RenameTo(name, true); error != 0) {
    return CallsForWritingInPlace(error) ? kWriteInPlace : DosCodeFromErrno(error);
  }
  SyncDirectory(directory.get());
  return 0;
}
