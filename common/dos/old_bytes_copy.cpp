// The copy of a file's old bytes that a write in place makes first: whole and
// synced under a name a person finds before one byte of the file changes,
// so that a kill in the middle of the write leaves the mixed file together
// with everything it had before.
//
// Beside the file it is NAME.old-XXXXXX; in the cache directory the file's
// whole path names it, each "/" written as "%" (%srv%doodlix%MODEM.cfg.old-
// XXXXXX). It is written under a temporary name first, so that a copy under
// its own name is always complete.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <string>

#include "dos.h"
#include "host_io.h"
#include "replacement_internal.h"
#include "signals_held_back.h"

namespace {

constexpr std::string_view kCopyMark = ".old-";
// Room for the mark and the random part after the file's name.
constexpr std::size_t kStemLength = NAME_MAX - kCopyMark.size() - 6;
// Tries before names taken by earlier copies give up.
constexpr int kNameTries = 20;

std::string StemBeside(const std::string& name) { return name.substr(0, kStemLength); }

// The whole path, its head dropped where it is too long to be a name.
std::string StemInCache(std::string path) {
  std::replace(path.begin(), path.end(), '/', '%');
  return path.size() > kStemLength ? path.substr(path.size() - kStemLength) : path;
}

// Renames the written copy to a name of its own, never over anything; the
// undo then knows it under that name. 0 or the errno value.
int NameCopy(TemporaryEntry& temporary, const std::string& stem, std::string& name) {
  for (int attempt = 0; attempt < kNameTries; ++attempt) {
    name = stem + std::string(kCopyMark) + RandomSuffix();
    const SignalsHeldBack held;
    const int directory_fd = temporary.directory_fd;
    const int error = RenameTemporary(temporary, name, false);
    if (error == 0) {
      ArmRemoval(UndoSlot::kOldBytes, directory_fd, name);
      return 0;
    }
    if (error != EEXIST) return error;
  }
  return EEXIST;
}

// The copy in the directory (which the copy then owns); 0 or the DOS code.
int MakeCopy(int fd, Descriptor& directory, const std::string& stem, OldBytesCopy& copy) {
  TemporaryFile temporary(directory.get(), UndoSlot::kOldBytes);
  if (const int error = CreateTemporary(directory.get(), stem, 0600, temporary.entry());
      error != 0) {
    return WriteFailureCode(error);
  }
  if (!CopyWholeFile(fd, temporary.fd()) ||
      RetryingOnInterrupt([&] { return fsync(temporary.fd()); }) != 0) {
    return dos_code::kDiskWriteError;
  }
  std::string name;
  if (const int error = NameCopy(temporary.entry(), stem, name); error != 0) {
    return WriteFailureCode(error);
  }
  copy.directory_fd = directory.release();
  copy.fd = temporary.release_fd();
  copy.name = std::move(name);
  if (const int code = SyncDirectory(copy.directory_fd); code != 0) {
    DropOldBytes(copy);
    return code;
  }
  return 0;
}

}  // namespace

int KeepOldBytes(int fd, int directory_fd, const std::string& name, const std::string& path,
                 OldBytesCopy& copy) {
  if (directory_fd >= 0) {
    Descriptor beside(fcntl(directory_fd, F_DUPFD_CLOEXEC, 0));
    if (beside.get() >= 0 && MakeCopy(fd, beside, StemBeside(name), copy) == 0) return 0;
  }
  Descriptor cache(OpenCacheDirectory());
  if (cache.get() < 0) return dos_code::kDiskWriteError;
  return MakeCopy(fd, cache, StemInCache(path), copy);
}

void DropOldBytes(OldBytesCopy& copy) {
  if (copy.fd >= 0) {
    const SignalsHeldBack held;
    unlinkat(copy.directory_fd, copy.name.c_str(), 0);
    DisarmRemoval(UndoSlot::kOldBytes);
  }
  LeaveOldBytes(copy);
}

void LeaveOldBytes(OldBytesCopy& copy) {
  DisarmRemoval(UndoSlot::kOldBytes);
  if (copy.fd >= 0) close(copy.fd);
  if (copy.directory_fd >= 0) close(copy.directory_fd);
  copy = OldBytesCopy{};
}
