// The safe replacement of a file: the new contents go to a temporary file
// beside the real target, which is renamed over it once complete.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "dos.h"
#include "text_file_internal.h"

namespace {

// How many symbolic links are followed to the real file, as the kernel does.
constexpr int kMaxLinkHops = 40;

// The file a path finally stands for: a chain of symbolic links followed,
// also to a target that does not exist yet.
std::string FollowLinks(std::string path) {
  for (int hop = 0; hop < kMaxLinkHops; ++hop) {
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
    std::string link(static_cast<std::size_t>(info.st_size) + 256, '\0');
    ssize_t length = readlink(path.c_str(), link.data(), link.size());
    if (length < 0) return path;
    link.resize(static_cast<std::size_t>(length));
    path = link.front() == '/' ? link : DirectoryOfPath(path) + "/" + link;
  }
  return path;
}

mode_t CurrentUmask() {
  mode_t mask = umask(0);
  umask(mask);
  return mask;
}

// The replacement gets the old file's owner (best effort: only root may give
// a file away) and permissions; a new file what a plain create would give.
int TakeOverAttributes(int fd, const std::string& target) {
  struct stat old_file {};
  if (stat(target.c_str(), &old_file) != 0) {
    return fchmod(fd, 0666 & ~CurrentUmask()) == 0 ? 0 : DosCodeFromErrno(errno);
  }
  if (old_file.st_uid != geteuid() || old_file.st_gid != getegid()) {
    [[maybe_unused]] int ignored = fchown(fd, old_file.st_uid, old_file.st_gid);
  }
  return fchmod(fd, old_file.st_mode & 07777) == 0 ? 0 : DosCodeFromErrno(errno);
}

// Writes out, syncs and closes the temporary file; 0 or the DOS code of the first failure.
int FinishTemporaryFile(TextFile& file) {
  int code = 0;
  if (!WriteBuffer(file) || fsync(file.fd) != 0) code = dos_code::kDiskWriteError;
  if (code == 0) code = TakeOverAttributes(file.fd, file.target_path);
  if (close(file.fd) != 0 && code == 0) code = dos_code::kDiskWriteError;
  return code;
}

// Makes the rename itself durable. Best effort: a file system that cannot
// sync a directory has still renamed the file.
void SyncDirectory(const std::string& directory) {
  int fd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

// The host file a replacement of the name writes: the real target of any
// links; empty with the code left pending when the name cannot be replaced.
std::string ReplacementTarget(const TextFile& file, struct stat& info) {
  std::string path;
  if (!FileHostPath(file, path)) return {};
  std::string target = FollowLinks(path);
  info = {};
  if (stat(target.c_str(), &info) != 0 && errno != ENOENT) {
    SetIoResult(DosCodeFromErrno(errno));
    return {};
  }
  // A file the user may not write stays as it is, as it would with a plain
  // create; renaming over it would sidestep its permissions.
  const bool exists = info.st_mode != 0;
  const bool writable = !exists || faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) == 0;
  if (S_ISDIR(info.st_mode) || !writable) {
    SetIoResult(dos_code::kAccessDenied);
    return {};
  }
  return target;
}

// A new hidden file beside the target; -1 with the code left pending.
int CreateTemporaryBeside(const std::string& target, std::string& temporary) {
  temporary = DirectoryOfPath(target) + "/." + LastPartOfPath(target) + ".XXXXXX";
  const int fd = mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) SetIoResult(DosCodeForPath(errno, target));
  return fd;
}

}  // namespace

void OpenReplacement(TextFile& file) {
  if (!file.assigned) return SetIoResult(dos_code::kFileNotAssigned);
  if (DeviceFromName(file.Name.view()) != DeviceKind::kNone) return OpenForWriting(file);
  CloseIfOpen(file);
  struct stat info {};
  const std::string target = ReplacementTarget(file, info);
  if (target.empty()) return;
  // A device file or a pipe cannot be renamed over; it is written in place.
  if (info.st_mode != 0 && !S_ISREG(info.st_mode)) return OpenForWriting(file);
  std::string temporary;
  const int fd = CreateTemporaryBeside(target, temporary);
  if (fd < 0) return;
  MarkOpen(file, TextFile::Mode::kOutput, DeviceKind::kNone, fd);
  file.temporary_path = temporary;
  file.target_path = target;
}
void CommitReplacement(TextFile& file) {
  if (!file.assigned) return SetIoResult(dos_code::kFileNotAssigned);
  // Without a replacement in progress (a device, a file written in place)
  // closing is all there is to do.
  if (file.temporary_path.empty()) return CloseFile(file);
  int code = FinishTemporaryFile(file);
  if (code == 0 && rename(file.temporary_path.c_str(), file.target_path.c_str()) != 0) {
    code = DosCodeFromErrno(errno);
  }
  if (code == 0) {
    SyncDirectory(DirectoryOfPath(file.target_path));
  } else {
    unlink(file.temporary_path.c_str());
    SetIoResult(code);
  }
  MarkClosed(file);
}

void AbandonReplacement(TextFile& file) {
  if (!file.assigned) return SetIoResult(dos_code::kFileNotAssigned);
  if (file.temporary_path.empty()) return CloseFile(file);
  // The contents are being thrown away, so a failing close does not matter.
  close(file.fd);
  unlink(file.temporary_path.c_str());
  MarkClosed(file);
}
