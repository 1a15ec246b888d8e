// PrintLog: the printout of both streams, each under its own header.
#include <algorithm>
#include <string>

#include "logprint.h"
#include "program_stop.h"

namespace {

constexpr std::string_view kLogTitle = "     D o o d l i x     L o g     F i l e     ";
// The section titles stand 35 blanks in from the left edge of the paper.
constexpr std::string_view kLocalTitle = "                                   L O C A L\r\n";
constexpr std::string_view kRemoteTitle = "                                   R E M O T E\r\n";
constexpr std::string_view kLineEnd = "\r\n";
// Rows 3 and 4 of a section, and the two extra line ends after each printed
// line: a carriage return, then a line feed, each followed by CR LF.
constexpr std::string_view kReturnRow = "\r\r\n";
constexpr std::string_view kFeedRow = "\n\r\n";
constexpr std::string_view kFormFeedRow = "\f\r\n";
// All that follows the last character of a printed line: kLineEnd,
// kReturnRow and kFeedRow.
constexpr std::string_view kAfterLine = "\r\n\r\r\n\n\r\n";

// The automatic test after a statement to the output. A write to the printer
// fails when the spooler has gone away; closing it first reaps the spooler
// and says on standard error which command failed and how.
void StopOnOutputError() {
  if (dos.PendingIoResult != 0 && log_state.OutputFile.device == DeviceKind::kPrinter) {
    CloseFile(log_state.OutputFile);
  }
  StopOnIoError();
}

// One write statement to the output, followed by the automatic test.
void WriteStatement(std::string_view text) {
  WriteToFile(log_state.OutputFile, text);
  StopOnOutputError();
}

// A device receives each statement as it ends, so a printed line reaches it
// character by character. Files and the spooler pipe are buffered and get
// exactly the same bytes from fewer, larger statements, which lets a large
// log print at disk speed.
bool OutputIsDevice() {
  DeviceKind device = log_state.OutputFile.device;
  return device == DeviceKind::kConsole || device == DeviceKind::kNull;
}

// A printed line to a device: a statement per character, the last one
// together with the line end, then one for each of the two extra line ends.
void PrintLineToDevice(std::string_view line) {
  for (std::size_t i = 0; i + 1 < line.size(); ++i) WriteStatement(line.substr(i, 1));
  WriteStatement(std::string(1, line.back()) + std::string(kLineEnd));
  WriteStatement(kReturnRow);
  WriteStatement(kFeedRow);
}

// Buffered outputs take the printed lines in statements of about this size.
constexpr std::size_t kStatementBytes = 64 * 1024;

// The stream cut into pieces of 80 bytes, the last holding what remains;
// the CR LF pairs that cleaning added count like any other byte.
void PrintStreamLines(const StreamBuffer& stream, std::size_t length) {
  const std::size_t count = std::min(length, stream.size());
  const char* bytes = reinterpret_cast<const char*>(stream.data());
  if (OutputIsDevice()) {
    for (std::size_t start = 0; start < count; start += kPrintedLineWidth) {
      log_state.LineBuffer =
          std::string_view(bytes + start, std::min(kPrintedLineWidth, count - start));
      PrintLineToDevice(log_state.LineBuffer.view());
    }
    return;
  }
  // Buffered outputs take each piece straight from the stream: the same
  // bytes LineBuffer would hold, without copying every line once more.
  std::string lines;
  lines.reserve(kStatementBytes + kPrintedLineWidth + kAfterLine.size());
  for (std::size_t start = 0; start < count; start += kPrintedLineWidth) {
    lines.append(bytes + start, std::min(kPrintedLineWidth, count - start));
    lines += kAfterLine;
    if (lines.size() >= kStatementBytes) {
      WriteStatement(lines);
      lines.clear();
    }
  }
  if (!lines.empty()) WriteStatement(lines);
}

}  // namespace

void PrintSection(const DateTime& time, std::string_view title, const StreamBuffer& stream,
                  std::size_t length) {
  // Row 1 is three statements; the seconds are never printed.
  WriteStatement("Time: " + std::to_string(time.Hour) + ":" + std::to_string(time.Minute));
  WriteStatement(kLogTitle);
  WriteStatement("Date: " + std::to_string(time.Month) + "/" + std::to_string(time.Day) + "/" +
                 std::to_string(time.Year) + std::string(kLineEnd));
  WriteStatement(title);
  WriteStatement(kReturnRow);
  WriteStatement(kFeedRow);
  PrintStreamLines(stream, length);
  WriteStatement(kFormFeedRow);
}

void PrintLog() {
  TextFile& out = log_state.OutputFile;
  // A read failure left pending by ReadLog stops the program here, before
  // the output is opened: nothing is emptied and no print job is started for
  // a log that could not be read.
  StopOnIoError();
  const std::string name = ArgumentCount() == 0 ? std::string(kDefaultOutput) : Argument(1);
  // A name cut to what a file name holds would denote another file.
  if (name.size() > decltype(out.Name)::kCapacity) SetIoResult(dos_code::kPathNotFound);
  StopOnIoError();
  AssignFile(out, name);
  OpenForWriting(out);
  StopOnIoError();
  const DateTime time = UnpackTimeStamp(log_state.LogTime);
  PrintSection(time, kLocalTitle, log_state.LocalStream, log_state.LocalLength);
  PrintSection(time, kRemoteTitle, log_state.RemoteStream, log_state.RemoteLength);
  CloseFile(out);
  StopOnIoError();
}
