// The printout buffer: the bytes of the printout gathered into writes of the
// output's size, and a stream's characters cut into printed lines of 80.
#include <algorithm>
#include <cstring>

#include "logprint.h"

namespace {

// All that follows the last character of a printed line: its CR LF, then
// the two extra line ends (rows 3 and 4 of a section's title again).
constexpr std::string_view kAfterLine = "\r\n\r\r\n\n\r\n";
static_assert(kPrintedLineWidth + kAfterLine.size() <= kPrintoutSlack,
              "a buffer holds a printed line past a write's worth");

ByteBuffer& Bytes(Printout& printout) { return printout.writer.buffers[printout.current]; }

// The longest printout a log of `log_size` bytes can give: every character
// a carriage return that gains a line feed, each printed line's line ends,
// and the two sections' titles.
std::uint64_t MostPrintoutBytes(std::uint64_t log_size) {
  constexpr std::uint64_t kTitles = 1024;
  const std::uint64_t characters = 2 * log_size;
  return characters + (characters / kPrintedLineWidth + 2) * kAfterLine.size() + kTitles;
}

// Keeps the current buffer below a write's worth, so that it has room for
// a printed line more: a write smaller than a line hands on more than once.
void HandOnIfFull(Printout& printout) {
  while (Bytes(printout).size >= printout.writer.write_bytes) {
    printout.current = HandOverPrintout(printout.writer, printout.current);
  }
}

// Fills the current piece from the characters; a full piece gets its line ends.
std::size_t FillPiece(Printout& printout, const std::uint8_t* characters, std::size_t count) {
  ByteBuffer& bytes = Bytes(printout);
  const std::size_t taken = std::min(count, kPrintedLineWidth - printout.column);
  std::memcpy(bytes.end(), characters, taken);
  bytes.size += taken;
  printout.column += taken;
  if (printout.column == kPrintedLineWidth) {
    std::memcpy(bytes.end(), kAfterLine.data(), kAfterLine.size());
    bytes.size += kAfterLine.size();
    printout.column = 0;
  }
  return taken;
}

// Whole printed lines while the buffer has room for them: copies of a size
// known here, which the compiler makes a few wide moves.
std::size_t FillWholeLines(Printout& printout, const std::uint8_t* characters, std::size_t count) {
  ByteBuffer& bytes = Bytes(printout);
  const std::size_t write_bytes = printout.writer.write_bytes;
  std::size_t taken = 0;
  while (count - taken >= kPrintedLineWidth && bytes.size < write_bytes) {
    std::uint8_t* to = bytes.end();
    std::memcpy(to, characters + taken, kPrintedLineWidth);
    std::memcpy(to + kPrintedLineWidth, kAfterLine.data(), kAfterLine.size());
    bytes.size += kPrintedLineWidth + kAfterLine.size();
    taken += kPrintedLineWidth;
  }
  return taken;
}

}  // namespace

void StartPrintout(Printout& printout, const RunThreads& threads, std::uint64_t log_size) {
  // A terminal is written by the main thread, which turns the printout's
  // control characters into glyphs as it writes.
  const bool threaded = threads.printout_writer && !log_state.glyphs_for_controls;
  const std::size_t write_bytes = PrepareOutputWrites(log_state.OutputFile.fd)
                                      .value_or(threaded ? kWriterBytes : kPrintoutBytes);
  // A short log's printout is one write, which needs no more room than it.
  const std::uint64_t most = MostPrintoutBytes(log_size);
  StartPrintoutWriter(printout.writer,
                      log_state.write_bytes.value_or(
                          static_cast<std::size_t>(std::min<std::uint64_t>(write_bytes, most))),
                      threaded);
  printout.current = 0;
  printout.column = 0;
}

void AppendPrintout(Printout& printout, std::string_view bytes) {
  while (!bytes.empty()) {
    ByteBuffer& buffer = Bytes(printout);
    const std::size_t taken = std::min(bytes.size(), printout.writer.write_bytes - buffer.size);
    std::memcpy(buffer.end(), bytes.data(), taken);
    buffer.size += taken;
    bytes.remove_prefix(taken);
    HandOnIfFull(printout);
  }
}

// The stream cut into pieces of 80 bytes, the last holding what remains;
// the CR LF pairs that cleaning added count like any other byte.
void AppendStreamCharacters(Printout& printout, const std::uint8_t* characters, std::size_t count) {
  while (count > 0) {
    std::size_t taken = printout.column == 0 ? FillWholeLines(printout, characters, count) : 0;
    if (taken == 0) taken = FillPiece(printout, characters, count);
    characters += taken;
    count -= taken;
    HandOnIfFull(printout);
  }
}

void EndStreamLines(Printout& printout) {
  if (printout.column == 0) return;
  AppendPrintout(printout, kAfterLine);
  printout.column = 0;
}

void FinishPrintout(Printout& printout) { FinishPrintoutWrites(printout.writer, printout.current); }
