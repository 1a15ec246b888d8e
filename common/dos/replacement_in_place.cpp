// A file written in place the careful way: a complete copy of its old bytes
// is on disk first, the ending signals wait while the bytes change (a signal
// there means "finish or undo, then end"), a failure puts the old bytes back
// from the copy, and the copy goes once the new bytes are synced. A kill that
// no handler sees (SIGKILL, a lost power) leaves the old file, the new one,
// or the mixed one with its copy beside it.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "dos.h"
#include "host_io.h"
#include "replacement_internal.h"
#include "signals_held_back.h"

namespace {

// The kernel removes a file's capability at every write; a writer that may
// set one (root) puts it back.
constexpr const char* kCapability = "security.capability";

struct Capability {
  char value[256] = {};
  ssize_t size = -1;
};

Capability ReadCapability(int fd) {
  Capability capability;
  capability.size = fgetxattr(fd, kCapability, capability.value, sizeof capability.value);
  return capability;
}

void PutBackCapability(int fd, const Capability& capability) {
  if (capability.size <= 0) return;
  fsetxattr(fd, kCapability, capability.value, static_cast<std::size_t>(capability.size), 0);
}

bool OpenForReadingToo(int fd) { return (fcntl(fd, F_GETFL) & O_ACCMODE) == O_RDWR; }

off_t SizeOf(const NewContents& contents) {
  if (contents.staging_fd < 0) return static_cast<off_t>(contents.bytes.size());
  struct stat staging {};
  return fstat(contents.staging_fd, &staging) == 0 ? staging.st_size : -1;
}

// Space for the new bytes is taken before any old byte changes, so that a
// full disk fails while the file is untouched. A file system that cannot
// reserve space gets the plain write.
int ReserveSpace(int fd, off_t size) {
  if (size == 0) return 0;
  if (RetryingOnInterrupt([&] { return fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, size); }) == 0) {
    return 0;
  }
  if (errno == ENOSPC || errno == EDQUOT) return dos_code::kDiskWriteError;
  return 0;
}

bool Overwrite(int fd, const NewContents& contents, off_t size, const Capability& capability) {
  const bool written = lseek(fd, 0, SEEK_SET) == 0 && WriteContents(fd, contents) &&
                       RetryingOnInterrupt([&] { return ftruncate(fd, size); }) == 0;
  if (!written) return false;
  PutBackCapability(fd, capability);
  return RetryingOnInterrupt([&] { return fsync(fd); }) == 0;
}

// The write itself, with every signal held back: a failure puts the old
// bytes back from their copy. True when the file ends whole, old or new.
bool OverwriteOrPutBack(int fd, const NewContents& contents, off_t size, const OldBytesCopy& copy,
                        const Capability& capability, bool& written) {
  const SignalsHeldBack held;
  ArmInPlaceUndo(fd, copy.fd);
  written = Overwrite(fd, contents, size, capability);
  if (written) SettleEmergencyCopy(contents.bytes);
  bool whole = written;
  if (!written && copy.fd >= 0) {
    whole = OverwriteFileFrom(fd, copy.fd);
    if (whole) PutBackCapability(fd, capability);
  }
  DisarmInPlaceUndo();
  return whole;
}

}  // namespace

int WriteInPlace(int old_fd, int directory_fd, const std::string& name, const std::string& path,
                 const NewContents& contents) {
  const off_t size = SizeOf(contents);
  if (size < 0) return dos_code::kDiskWriteError;
  // A file the user may write but not read (mode 200) cannot be copied; it
  // gets the plain write a DOS program would give it, its space reserved
  // first and the signals held back, so that only a kill can cut it short.
  OldBytesCopy copy;
  if (OpenForReadingToo(old_fd)) {
    if (const int code = KeepOldBytes(old_fd, directory_fd, name, path, copy); code != 0) {
      return code;
    }
  }
  const Capability capability = ReadCapability(old_fd);
  if (const int code = ReserveSpace(old_fd, size); code != 0) {
    DropOldBytes(copy);
    return code;
  }
  bool written = false;
  if (OverwriteOrPutBack(old_fd, contents, size, copy, capability, written)) {
    DropOldBytes(copy);
  } else {
    LeaveOldBytes(copy);
  }
  return written ? 0 : dos_code::kDiskWriteError;
}
