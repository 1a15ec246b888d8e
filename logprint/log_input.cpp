// The log as the passes read it: a regular file read a block at a time where
// it stands, anything else spooled first, both seen as a row of blocks of
// the size the log had when the run began.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "host_io.h"
#include "logprint.h"
#include "program_stop.h"

namespace {

// Reads count bytes at offset, reading on after a short read: a read that
// gives nothing before the end is the end of a log that shrank.
LogRead ReadAt(int fd, std::uint64_t offset, std::size_t count, std::uint8_t* into) {
  while (count > 0) {
    const ssize_t got =
        RetryingOnInterrupt([&] { return pread(fd, into, count, static_cast<off_t>(offset)); });
    if (got < 0) return {LogRead::Outcome::kFailed, errno};
    if (got == 0) return {LogRead::Outcome::kShrank, 0};
    into += got;
    offset += static_cast<std::uint64_t>(got);
    count -= static_cast<std::size_t>(got);
  }
  return {};
}

std::uint64_t CurrentLogSize() {
  struct stat info {};
  return fstat(log_state.LogFile.fd, &info) == 0 ? static_cast<std::uint64_t>(info.st_size) : 0;
}

}  // namespace

LogInput::~LogInput() {
  if (spool_fd >= 0) close(spool_fd);
}

void PrepareLogInput(LogInput& input) {
  static_assert(sizeof(off_t) >= 8, "a log of any size needs 64-bit offsets");
  log_state.LogTime = FileTimeStamp(log_state.LogFile);
  struct stat info {};
  // A kernel file (in /proc) says it is empty however much it holds, so
  // only a regular file that has a size is read where it stands.
  if (fstat(log_state.LogFile.fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
    input.fd = log_state.LogFile.fd;
    input.size = static_cast<std::uint64_t>(info.st_size);
  } else {
    SpoolLog(input);
  }
}

std::size_t LogBlockCount(const LogInput& input) {
  return static_cast<std::size_t>((input.size + log_state.block_bytes - 1) / log_state.block_bytes);
}

LogRead ReadLogBlock(const LogInput& input, std::size_t index, ByteBuffer& into) {
  const std::uint64_t start = index * std::uint64_t{log_state.block_bytes};
  const auto count =
      static_cast<std::size_t>(std::min<std::uint64_t>(log_state.block_bytes, input.size - start));
  into.Reserve(count);
  into.size = count;
  return ReadAt(input.fd, start, count, into.begin());
}

void StopOnUnreadBlock(const LogInput& input, const LogRead& read, bool printing) {
  if (read.outcome == LogRead::Outcome::kFailed) StopWithRuntimeError(dos_code::kDiskReadError);
  throw ProgramStop{dos_code::kDiskReadError,
                    "logprint: " + std::string(kLogFileName) + " shrank from " +
                        std::to_string(input.size) + " to " + std::to_string(CurrentLogSize()) +
                        " bytes while it was read; " +
                        (printing ? "the printout was not completed" : "nothing was printed"),
                    true};
}

void ReleaseLogInput() { CloseFile(log_state.LogFile); }
