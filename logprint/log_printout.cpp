// PrintLog: the printout of both streams, each under its own header, written
// in large blocks from the buffers of one run.
#include <langinfo.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "logprint.h"
#include "plain_display.h"
#include "program_stop.h"

namespace {

constexpr std::string_view kLogTitle = "     D o o d l i x     L o g     F i l e     ";
// The section titles stand 35 blanks in from the left edge of the paper.
constexpr std::string_view kLocalTitle = "                                   L O C A L\r\n";
constexpr std::string_view kRemoteTitle = "                                   R E M O T E\r\n";
constexpr std::string_view kLineEnd = "\r\n";
// Rows 3 and 4 of a section: a carriage return, then a line feed, each
// followed by CR LF.
constexpr std::string_view kTitleEndRows = "\r\r\n\n\r\n";
constexpr std::string_view kFormFeedRow = "\f\r\n";
// All that follows the last character of a printed line: its CR LF, then
// the two extra line ends (rows 3 and 4 again).
constexpr std::string_view kAfterLine = "\r\n\r\r\n\n\r\n";
// The printout's buffer has room for one more full piece past kPrintoutBytes.
constexpr std::size_t kPieceBytes = kPrintedLineWidth + kAfterLine.size();

// Once the printer command is reaped its number may be another's: the
// signal handlers must no longer end it.
void CloseOutput() {
  CloseFile(log_state.OutputFile);
  WatchPrinter(0);
}

// A write to the printer fails when the spooler has gone away; closing it
// first reaps the spooler and says on standard error which command failed
// and how.
void StopOnOutputError() {
  if (dos.PendingIoResult != 0 && log_state.OutputFile.device == DeviceKind::kPrinter) {
    CloseOutput();
  }
  StopOnIoError();
}

void WriteText(std::string_view text) {
  if (WriteFileBlock(log_state.OutputFile, text)) return;
  // A reader of a pipe or FIFO that has gone (`logprint - | head -1`) ends
  // the program quietly, as the host's tools end; a printer that stopped
  // reading is a failure of the printer command.
  if (errno == EPIPE && log_state.OutputFile.device != DeviceKind::kPrinter) {
    StopProgram(kClosedPipeStatus);
  }
  StopOnOutputError();
}

std::uint8_t* PrintoutEnd(Printout& printout) { return printout.bytes.end(); }

void WriteIfFull(Printout& printout) {
  if (printout.bytes.size >= kPrintoutBytes) WritePrintout(printout);
}

// Fills the current piece from the characters; a full piece gets its line ends.
std::size_t FillPiece(Printout& printout, const std::uint8_t* characters, std::size_t count) {
  const std::size_t taken = std::min(count, kPrintedLineWidth - printout.column);
  std::memcpy(PrintoutEnd(printout), characters, taken);
  printout.bytes.size += taken;
  printout.column += taken;
  if (printout.column == kPrintedLineWidth) {
    std::memcpy(PrintoutEnd(printout), kAfterLine.data(), kAfterLine.size());
    printout.bytes.size += kAfterLine.size();
    printout.column = 0;
  }
  return taken;
}

void PrintHeader(Printout& printout, const DateTime& time, std::string_view title) {
  // The seconds are never printed.
  AppendPrintout(printout,
                 "Time: " + std::to_string(time.Hour) + ":" + std::to_string(time.Minute));
  AppendPrintout(printout, kLogTitle);
  AppendPrintout(printout, "Date: " + std::to_string(time.Month) + "/" + std::to_string(time.Day) +
                               "/" + std::to_string(time.Year) + std::string(kLineEnd));
  AppendPrintout(printout, title);
  AppendPrintout(printout, kTitleEndRows);
}

void PrintSection(PrintRun& run, const DateTime& time, std::string_view title, bool remote) {
  PrintHeader(run.printout, time, title);
  PrintSide(run, remote);
  AppendPrintout(run.printout, kFormFeedRow);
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
  log_state.GlyphsForControls = out.device == DeviceKind::kConsole && isatty(out.fd) != 0;
  const char* codeset = nl_langinfo(CODESET);
  log_state.TerminalUtf8 = codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;
}

}  // namespace

std::string OutputName() {
  return ArgumentCount() == 0 ? std::string(kDefaultOutput) : Argument(1);
}

void AppendPrintout(Printout& printout, std::string_view bytes) {
  while (!bytes.empty()) {
    const std::size_t taken = std::min(bytes.size(), kPrintoutBytes - printout.bytes.size);
    std::memcpy(PrintoutEnd(printout), bytes.data(), taken);
    printout.bytes.size += taken;
    bytes.remove_prefix(taken);
    WriteIfFull(printout);
  }
}

// The stream cut into pieces of 80 bytes, the last holding what remains;
// the CR LF pairs that cleaning added count like any other byte.
void AppendStreamCharacters(Printout& printout, const std::uint8_t* characters, std::size_t count) {
  while (count > 0) {
    const std::size_t taken = FillPiece(printout, characters, count);
    characters += taken;
    count -= taken;
    WriteIfFull(printout);
  }
}

void EndStreamLines(Printout& printout) {
  if (printout.column == 0) return;
  AppendPrintout(printout, kAfterLine);
  printout.column = 0;
}

void WritePrintout(Printout& printout) {
  const std::string_view text(reinterpret_cast<const char*>(printout.bytes.begin()),
                              printout.bytes.size);
  printout.bytes.size = 0;
  if (text.empty()) return;
  if (log_state.GlyphsForControls) {
    WriteText(TerminalSafeText(text, log_state.TerminalUtf8));
  } else {
    WriteText(text);
  }
}

void PrintLog() {
  PrintRun run;
  PrepareLogInput(run.input);
  MeasureBackspaceReach(run.input, run.reach);
  // A read failure left pending while the log was read stops the program
  // here, before the output is opened: nothing is emptied and no print job
  // is started for a log that could not be read.
  StopOnIoError();
  OpenOutput();
  run.printout.bytes.Reserve(kPrintoutBytes + kPieceBytes);
  const DateTime time = UnpackTimeStamp(log_state.LogTime);
  PrintSection(run, time, kLocalTitle, false);
  PrintSection(run, time, kRemoteTitle, true);
  WritePrintout(run.printout);
  CloseOutput();
  StopOnIoError();
}
