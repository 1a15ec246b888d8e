// LogPrinterMain: the whole run of logprint, from opening the log to the
// completion message.
#include <unistd.h>

#include <new>
#include <stdexcept>
#include <string>

#include "console.h"
#include "io_error.h"
#include "logprint.h"
#include "program_stop.h"

namespace {

// The log is missing when no file of its name is there at all (nor the
// current directory, for a path that is not found).
bool LogIsMissing(int code) {
  return code == dos_code::kFileNotFound || code == dos_code::kPathNotFound;
}

// A missing log says so in the program's own words; a log that is there but
// cannot be read (no permission, a directory) names the reason in the I/O
// error's words. Either way nothing is printed and the status is the DOS
// code, so that a script sees the failure.
[[noreturn]] void ReportLogNotOpened(int code) {
  WriteLine();
  StopOnIoError();
  if (LogIsMissing(code)) {
    WriteLine("DOODLIX.LOG Does not Exist!");
  } else {
    WriteLine(std::string(kLogFileName) + ": " + std::string(io_errors.IoErrorMessage.view()));
  }
  StopOnIoError();
  StopProgram(code);
}

}  // namespace

void OpenLog() {
  AssignFile(log_state.LogFile, kLogFileName);
  OpenByteFile(log_state.LogFile);
  ReportIoError();
  if (io_errors.IoErrorFlag) ReportLogNotOpened(io_errors.IoResultCode);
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
