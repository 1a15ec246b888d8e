// The output of the printout: its name, opening it, writing to it and
// closing it.
#include <unistd.h>

#include <cerrno>
#include <string>

#include "locale_charset.h"
#include "logprint.h"
#include "plain_display.h"
#include "printer_device.h"
#include "program_stop.h"

namespace {

// A write to the printer fails when the spooler has gone away; closing it
// first reaps the spooler and says on standard error which command failed
// and how.
void StopOnOutputError() {
  if (PeekIoResult() != 0 && log_state.OutputFile.device->runs_command) {
    CloseOutput();
  }
  StopOnIoError();
}

}  // namespace

// The old printout is replaced only by a printout that reached its staging
// file whole.
void CloseOutput() {
  CloseFile(log_state.OutputFile);
  FileReplacement& replacement = log_state.output_replacement;
  if (replacement.target == FileReplacement::Target::kNone) return;
  if (PeekIoResult() != 0) {
    AbandonReplacement(replacement);
  } else {
    CommitReplacement(replacement);
  }
}

void AbandonOutput() {
  TextFile& out = log_state.OutputFile;
  if (out.mode == TextFile::Mode::kOutput && out.device->runs_command) EndPrinterCommand(out);
}

void WriteOutput(std::string_view text) {
  if (!WriteFileBlock(log_state.OutputFile, text)) StopOnFailedWrite();
}

void StopOnFailedWrite() {
  // A reader of a pipe or FIFO that has gone (`logprint - | head -1`) ends
  // the program quietly, as the host's tools end; a printer that stopped
  // reading is a failure of the printer command.
  if (errno == EPIPE && !log_state.OutputFile.device->runs_command) {
    StopProgram(kClosedPipeStatus);
  }
  StopOnOutputError();
  StopWithRuntimeError(dos_code::kDiskWriteError);
}

void OpenOutput() {
  TextFile& out = log_state.OutputFile;
  const std::string name = OutputName();
  // A name cut to what a file name holds would denote another file.
  if (name.size() > decltype(out.Name)::kCapacity) SetIoResult(dos_code::kPathNotFound);
  StopOnIoError();
  RefuseLogAsOutput(name);
  AssignFile(out, name);
  OpenForReplacement(out, log_state.output_replacement);
  StopOnRefusedOutput(name);
  StopOnIoError();
  log_state.glyphs_for_controls = out.device->standard_output && isatty(out.fd) != 0;
  log_state.terminal_utf8 = LocaleIsUtf8();
}

std::string OutputName() {
  return ArgumentCount() == 0 ? std::string(kDefaultOutput) : Argument(1);
}
