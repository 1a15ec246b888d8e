// Fuzz target: any bytes as the log, read by ReadLog and cleaned by CleanStream.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "logprint/logprint.h"

namespace {

// The log lives in a memory file, opened by name like the real one.
int MemoryLog() {
  int fd = memfd_create("fuzz_log", MFD_CLOEXEC);
  if (fd < 0) std::abort();
  return fd;
}

const int kLogFd = MemoryLog();

void Check(bool condition) {
  if (!condition) std::abort();
}

// A cleaned stream holds only 7-bit characters with no editing character left.
void CheckClean(const StreamBuffer& stream, std::size_t length, std::size_t raw) {
  Check(length == stream.size());
  Check(length <= 2 * raw);
  for (std::uint8_t c : stream) Check(c < 128 && c != 8 && c != 16);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (ftruncate(kLogFd, 0) != 0 || pwrite(kLogFd, data, size, 0) != static_cast<ssize_t>(size)) {
    std::abort();
  }
  log_state = LogState{};
  dos.PendingIoResult = 0;
  AssignFile(log_state.LogFile, "/proc/self/fd/" + std::to_string(kLogFd));
  OpenByteFile(log_state.LogFile);
  Check(LastIoResult() == 0);
  AllocateLogBuffers(size);
  ReadLog(log_state.LogFile);
  Check(LastIoResult() == 0);
  Check(log_state.LocalLength + log_state.RemoteLength == size);
  const std::size_t local_raw = log_state.LocalLength, remote_raw = log_state.RemoteLength;
  CleanStream(log_state.LocalStream, log_state.LocalLength);
  CleanStream(log_state.RemoteStream, log_state.RemoteLength);
  CheckClean(log_state.LocalStream, log_state.LocalLength, local_raw);
  CheckClean(log_state.RemoteStream, log_state.RemoteLength, remote_raw);
  FreeLogBuffers();
  return 0;
}
