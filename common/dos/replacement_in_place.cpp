// A file written in place the careful way: the old bytes are read first and
// kept until the new ones are written and flushed, and any failure puts them
// back, so the file is either the new one or byte for byte the old one.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "dos.h"
#include "replacement_internal.h"

namespace {

bool OpenForReadingToo(int fd) { return (fcntl(fd, F_GETFL) & O_ACCMODE) == O_RDWR; }

// The whole file from its start; false when a read failed.
bool ReadOldBytes(int fd, std::size_t size_hint, std::string& bytes) {
  bytes.clear();
  std::string block(size_hint + 4096, '\0');
  for (off_t offset = 0;;) {
    const ssize_t count = pread(fd, block.data(), block.size(), offset);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return false;
    if (count == 0) return true;
    bytes.append(block.data(), static_cast<std::size_t>(count));
    offset += count;
  }
}

// Space for the new bytes is taken before any old byte changes, so that a
// full disk fails while the file is untouched. A file system that cannot
// reserve space gets the plain write.
int ReserveSpace(int fd, std::size_t size) {
  if (size == 0 || fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(size)) == 0) return 0;
  if (errno == ENOSPC || errno == EDQUOT) return dos_code::kDiskWriteError;
  return 0;
}

}  // namespace

int WriteInPlace(int old_fd, const struct stat& old, std::string_view contents) {
  // A file the user may write but not read (mode 200) cannot be kept; it gets
  // the plain write a DOS program would give it, its space reserved first.
  const bool keep_old = OpenForReadingToo(old_fd);
  std::string old_bytes;
  if (keep_old && !ReadOldBytes(old_fd, static_cast<std::size_t>(old.st_size), old_bytes)) {
    return dos_code::kDiskReadError;
  }
  if (const int code = ReserveSpace(old_fd, contents.size()); code != 0) return code;
  if (keep_old) ArmInPlaceUndo(old_fd, old_bytes);
  const bool written = OverwriteFile(old_fd, contents.data(), contents.size());
  if (!written && keep_old) OverwriteFile(old_fd, old_bytes.data(), old_bytes.size());
  DisarmUndo();
  return written ? 0 : dos_code::kDiskWriteError;
}
