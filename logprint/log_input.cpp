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

std::size_t WindowBytes() { return log_state.block_bytes * log_state.window_blocks; }

void Unmap(LogWindow& window) {
  if (window.address != nullptr) munmap(window.address, window.length);
  window.address = nullptr;
  window.length = 0;
}

// Maps window `index`; a mapping starts on a page, so it may begin a little
// before the window. Read ahead, since the passes go through it in order.
const std::uint8_t* MapWindow(LogInput& input, std::size_t index) {
  static_assert(sizeof(off_t) >= 8, "a log of any size needs 64-bit offsets");
  LogWindow& window = input.window;
  if (window.address == nullptr || window.index != index) {
    Unmap(window);
    const auto page = static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
    const std::uint64_t start = index * std::uint64_t{WindowBytes()};
    const std::uint64_t mapped_start = start / page * page;
    const std::uint64_t end = std::min<std::uint64_t>(start + WindowBytes(), input.size);
    const auto length = static_cast<std::size_t>(end - mapped_start);
    void* address = mmap(nullptr, length, PROT_READ, MAP_PRIVATE | MAP_POPULATE,
                         log_state.LogFile.fd, static_cast<off_t>(mapped_start));
    if (address == MAP_FAILED) throw std::bad_alloc();
    madvise(address, length, MADV_SEQUENTIAL);
    window.address = address;
    window.length = length;
    window.index = index;
  }
  const std::uint64_t offset_in_page =
      index * std::uint64_t{WindowBytes()} % static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
  return static_cast<const std::uint8_t*>(window.address) + offset_in_page;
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

LogWindow::~LogWindow() { Unmap(*this); }

void PrepareLogInput(LogInput& input) {
  log_state.LogTime = FileTimeStamp(log_state.LogFile);
  struct stat info {};
  // A kernel file (in /proc) says it is empty however much it holds, so
  // only a regular file that has a size is mapped.
  input.mapped =
      fstat(log_state.LogFile.fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0;
  if (input.mapped) {
    input.size = static_cast<std::uint64_t>(info.st_size);
  } else {
    HoldWholeLog(input);
  }
}

std::size_t LogBlockCount(const LogInput& input) {
  return static_cast<std::size_t>((input.size + log_state.block_bytes - 1) / log_state.block_bytes);
}

std::span<const std::uint8_t> LogBlock(LogInput& input, std::size_t index) {
  const std::uint64_t start = index * std::uint64_t{log_state.block_bytes};
  const auto count =
      static_cast<std::size_t>(std::min<std::uint64_t>(log_state.block_bytes, input.size - start));
  if (!input.mapped) return {input.held.begin() + start, count};
  const std::size_t in_window = index % log_state.window_blocks * log_state.block_bytes;
  return {MapWindow(input, index / log_state.window_blocks) + in_window, count};
}

void ReleaseLogInput() { CloseFile(log_state.LogFile); }
