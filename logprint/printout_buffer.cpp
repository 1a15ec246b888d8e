// The printout buffer: the bytes of the printout gathered into large writes,
// and a stream's characters cut into printed lines of 80.
#include <algorithm>
#include <cstring>

#include "logprint.h"

namespace {

// All that follows the last character of a printed line: its CR LF, then
// the two extra line ends (rows 3 and 4 of a section's title again).
constexpr std::string_view kAfterLine = "\r\n\r\r\n\n\r\n";
// The buffer has room for one more full piece past kPrintoutBytes.
constexpr std::size_t kPieceBytes = kPrintedLineWidth + kAfterLine.size();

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

}  // namespace

void StartPrintout(Printout& printout) {
  printout.bytes.Reserve(kPrintoutBytes + kPieceBytes);
  printout.bytes.size = 0;
  printout.column = 0;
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
  if (log_state.glyphs_for_controls) {
    WriteOutput(TerminalSafeText(text, log_state.terminal_utf8));
  } else {
    WriteOutput(text);
  }
}
