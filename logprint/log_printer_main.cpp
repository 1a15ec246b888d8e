// LogPrinterMain: the whole run of logprint, from opening the log to the
// completion message.
#include <unistd.h>

#include <new>
#include <stdexcept>

#include "console.h"
#include "io_error.h"
#include "logprint.h"
#include "plain_display.h"
#include "program_stop.h"

namespace {

void ReportLogMissing() {
  WriteLine();
  StopOnIoError();
  WriteText("DOODLIX.LOG Does not Exist!");
  StopOnIoError();
  StopProgram(0);
}

// When the printout goes to standard output, the console's messages go to
// standard error, so that the printout stands alone.
void ChooseMessageStream() {
  if (DeviceFromName(OutputName()) != DeviceKind::kConsole) return;
  log_signals.MessageFd = STDERR_FILENO;
  if (auto* plain = dynamic_cast<PlainDisplay*>(console.display)) {
    plain->MoveMessagesTo(STDERR_FILENO);
  }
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
  InstallLogSignals();
  ChooseMessageStream();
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
