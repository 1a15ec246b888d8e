// PrintLog: the printout of both streams, each under its own header, written
// in large blocks.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "locale_charset.h"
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

void CloseOutput() { CloseFile(log_state.OutputFile); }

// A write to the printer fails when the spooler has gone away; closing it
// first reaps the spooler and says on standard error which command failed
// and how.
void StopOnOutputError() {
  if (PeekIoResult() != 0 && log_state.OutputFile.device->runs_command) {
    CloseOutput();
  }
  StopOnIoError();
}

void WriteText(std::string_view text) {
  if (WriteFileBlock(log_state.OutputFile, text)) return;
  // A reader of a pipe or FIFO that has gone (`logprint - | head -1`) ends
  // the program quietly, as the host's tools end; a printer that stopped
  // reading is a failure of the printer command.
  if (errno == EPIPE && !log_state.OutputFile.device->runs_command) {
    StopProgram(kClosedPipeStatus);
  }
  StopOnOutputError();
}

std::uint8_t* PrintoutEnd() { return log_state.Printout.end(); }

void WriteIfFull() {
  if (log_state.Printout.size >= kPrintoutBytes) WritePrintout();
}

// Fills the current piece from the characters; a full piece gets its line ends.
std::size_t FillPiece(const std::uint8_t* characters, std::size_t count) {
  const std::size_t taken = std::min(count, kPrintedLineWidth - log_state.Column);
  std::memcpy(PrintoutEnd(), characters, taken);
  log_state.Printout.size += taken;
  log_state.Column += taken;
  if (log_state.Column == kPrintedLineWidth) {
    std::memcpy(PrintoutEnd(), kAfterLine.data(), kAfterLine.size());
    log_state.Printout.size += kAfterLine.size();
    log_state.Column = 0;
  }
  return taken;
}

void PrintHeader(const DateTime& time, std::string_view title) {
  // The seconds are never printed.
  AppendPrintout("Time: " + std::to_string(time.Hour) + ":" + std::to_string(time.Minute));
  AppendPrintout(kLogTitle);
  AppendPrintout("Date: " + std::to_string(time.Month) + "/" + std::to_string(time.Day) + "/" +
                 std::to_string(time.Year) + std::string(kLineEnd));
  AppendPrintout(title);
  AppendPrintout(kTitleEndRows);
}

void PrintSection(const DateTime& time, std::string_view title, bool remote) {
  PrintHeader(time, title);
  PrintSide(remote);
  AppendPrintout(kFormFeedRow);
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
  log_state.GlyphsForControls = out.device->standard_output && isatty(out.fd) != 0;
  log_state.TerminalUtf8 = LocaleIsUtf8();
}

}  // namespace

std::string OutputName() {
  return ArgumentCount() == 0 ? std::string(kDefaultOutput) : Argument(1);
}

void AppendPrintout(std::string_view bytes) {
  while (!bytes.empty()) {
    const std::size_t taken = std::min(bytes.size(), kPrintoutBytes - log_state.Printout.size);
    std::memcpy(PrintoutEnd(), bytes.data(), taken);
    log_state.Printout.size += taken;
    bytes.remove_prefix(taken);
    WriteIfFull();
  }
}

// The stream cut into pieces of 80 bytes, the last holding what remains;
// the CR LF pairs that cleaning added count like any other byte.
void AppendStreamCharacters(const std::uint8_t* characters, std::size_t count) {
  while (count > 0) {
    const std::size_t taken = FillPiece(characters, count);
    characters += taken;
    count -= taken;
    WriteIfFull();
  }
}

void EndStreamLines() {
  if (log_state.Column == 0) return;
  AppendPrintout(kAfterLine);
  log_state.Column = 0;
}

void WritePrintout() {
  const std::string_view text(reinterpret_cast<const char*>(log_state.Printout.begin()),
                              log_state.Printout.size);
  log_state.Printout.size = 0;
  if (text.empty()) return;
  if (log_state.GlyphsForControls) {
    WriteText(TerminalSafeText(text, log_state.TerminalUtf8));
  } else {
    WriteText(text);
  }
}

void PrintLog() {
  // A read failure left pending while the log was read stops the program
  // here, before the output is opened: nothing is emptied and no print job
  // is started for a log that could not be read.
  StopOnIoError();
  OpenOutput();
  log_state.Printout.Reserve(kPrintoutBytes + kPieceBytes);
  log_state.Printout.size = 0;
  const DateTime time = UnpackTimeStamp(log_state.LogTime);
  PrintSection(time, kLocalTitle, false);
  PrintSection(time, kRemoteTitle, true);
  WritePrintout();
  log_state.Printout = ByteBuffer{};
  CloseOutput();
  StopOnIoError();
}
