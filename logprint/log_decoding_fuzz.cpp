// Fuzz target: any bytes as the log, read by ReadLog and cleaned by CleanStream.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "logprint.h"
#include "plain_decoding.h"
#include "program_state.h"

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

// One side of the log split a byte at a time, then cleaned.
std::string PlainSide(const std::uint8_t* data, std::size_t size, bool remote) {
  const std::string log(reinterpret_cast<const char*>(data), size);
  return plain_decoding::Clean(plain_decoding::Side(log, remote));
}

// A cleaned stream holds only 7-bit characters with no Backspace or Ctrl-P
// left, and is what the byte-at-a-time algorithm gives.
void CheckClean(const StreamBuffer& stream, std::size_t length, const std::string& expected) {
  Check(length == stream.size());
  for (std::uint8_t c : stream) Check(c < 128 && c != 8 && c != 16);
  Check(std::string(stream.begin(), stream.end()) == expected);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (ftruncate(kLogFd, 0) != 0 || pwrite(kLogFd, data, size, 0) != static_cast<ssize_t>(size)) {
    std::abort();
  }
  ResetProgramState();
  AssignFile(log_state.LogFile, "/proc/self/fd/" + std::to_string(kLogFd));
  OpenByteFile(log_state.LogFile);
  Check(LastIoResult() == 0);
  AllocateLogBuffers(size);
  ReadLog(log_state.LogFile);
  Check(LastIoResult() == 0);
  Check(log_state.LocalLength + log_state.RemoteLength == size);
  CleanStream(log_state.LocalStream, log_state.LocalLength);
  CleanStream(log_state.RemoteStream, log_state.RemoteLength);
  CheckClean(log_state.LocalStream, log_state.LocalLength, PlainSide(data, size, false));
  CheckClean(log_state.RemoteStream, log_state.RemoteLength, PlainSide(data, size, true));
  FreeLogBuffers();
  return 0;
}
