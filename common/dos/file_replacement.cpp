// The safe replacement of a file, a record of its own beside the text file:
// the name is opened with the rule of shared sticky directories applied to
// its links and the file's permissions checked by the kernel, the new
// contents wait in the record (or, streamed, in a staging file), and the
// file that open reached gets them once they are complete.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <string>
#include <utility>

#include "dos.h"
#include "host_io.h"
#include "replacement_internal.h"
#include "text_file_internal.h"

namespace {

using Target = FileReplacement::Target;

bool IsPipe(int fd) {
  struct stat info {};
  return fstat(fd, &info) == 0 && S_ISFIFO(info.st_mode);
}

// Opens what the name reaches, for reading and writing where the user may
// read it, for writing alone where not; -1 with errno set. Nothing waits: a
// named pipe is opened for writing only, which fails at once (ENXIO) when
// nobody reads it.
int OpenReachedFile(const std::string& path) {
  constexpr int kFlags = O_NOCTTY | O_NONBLOCK;
  int fd = OpenFollowingLinkRule(path, O_RDWR | kFlags);
  if (fd < 0 && errno == EACCES) fd = OpenFollowingLinkRule(path, O_WRONLY | kFlags);
  if (fd >= 0 && IsPipe(fd)) {
    close(fd);
    fd = OpenFollowingLinkRule(path, O_WRONLY | kFlags);
  }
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

// A named pipe nobody reads, or a device file without its device, is
// denied; every other failure has its usual code.
int CodeForUnopened(int error_number, const std::string& path) {
  if (error_number == ENXIO) return dos_code::kAccessDenied;
  return DosCodeForPath(error_number, path);
}

int CodeForFailedOpen(int error_number, const std::string& path) {
  if (error_number == ENOENT) return CodeForMissingFile(path);
  return CodeForUnopened(error_number, path);
}

// A device file or a pipe cannot be renamed over; it is written as it stands.
Target TargetOfReachedFile(int fd) {
  if (fd < 0) return Target::kFile;
  struct stat info {};
  return fstat(fd, &info) == 0 && S_ISREG(info.st_mode) ? Target::kFile : Target::kAsItStands;
}

// The whole path of the file the descriptor reached, as the kernel knows
// it; the host path when it cannot tell.
std::string WholePath(int fd, const std::string& host_path) {
  std::array<char, PATH_MAX> path{};
  const std::string link = "/proc/self/fd/" + std::to_string(fd);
  const ssize_t length = readlink(link.c_str(), path.data(), path.size() - 1);
  if (length <= 0 || path[0] != '/') return host_path;
  return std::string(path.data(), static_cast<std::size_t>(length));
}

// A file of several names is written in place so that every name sees the
// new contents; else the rename, unless it cannot keep all the old file had.
// A file removed since the open has no name left: the name gets a new file.
int ReplaceReachedFile(int fd, const std::string& host_path, const NewContents& contents) {
  struct stat old {};
  if (fstat(fd, &old) != 0) return DosCodeFromErrno(errno);
  if (old.st_nlink == 0) return CreateByRename(host_path, contents);
  std::string name;
  const Descriptor directory(ReachedDirectory(fd, old, name));
  if (directory.get() >= 0) {
    RemoveStaleTemporaries(directory.get(), name);
    if (RenameKeepsFile(directory.get(), old)) {
      const int code = ReplaceByRename(fd, old, directory.get(), name, contents);
      if (code != kWriteInPlace) return code;
    }
  }
  return WriteInPlace(fd, directory.get(), name, WholePath(fd, host_path), contents);
}

// The staging file of a streamed replacement, as a temporary file of the
// record.
TemporaryEntry StagingEntry(const FileReplacement& replacement) {
  TemporaryEntry entry;
  entry.directory_fd = replacement.staging_directory_fd;
  entry.fd = replacement.staging_fd;
  entry.name = replacement.staging_name;
  return entry;
}

void KeepStagingEntry(FileReplacement& replacement, const TemporaryEntry& entry) {
  replacement.staging_fd = entry.fd;
  replacement.staging_name = entry.name;
}

// A staging file that no name shows, for contents written in place at the
// commit: in the cache directory, else beside the file.
int OpenUnnamedStaging(int directory_fd) {
  const Descriptor cache(OpenCacheDirectory());
  for (int where : {cache.get(), directory_fd}) {
    if (where < 0) continue;
    const int fd = RetryingOnInterrupt(
        [&] { return openat(where, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600); });
    if (fd >= 0) return fd;
  }
  return -1;
}

// An existing file's staging: the temporary file that will be renamed over
// it, where the rename keeps everything; else an unnamed file whose bytes
// the commit writes in place. 0 or the DOS code.
int StageExistingFile(FileReplacement& replacement) {
  struct stat old {};
  if (fstat(replacement.fd, &old) != 0) return DosCodeFromErrno(errno);
  const int directory_fd = ReachedDirectory(replacement.fd, old, replacement.reached_name);
  replacement.staging_directory_fd = directory_fd;
  if (directory_fd >= 0) {
    RemoveStaleTemporaries(directory_fd, replacement.reached_name);
    if (RenameKeepsFile(directory_fd, old)) {
      TemporaryEntry entry;
      const int error = CreateTemporary(directory_fd, replacement.reached_name, 0600, entry);
      if (error == 0) {
        KeepStagingEntry(replacement, entry);
        return 0;
      }
    }
  }
  replacement.staging_fd = OpenUnnamedStaging(directory_fd);
  return replacement.staging_fd >= 0 ? 0 : dos_code::kDiskWriteError;
}

// A streamed replacement's contents, already in its staging file, given to
// the file; 0 or the DOS code.
int CommitStaging(FileReplacement& replacement) {
  const NewContents staged{{}, replacement.staging_fd};
  TemporaryEntry entry = StagingEntry(replacement);
  if (RetryingOnInterrupt([&] { return fsync(entry.fd); }) != 0) return dos_code::kDiskWriteError;
  struct stat old {};
  if (fstat(replacement.fd, &old) != 0) return DosCodeFromErrno(errno);
  if (old.st_nlink == 0) return CreateByRename(replacement.host_path, staged);
  int code = kWriteInPlace;
  if (!entry.name.empty()) {
    code = FinishByRename(replacement.fd, old, entry.directory_fd, replacement.reached_name, entry,
                          {});
    KeepStagingEntry(replacement, entry);
  }
  if (code != kWriteInPlace) return code;
  return WriteInPlace(replacement.fd, replacement.staging_directory_fd, replacement.reached_name,
                      WholePath(replacement.fd, replacement.host_path), staged);
}

// A DOS device is not replaced: it gets the contents as a text file opened
// on it would, each failure leaving its code.
void WriteToDevice(const std::string& name, std::string_view contents) {
  TextFile device;
  AssignFile(device, name);
  OpenForWriting(device);
  if (device.mode == TextFile::Mode::kClosed) return;
  WriteFileBlock(device, contents);
  CloseFile(device);
}

// Gives the contents to the file that the open reached, or to a new file of
// the name; 0 or the DOS code. A file written as it stands takes them only
// once its close succeeds; the other ways sync what they wrote themselves.
int GiveContents(FileReplacement& replacement) {
  if (replacement.staging_fd >= 0) return CommitStaging(replacement);
  const NewContents contents{replacement.buffer};
  if (replacement.target == Target::kAsItStands) {
    const bool written = WriteAll(replacement.fd, contents.bytes);
    const bool closed = close(replacement.fd) == 0;
    replacement.fd = -1;
    return written && closed ? 0 : dos_code::kDiskWriteError;
  }
  if (replacement.fd < 0) return CreateByRename(replacement.host_path, contents);
  return ReplaceReachedFile(replacement.fd, replacement.host_path, contents);
}

// One write statement: blanks up to the width, then the item.
void AppendItem(FileReplacement& replacement, std::string_view item, int width) {
  if (replacement.target == Target::kNone) return SetIoResult(dos_code::kFileNotOpen);
  replacement.buffer.append(BlanksBefore(item, width), ' ');
  replacement.buffer += item;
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

void OpenReplacement(FileReplacement& replacement, std::string_view name) {
  AbandonReplacement(replacement);
  if (!DeviceNamed(name).host_file) {
    replacement.name = name;
    replacement.target = Target::kDosDevice;
    return;
  }
  int code = 0;
  const std::string path = HostPath(name, &code);
  if (code != 0) return SetIoResult(code);
  const int fd = OpenReachedFile(path);
  if (fd < 0) {
    code = CodeForFailedOpen(errno, path);
    if (code != 0) return SetIoResult(code);
  }
  replacement.name = name;
  replacement.host_path = path;
  replacement.fd = fd;
  replacement.target = TargetOfReachedFile(fd);
}

void OpenForReplacement(TextFile& file, FileReplacement& replacement) {
  AbandonReplacement(replacement);
  if (!file.assigned) return SetIoResult(dos_code::kFileNotAssigned);
  if (!file.device->host_file) return OpenForWriting(file);
  int code = 0;
  const std::string path = HostPath(file.full_name, &code);
  if (code != 0) return SetIoResult(code);
  int fd = OpenReachedFile(path);
  // Nothing there (a link to nothing included): a new file, as a plain open
  // makes it, the rule of shared sticky directories applied to its links; it
  // takes the bytes as they come.
  bool created = false;
  for (int attempt = 0; fd < 0 && errno == ENOENT && attempt < 2; ++attempt) {
    fd = OpenFollowingLinkRule(path, O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY, 0666);
    created = fd >= 0;
    if (fd < 0 && errno == EEXIST) fd = OpenReachedFile(path);
  }
  if (fd < 0) return SetIoResult(CodeForUnopened(errno, path));
  replacement.name = file.full_name;
  replacement.host_path = path;
  replacement.fd = fd;
  replacement.target = TargetOfReachedFile(fd);
  if (replacement.target == Target::kFile && !created) {
    if (const int failure = StageExistingFile(replacement); failure != 0) {
      AbandonReplacement(replacement);
      return SetIoResult(failure);
    }
    fd = fcntl(replacement.staging_fd, F_DUPFD_CLOEXEC, 0);
    if (fd < 0) {
      AbandonReplacement(replacement);
      return SetIoResult(DosCodeFromErrno(errno));
    }
  } else {
    fd = std::exchange(replacement.fd, -1);
    AbandonReplacement(replacement);
  }
  if (file.mode != TextFile::Mode::kClosed) CloseFile(file);
  file.fd = fd;
  file.mode = TextFile::Mode::kOutput;
}

void WriteToFile(FileReplacement& replacement, std::string_view text, int width) {
  AppendItem(replacement, text, width);
}

void WriteToFile(FileReplacement& replacement, char c, int width) {
  AppendItem(replacement, std::string_view(&c, 1), width);
}

void WriteToFile(FileReplacement& replacement, long number, int width) {
  AppendItem(replacement, std::to_string(number), width);
}

void EndFileLine(FileReplacement& replacement) { AppendItem(replacement, "\r\n", 0); }

void CommitReplacement(FileReplacement& replacement) {
  if (replacement.target == Target::kNone) return SetIoResult(dos_code::kFileNotOpen);
  if (replacement.target == Target::kDosDevice) {
    const FileReplacement taken = std::exchange(replacement, FileReplacement{});
    return WriteToDevice(taken.name, taken.buffer);
  }
  const int code = GiveContents(replacement);
  const std::string host_path = replacement.host_path;
  AbandonReplacement(replacement);
  if (code == 0) replacement.written = IdentityOfName(host_path);
  SetIoResult(code);
}

void AbandonReplacement(FileReplacement& replacement) {
  // A failing close changes nothing: a file abandoned was never written, and
  // a file given its contents has them synced already.
  if (replacement.fd >= 0) close(replacement.fd);
  TemporaryEntry staging = StagingEntry(replacement);
  RemoveTemporary(staging);
  if (replacement.staging_directory_fd >= 0) close(replacement.staging_directory_fd);
  replacement = FileReplacement{};
}
