// LogPrinterMain: the whole run of logprint, from opening the log to the
// completion message.
#include <sys/stat.h>

#include <new>
#include <stdexcept>

#include "console.h"
#include "io_error.h"
#include "logprint.h"
#include "program_stop.h"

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

void OpenLog() {
  AssignFile(log_state.LogFile, kLogFileName);
  OpenByteFile(log_state.LogFile);
  ReportIoError();
  // Every failure to open means the log is missing, whatever its code.
  if (io_errors.IoErrorFlag) ReportLogMissing();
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
