// LogPrinterMain: the whole run of logprint, from opening the log to the
// completion message.
#include <new>
#include <stdexcept>
#include <sys/mman.h>
#include <sys/stat.h>

#include <cstdlib>

#include "common/console.h"
#include "common/io_error.h"
#include "common/program_stop.h"
#include "logprint/logprint.h"

LogState log_state;

namespace {

// The log's size in bytes when the host knows it (a regular file), else 0;
// the streams then grow as the log is read.
std::uint64_t LogSize(const ByteFile& log) {
  struct stat info {};
  if (log.fd < 0 || fstat(log.fd, &info) != 0 || !S_ISREG(info.st_mode)) return 0;
  return static_cast<std::uint64_t>(info.st_size);
}

void ReportLogMissing() {
  WriteLine();
  StopOnIoError();
  WriteText("DOODLIX.LOG Does not Exist!");
  StopOnIoError();
  StopProgram(0);
}

}  // namespace

void* AllocateStreamMemory(std::size_t bytes) {
  // Huge pages are 2 MiB; smaller blocks gain nothing from them.
  constexpr std::size_t kHugePage = std::size_t{2} << 20;
  if (bytes < 2 * kHugePage) {
    if (void* block = std::malloc(bytes == 0 ? 1 : bytes)) return block;
    throw std::bad_alloc();
  }
  const std::size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
  void* block = std::aligned_alloc(kHugePage, rounded);
  if (block == nullptr) throw std::bad_alloc();
  // Only a hint: without huge pages the block works the same.
  madvise(block, rounded, MADV_HUGEPAGE);
  return block;
}

void FreeStreamMemory(void* block) noexcept { std::free(block); }

void OpenLog() {
  AssignFile(log_state.LogFile, kLogFileName);
  OpenByteFile(log_state.LogFile);
  ReportIoError();
  // Every failure to open means the log is missing, whatever its code.
  if (io_errors.IoErrorFlag) ReportLogMissing();
}

void AllocateLogBuffers(std::uint64_t log_size) {
  // Either side may hold the whole log, and reading writes a few bytes past
  // the end of each. Reserving does not touch the memory, so only what the
  // log fills counts against the machine.
  const auto size = static_cast<std::size_t>(log_size);
  log_state.LocalStream.reserve(size + kReadSlack);
  log_state.RemoteStream.reserve(size + kReadSlack);
  log_state.WorkBuffer.reserve(size);
}

void FreeLogBuffers() {
  StreamBuffer().swap(log_state.LocalStream);
  log_state.LocalLength = 0;
  StreamBuffer().swap(log_state.WorkBuffer);
  StreamBuffer().swap(log_state.RemoteStream);
  log_state.RemoteLength = 0;
}

void LogPrinterMain() {
  OpenLog();
  try {
    AllocateLogBuffers(LogSize(log_state.LogFile));
    ReadLog(log_state.LogFile);
    CleanStream(log_state.LocalStream, log_state.LocalLength);
    CleanStream(log_state.RemoteStream, log_state.RemoteLength);
  } catch (const std::bad_alloc&) {
    StopWithRuntimeError(dos_code::kOutOfMemory);
  } catch (const std::length_error&) {
    StopWithRuntimeError(dos_code::kOutOfMemory);
  }
  PrintLog();
  FreeLogBuffers();
  WriteLine();
  StopOnIoError();
  WriteLine("Log File Completed!");
  StopOnIoError();
}
