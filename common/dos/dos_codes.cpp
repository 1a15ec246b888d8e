// Host failures (errno values) as DOS result codes.
#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <string>

#include "dos.h"

namespace {

struct ErrnoCode {
  int error_number;
  int code;
};
// Host failures that DOS knows under a code of its own. Reads and writes
// report 100 and 101 themselves, whatever the host's reason.
constexpr std::array<ErrnoCode, 17> kErrnoCodes{{
    {ENOENT, dos_code::kFileNotFound},
    {ENXIO, dos_code::kFileNotFound},
    {ENODEV, dos_code::kFileNotFound},
    {ENOTDIR, dos_code::kPathNotFound},
    {ENAMETOOLONG, dos_code::kPathNotFound},
    {ELOOP, dos_code::kPathNotFound},
    {EMFILE, dos_code::kTooManyOpenFiles},
    {ENFILE, dos_code::kTooManyOpenFiles},
    {EACCES, dos_code::kAccessDenied},
    {EPERM, dos_code::kAccessDenied},
    {EROFS, dos_code::kAccessDenied},
    {EISDIR, dos_code::kAccessDenied},
    {EBADF, dos_code::kInvalidHandle},
    {EIO, dos_code::kDiskReadError},
    {ENOSPC, dos_code::kDiskWriteError},
    {EDQUOT, dos_code::kDiskWriteError},
    {EFBIG, dos_code::kDiskWriteError},
}};

bool IsDirectory(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

int DosCodeFromErrno(int error_number) {
  for (const ErrnoCode& entry : kErrnoCodes) {
    if (entry.error_number == error_number) return entry.code;
  }
  // Whatever else the host refuses (EBUSY, ETXTBSY, EINVAL, ...) the program
  // may not do with that file.
  return dos_code::kAccessDenied;
}

int DosCodeForPath(int error_number, const std::string& host_path) {
  if (error_number == ENOENT && !IsDirectory(DirectoryOfPath(host_path))) {
    return dos_code::kPathNotFound;
  }
  return DosCodeFromErrno(error_number);
}
