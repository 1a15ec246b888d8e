// The safe replacement of a file, a record of its own beside the text file:
// the name is opened through the kernel, so that its link protection and the
// file's permissions apply, the new contents wait in the record, and the
// file that open reached gets them once they are complete.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <utility>

#include "dos.h"
#include "replacement_internal.h"
#include "text_file_internal.h"

namespace {

using Target = FileReplacement::Target;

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

// A device file or a pipe cannot be renamed over; it is written as it stands.
Target TargetOfReachedFile(int fd) {
  if (fd < 0) return Target::kFile;
  struct stat info {};
  return fstat(fd, &info) == 0 && S_ISREG(info.st_mode) ? Target::kFile : Target::kAsItStands;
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
  const std::string_view contents = replacement.buffer;
  if (replacement.target == Target::kAsItStands) {
    const bool written = WriteAll(replacement.fd, contents);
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
    code = errno == ENOENT ? CodeForMissingFile(path) : DosCodeForPath(errno, path);
    if (code != 0) return SetIoResult(code);
  }
  replacement.name = name;
  replacement.host_path = path;
  replacement.fd = fd;
  replacement.target = TargetOfReachedFile(fd);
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
  AbandonReplacement(replacement);
  SetIoResult(code);
}

void AbandonReplacement(FileReplacement& replacement) {
  // A failing close changes nothing: a file abandoned was never written, and
  // a file given its contents has them synced already.
  if (replacement.fd >= 0) close(replacement.fd);
  replacement = FileReplacement{};
}
