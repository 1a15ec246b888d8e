// Bytes moved between files for a replacement, the codes of its failed
// writes, and the sync that makes a rename last.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "dos.h"
#include "host_io.h"
#include "replacement_internal.h"

namespace {

// What one read of the plain copy takes; small enough for a signal
// handler's stack.
constexpr std::size_t kCopyBlock = 16 * 1024;

// The host copies inside the kernel where it can; false (errno unchanged
// from the kernel's refusal) when this pair of files needs the plain copy.
bool CopyInKernel(int from, int to, bool& unsupported) {
  loff_t offset = 0;
  for (;;) {
    const ssize_t count = RetryingOnInterrupt(
        [&] { return copy_file_range(from, &offset, to, nullptr, 1 << 30, 0); });
    if (count == 0) return true;
    if (count > 0) continue;
    unsupported = offset == 0 && (errno == EXDEV || errno == EINVAL || errno == ENOSYS ||
                                  errno == EOPNOTSUPP || errno == EBADF);
    return false;
  }
}

bool CopyByBlocks(int from, int to) {
  char block[kCopyBlock];
  for (off_t offset = 0;;) {
    const ssize_t count =
        RetryingOnInterrupt([&] { return pread(from, block, sizeof block, offset); });
    if (count < 0) return false;
    if (count == 0) return true;
    if (!WriteEveryByte(to, std::string_view(block, static_cast<std::size_t>(count)))) return false;
    offset += count;
  }
}

}  // namespace

bool CopyWholeFile(int from, int to) {
  bool unsupported = false;
  if (CopyInKernel(from, to, unsupported)) return true;
  return unsupported && CopyByBlocks(from, to);
}

bool WriteContents(int fd, const NewContents& contents) {
  if (contents.staging_fd < 0) return WriteEveryByte(fd, contents.bytes);
  return CopyWholeFile(contents.staging_fd, fd);
}

int WriteFailureCode(int error_number) {
  switch (error_number) {
    case EACCES:
    case EPERM:
    case EROFS:
      return dos_code::kAccessDenied;
    case ENOENT:
    case ENOTDIR:
      return dos_code::kPathNotFound;
    case EMFILE:
    case ENFILE:
      return dos_code::kTooManyOpenFiles;
    default:
      return dos_code::kDiskWriteError;
  }
}

int SyncDirectory(int directory_fd) {
  const Descriptor directory(RetryingOnInterrupt(
      [&] { return openat(directory_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC); }));
  if (directory.get() < 0) return 0;
  if (RetryingOnInterrupt([&] { return fsync(directory.get()); }) == 0) return 0;
  const bool cannot_sync_directories =
      errno == EINVAL || errno == EROFS || errno == ENOTSUP || errno == ENOSYS;
  return cannot_sync_directories ? 0 : dos_code::kDiskWriteError;
}
