// The safe replacement of a file: the name is opened through the kernel, so
// that its link protection and the file's permissions apply, and the file
// that open reached gets the new contents once they are complete.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "dos.h"
#include "replacement_internal.h"
#include "text_file_internal.h"

namespace {

// Opens what the name reaches, for reading and writing where the user may
// read it, for writing alone where not; -1 with errno set.
int OpenReachedFile(const std::string& path) {
  // A named pipe would wait for a reader; the flag goes once it is open.
  constexpr int kFlags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  int fd = open(path.c_str(), O_RDWR | kFlags);
  if (fd < 0 && errno == EACCES) fd = open(path.c_str(), O_WRONLY | kFlags);
  if (fd >= 0) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

// The code for a name whose open found no file: 0 when nothing at all
// stands there, so that a new file is made; 5 for a dangling link, for
// following it would create a file wherever it points.
int CodeForMissingFile(const std::string& path) {
  struct stat entry {};
  if (lstat(path.c_str(), &entry) == 0) return dos_code::kAccessDenied;
  const int code = DosCodeForPath(ENOENT, path);
  return code == dos_code::kFileNotFound ? 0 : code;
}

// A file of several names is written in place so that every name sees the
// new contents; else the rename, unless it cannot keep all the old file had.
// A file removed since the open has no name left: the name gets a new file.
int ReplaceReachedFile(int fd, const std::string& host_path, std::string_view contents) {
  struct stat old {};
  if (fstat(fd, &old) != 0) return DosCodeFromErrno(errno);
  if (old.st_nlink == 0) return CreateByRename(host_path, contents);
  if (old.st_nlink == 1) {
    const int code = ReplaceByRename(fd, old, contents);
    if (code != kWriteInPlace) return code;
  }
  return WriteInPlace(fd, old, contents);
}

}  // namespace

bool NameIsPresent(std::string_view name) {
  int code = 0;
  const std::string path = HostPath(name, &code);
  if (code != 0) return false;
  struct stat entry {};
  if (lstat(path.c_str(), &entry) == 0) return !S_ISDIR(entry.st_mode);
  return errno != ENOENT && errno != ENOTDIR;
}

void OpenReplacement(TextFile& file) {
  if (!file.assigned) return SetIoResult(dos_code::kFileNotAssigned);
  if (DeviceFromName(file.Name.view()) != DeviceKind::kNone) return OpenForWriting(file);
  CloseIfOpen(file);
  std::string path;
  if (!FileHostPath(file, path)) return;
  const int fd = OpenReachedFile(path);
  if (fd < 0) {
    const int code = errno == ENOENT ? CodeForMissingFile(path) : DosCodeForPath(errno, path);
    if (code != 0) return SetIoResult(code);
  }
  MarkOpen(file, TextFile::Mode::kOutput, DeviceKind::kNone, fd);
  struct stat info {};
  // A device file or a pipe cannot be renamed over; it is written as it stands.
  if (fd >= 0 && (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))) return;
  file.replacing = true;
  file.host_path = path;
}

void CommitReplacement(TextFile& file) {
  if (!file.assigned) return SetIoResult(dos_code::kFileNotAssigned);
  if (!file.replacing) return CloseFile(file);
  const std::string contents = std::move(file.buffer);
  const int code = file.fd < 0 ? CreateByRename(file.host_path, contents)
                               : ReplaceReachedFile(file.fd, file.host_path, contents);
  if (file.fd >= 0) close(file.fd);
  MarkClosed(file);
  SetIoResult(code);
}

void AbandonReplacement(TextFile& file) {
  if (!file.assigned) return SetIoResult(dos_code::kFileNotAssigned);
  if (!file.replacing) return CloseFile(file);
  // Nothing has been written to the file yet, so a failing close does not matter.
  if (file.fd >= 0) close(file.fd);
  MarkClosed(file);
}
