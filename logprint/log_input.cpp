// The log as the passes read it: a regular file read a block at a time where
// it stands, anything else read whole first, both seen as a row of blocks of
// the size the log had when the run began.
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "logprint.h"
#include "program_stop.h"

namespace {

[[noreturn]] void StopOnEndlessLog(std::uint64_t limit) {
  throw ProgramStop{dos_code::kOutOfMemory,
                    "logprint: " + std::string(kLogFileName) +
                        " does not end: it is no regular file and gave more than " +
                        std::to_string(limit >> 20) + " MiB, more than it may hold",
                    true};
}

// A log that is not a regular file (a FIFO, a device) can be read only once,
// so it is held whole; one that never ends stops at the limit.
void HoldWholeLog(LogInput& input) {
  const std::uint64_t limit = LogHoldLimit();
  ByteBuffer& held = input.held;
  held.size = 0;
  while (!AtEndOfFile(log_state.LogFile)) {
    const std::span<const std::uint8_t> block = ReadByteBlock(log_state.LogFile);
    if (held.size + block.size() > limit) StopOnEndlessLog(limit);
    // Grown by at most the limit, never to twice a size that no longer fits.
    if (held.size + block.size() > held.capacity) {
      held.Reserve(static_cast<std::size_t>(std::min<std::uint64_t>(
          limit, std::max<std::size_t>(2 * held.capacity, std::size_t{1} << 20))));
    }
    std::memcpy(held.end(), block.data(), block.size());
    held.size += block.size();
  }
  input.size = held.size;
}

// Reads count bytes at offset, reading on after a short read: a read that
// gives nothing before the end is the end of a log that shrank.
LogRead ReadAt(int fd, std::uint64_t offset, std::size_t count, std::uint8_t* into) {
  while (count > 0) {
    const ssize_t got = pread(fd, into, count, static_cast<off_t>(offset));
    if (got < 0 && errno == EINTR) continue;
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

std::uint64_t LogHoldLimit() {
  std::uint64_t memory = static_cast<std::uint64_t>(sysconf(_SC_PHYS_PAGES)) *
                         static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
  for (int resource : {RLIMIT_AS, RLIMIT_DATA}) {
    rlimit limit{};
    if (getrlimit(resource, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
      memory = std::min<std::uint64_t>(memory, limit.rlim_cur);
    }
  }
  return memory / 4;
}

void PrepareLogInput(LogInput& input) {
  static_assert(sizeof(off_t) >= 8, "a log of any size needs 64-bit offsets");
  log_state.LogTime = FileTimeStamp(log_state.LogFile);
  struct stat info {};
  // A kernel file (in /proc) says it is empty however much it holds, so
  // only a regular file that has a size is read where it stands.
  input.regular =
      fstat(log_state.LogFile.fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0;
  if (input.regular) {
    input.size = static_cast<std::uint64_t>(info.st_size);
  } else {
    HoldWholeLog(input);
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
  if (!input.regular) {
    std::memcpy(into.begin(), input.held.begin() + start, count);
    return {};
  }
  return ReadAt(log_state.LogFile.fd, start, count, into.begin());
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
