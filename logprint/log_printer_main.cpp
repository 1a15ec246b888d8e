// LogPrinterMain: the whole run of logprint, from opening the log to the
// completion message.
#include <unistd.h>

#include <new>
#include <stdexcept>

#include "console.h"
#include "io_error.h"
#include "logprint.h"
#include "program_stop.h"

namespace {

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

// When the printout goes to standard output, the console's messages go to
// standard error, so that the printout stands alone.
int LogMessagesFd() {
  return DeviceNamed(OutputName()).standard_output ? STDERR_FILENO : STDOUT_FILENO;
}

void LogPrinterMain() {
  OpenLog();
  try {
    PrintLog();
  } catch (const std::bad_alloc&) {
    StopWithRuntimeError(dos_code::kOutOfMemory);
  } catch (const std::length_error&) {
    StopWithRuntimeError(dos_code::kOutOfMemory);
  }
  ReleaseLogInput();
  WriteLine();
  StopOnIoError();
  WriteLine("Log File Completed!");
  StopOnIoError();
}
