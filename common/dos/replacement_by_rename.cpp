// The replacement by a temporary file renamed over the old one, in the
// directory of the file the name reached, with everything the old file had.
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <map>
#include <string>
#include <string_view>

#include "dos.h"
#include "host_io.h"
#include "replacement_internal.h"
#include "signals_held_back.h"

namespace {

int WriteAndSync(int fd, const NewContents& contents) {
  return WriteContents(fd, contents) && RetryingOnInterrupt([&] { return fsync(fd); }) == 0
             ? 0
             : dos_code::kDiskWriteError;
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
  for (const auto& attribute : old_attributes) {
    const std::string& name = attribute.first;
    const std::string& value = attribute.second;
    if (RetryingOnInterrupt(
            [&] { return fsetxattr(new_fd, name.c_str(), value.data(), value.size(), 0); }) != 0) {
      return false;
    }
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
      RetryingOnInterrupt([&] { return fchown(new_fd, old.st_uid, old.st_gid); }) != 0) {
    return false;
  }
  if (!TakeOverAttributes(old_fd, new_fd) ||
      RetryingOnInterrupt([&] { return fchmod(new_fd, old.st_mode & 07777); }) != 0) {
    return false;
  }
  return fstat(new_fd, &now) == 0 && now.st_uid == old.st_uid && now.st_gid == old.st_gid &&
         now.st_mode == old.st_mode;
}

// The inode flags a user may change (chattr's S, d, A, ...) as the old file
// has them; false when the new file cannot take them all. A file system
// without inode flags has none to keep.
bool TakeOverFlags(int old_fd, int new_fd) {
  constexpr int kChangeable = FS_FL_USER_MODIFIABLE;
  int old_flags = 0, new_flags = 0;
  if (ioctl(old_fd, FS_IOC_GETFLAGS, &old_flags) != 0) return true;
  if (ioctl(new_fd, FS_IOC_GETFLAGS, &new_flags) != 0) return false;
  const int wanted = (new_flags & ~kChangeable) | (old_flags & kChangeable);
  if (wanted != new_flags &&
      RetryingOnInterrupt([&] { return ioctl(new_fd, FS_IOC_SETFLAGS, &wanted); }) != 0) {
    return false;
  }
  return ioctl(new_fd, FS_IOC_GETFLAGS, &new_flags) == 0 &&
         (new_flags & kChangeable) == (old_flags & kChangeable);
}

// The rename that gives the file its new contents, and with it the bytes
// saved: nothing comes between the two. 0 or the errno value.
int GiveByRename(TemporaryEntry& temporary, const std::string& name, bool replace,
                 std::string_view bytes) {
  const SignalsHeldBack held;
  const int error = RenameTemporary(temporary, name, replace);
  if (error == 0) SettleEmergencyCopy(bytes);
  return error;
}

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// What may go wrong with a rename only for lack of rights, of a place or of
// an inode: then a plain write in place still works.
bool CallsForWritingInPlace(int error_number) {
  return error_number == EACCES || error_number == EPERM || error_number == EBUSY ||
         error_number == EXDEV || error_number == ENAMETOOLONG || error_number == ENOSPC ||
         error_number == EDQUOT;
}

}  // namespace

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

// A sticky directory protects each user's names from the others: a rename
// there replaces only the user's own file, for root too (who owns /tmp and
// may rename anything in it).
bool RenameKeepsFile(int directory_fd, const struct stat& old) {
  if (old.st_nlink != 1) return false;
  struct stat directory {};
  if (fstat(directory_fd, &directory) != 0) return false;
  return (directory.st_mode & S_ISVTX) == 0 || old.st_uid == geteuid();
}

int CreateByRename(const std::string& host_path, const NewContents& contents) {
  // The directory is reached again by the rule's own walk: one of its parts
  // may have been swapped for a planted link since the name was looked at.
  const Descriptor directory(
      OpenFollowingLinkRule(DirectoryOfPath(host_path) + "/", O_PATH | O_DIRECTORY));
  if (directory.get() < 0) return DosCodeForPath(errno, host_path);
  const std::string name = LastPartOfPath(host_path);
  RemoveStaleTemporaries(directory.get(), name);
  TemporaryFile temporary(directory.get());
  // Created as any new file is: the umask or the directory's default ACL apply.
  if (const int error = CreateTemporary(directory.get(), name, 0666, temporary.entry());
      error != 0) {
    return WriteFailureCode(error);
  }
  if (const int code = WriteAndSync(temporary.fd(), contents); code != 0) return code;
  // Something that appeared meanwhile (a link planted at the name) is never replaced.
  if (const int error = GiveByRename(temporary.entry(), name, false, contents.bytes); error != 0) {
    return error == EEXIST ? dos_code::kAccessDenied : WriteFailureCode(error);
  }
  return SyncDirectory(directory.get());
}

int FinishByRename(int old_fd, const struct stat& old, int directory_fd, const std::string& name,
                   TemporaryEntry& temporary, std::string_view bytes) {
  if (!TakeOverFlags(old_fd, temporary.fd) || !TakeOverMetadata(old_fd, old, temporary.fd)) {
    return kWriteInPlace;
  }
  if (RetryingOnInterrupt([&] { return fsync(temporary.fd); }) != 0) {
    return dos_code::kDiskWriteError;
  }
  // Another program's file renamed to the name meanwhile is not replaced.
  struct stat entry {};
  if (fstatat(directory_fd, name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0 ||
      !SameFile(entry, old)) {
    return dos_code::kAccessDenied;
  }
  if (const int error = GiveByRename(temporary, name, true, bytes); error != 0) {
    return CallsForWritingInPlace(error) ? kWriteInPlace : WriteFailureCode(error);
  }
  return SyncDirectory(directory_fd);
}

int ReplaceByRename(int old_fd, const struct stat& old, int directory_fd, const std::string& name,
                    const NewContents& contents) {
  TemporaryFile temporary(directory_fd);
  if (const int error = CreateTemporary(directory_fd, name, 0600, temporary.entry()); error != 0) {
    return CallsForWritingInPlace(error) ? kWriteInPlace : WriteFailureCode(error);
  }
  if (!WriteContents(temporary.fd(), contents)) return dos_code::kDiskWriteError;
  return FinishByRename(old_fd, old, directory_fd, name, temporary.entry(), contents.bytes);
}
