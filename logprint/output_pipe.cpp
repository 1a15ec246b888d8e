// The size of the printout's writes: into a pipe, what the pipe holds once
// it is grown, so that the reader takes each write while the next is made.
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>

#include "logprint.h"

namespace {

// The largest pipe an unprivileged program may ask for.
std::size_t PipeMaximum() {
  std::ifstream setting("/proc/sys/fs/pipe-max-size");
  std::size_t bytes = 0;
  return setting >> bytes ? bytes : 0;
}

}  // namespace

std::optional<std::size_t> PrepareOutputWrites(int fd) {
  struct stat info {};
  if (fd < 0 || fstat(fd, &info) != 0 || !S_ISFIFO(info.st_mode)) return std::nullopt;
  const int now = fcntl(fd, F_GETPIPE_SZ);
  if (now < 0) return std::nullopt;
  const std::size_t wanted = std::min(kPipeBytes, PipeMaximum());
  // A pipe is never made smaller, and one the user's pipe quota does not
  // let grow stays as it is.
  if (wanted > static_cast<std::size_t>(now)) fcntl(fd, F_SETPIPE_SZ, static_cast<int>(wanted));
  const int size = fcntl(fd, F_GETPIPE_SZ);
  // A pipe made larger by someone else takes writes of kPipeBytes all the
  // same, which keeps the buffers small.
  return std::min(static_cast<std::size_t>(size > 0 ? size : now), kPipeBytes);
}
