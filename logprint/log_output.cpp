// The output of the printout: its name, opening it, writing to it and
// closing it, with the printer command watched while it runs.
#include <langinfo.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "logprint.h"
#include "plain_display.h"
#include "program_stop.h"

namespace {

// A write to the printer fails when the spooler has gone away; closing it
// first reaps the spooler and says on standard error which command failed
// and how.
void StopOnOutputError() {
  if (dos.PendingIoResult != 0 && log_state.OutputFile.device == DeviceKind::kPrinter) {
    CloseOutput();
  }
  StopOnIoError();
}

}  // namespace

// Once the printer command is reaped its number may be another's: the
// signal handlers must no longer end it.
void CloseOutput() {
  CloseFile(log_state.OutputFile);
  WatchPrinter(0);
}

void WriteOutput(std::string_view text) {
  if (WriteFileBlock(log_state.OutputFile, text)) return;
  // A reader of a pipe or FIFO that has gone (`logprint - | head -1`) ends
  // the program quietly, as the host's tools end; a printer that stopped
  // reading is a failure of the printer command.
  if (errno == EPIPE && log_state.OutputFile.device != DeviceKind::kPrinter) {
    StopProgram(kClosedPipeStatus);
  }
  StopOnOutputError();
}

void OpenOutput() {
  TextFile& out = log_state.OutputFile;
  const std::string name = OutputName();
  // A name cut to what a file name holds would denote another file.
  if (name.size() > decltype(out.Name)::kCapacity) SetIoResult(dos_code::kPathNotFound);
  StopOnIoError();
  RefuseLogAsOutput(name);
  AssignFile(out, name);
  OpenForWriting(out);
  StopOnIoError();
  WatchPrinter(out.spooler_pid);
  log_state.glyphs_for_controls = out.device == DeviceKind::kConsole && isatty(out.fd) != 0;
  const char* codeset = nl_langinfo(CODESET);
  log_state.terminal_utf8 = codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;
}

std::string OutputName() {
  return ArgumentCount() == 0 ? std::string(kDefaultOutput) : Argument(1);
}
