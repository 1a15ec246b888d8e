// The log as the side passes read it: a regular file mapped a window at a
// time, anything else read whole first, both seen as a row of blocks.
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "logprint.h"
#include "program_stop.h"

namespace {

std::size_t WindowBytes() { return log_state.BlockBytes * log_state.WindowBlocks; }

void Unmap() {
  if (log_state.Window != nullptr) munmap(log_state.Window, log_state.WindowLength);
  log_state.Window = nullptr;
  log_state.WindowLength = 0;
}

// Maps window `index`; a mapping starts on a page, so it may begin a little
// before the window. Read ahead, since the passes go through it in order.
const std::uint8_t* MapWindow(std::size_t index) {
  static_assert(sizeof(off_t) >= 8, "a log of any size needs 64-bit offsets");
  if (log_state.Window == nullptr || log_state.WindowIndex != index) {
    Unmap();
    const auto page = static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
    const std::uint64_t start = index * std::uint64_t{WindowBytes()};
    const std::uint64_t mapped_start = start / page * page;
    const std::uint64_t end = std::min<std::uint64_t>(start + WindowBytes(), log_state.LogSize);
    const auto length = static_cast<std::size_t>(end - mapped_start);
    void* window = mmap(nullptr, length, PROT_READ, MAP_PRIVATE | MAP_POPULATE,
                        log_state.LogFile.fd, static_cast<off_t>(mapped_start));
    if (window == MAP_FAILED) throw std::bad_alloc();
    madvise(window, length, MADV_SEQUENTIAL);
    log_state.Window = window;
    log_state.WindowLength = length;
    log_state.WindowIndex = index;
  }
  const std::uint64_t offset_in_page =
      index * std::uint64_t{WindowBytes()} % static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
  return static_cast<const std::uint8_t*>(log_state.Window) + offset_in_page;
}

[[noreturn]] void StopOnEndlessLog(std::uint64_t limit) {
  throw ProgramStop{dos_code::kOutOfMemory,
                    "logprint: " + std::string(kLogFileName) +
                        " does not end: it is no regular file and gave more than " +
                        std::to_string(limit >> 20) + " MiB, more than it may hold",
                    true};
}

// A log that is not a regular file (a FIFO, a device) can be read only once,
// so it is held whole; one that never ends stops at the limit.
void HoldWholeLog() {
  const std::uint64_t limit = LogHoldLimit();
  ByteBuffer& held = log_state.HeldLog;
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
  log_state.LogSize = held.size;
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

void PrepareLogInput() {
  log_state.LogTime = FileTimeStamp(log_state.LogFile);
  struct stat info {};
  // A kernel file (in /proc) says it is empty however much it holds, so
  // only a regular file that has a size is mapped.
  log_state.LogMapped =
      fstat(log_state.LogFile.fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0;
  if (log_state.LogMapped) {
    log_state.LogSize = static_cast<std::uint64_t>(info.st_size);
  } else {
    HoldWholeLog();
  }
}

std::size_t LogBlockCount() {
  return static_cast<std::size_t>((log_state.LogSize + log_state.BlockBytes - 1) /
                                  log_state.BlockBytes);
}

std::span<const std::uint8_t> LogBlock(std::size_t index) {
  const std::uint64_t start = index * std::uint64_t{log_state.BlockBytes};
  const auto count = static_cast<std::size_t>(
      std::min<std::uint64_t>(log_state.BlockBytes, log_state.LogSize - start));
  if (!log_state.LogMapped) return {log_state.HeldLog.begin() + start, count};
  const std::size_t in_window = index % log_state.WindowBlocks * log_state.BlockBytes;
  return {MapWindow(index / log_state.WindowBlocks) + in_window, count};
}

void ReleaseLogInput() {
  Unmap();
  log_state.HeldLog = ByteBuffer{};
  CloseFile(log_state.LogFile);
}
