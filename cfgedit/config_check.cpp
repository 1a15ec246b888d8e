// The check of a configuration file: each place where Doodlix, reading the
// file line by line as the editor's load does, would not get what the file
// means to hold.
#include <unistd.h>

#include <array>
#include <cerrno>
#include <string>

#include "cfgedit.h"

namespace {

constexpr int kFileLines = 17;
constexpr int kConnectionLine = 3, kPortLine = 10, kBaudRateLine = 11, kSoundLine = 17;
constexpr int kFirstTranslationLine = 13, kLastTranslationLine = 16;
constexpr std::size_t kValueMaximum = 20;
constexpr std::string_view kHeaderLines[] = {"DOODLIX", "1.0"};
constexpr std::string_view kConnectionLetters[] = {"D", "H", "A", "C"};
constexpr std::string_view kSoundDigits[] = {"0", "1"};
// A port or baud rate the editor cannot choose; a cleared one is one blank.
constexpr std::string_view kPortLines[] = {"1", "2", " "};
constexpr std::string_view kBaudRateLines[] = {"300", "1200", "2400", " "};

// How a line ended: at its carriage return, at the end-of-file mark, or at
// the end of the bytes.
enum class LineEnd { kCarriageReturn, kMark, kEndOfBytes };

struct LineSeen {
  int number;
  std::string_view head;  // what a load keeps
  std::size_t length;
  bool holds_line_feed;
  LineEnd end;
};

bool OneOf(std::span<const std::string_view> texts, std::string_view line) {
  for (std::string_view text : texts) {
    if (text == line) return true;
  }
  return false;
}

void Report(ConfigCheck& check, int line, std::string text, bool rewrite_loses = false) {
  check.problems.push_back({line, std::move(text), rewrite_loses});
}

bool IsTranslationLine(int number) {
  return number >= kFirstTranslationLine && number <= kLastTranslationLine;
}

// A line feed is a character of its line; only a translation character may
// be one, alone on its line.
void CheckLineFeeds(ConfigCheck& check, const LineSeen& line) {
  if (!line.holds_line_feed) return;
  if (IsTranslationLine(line.number) && line.length == 1) return;
  if (line.end != LineEnd::kCarriageReturn) {
    Report(check, line.number,
           line.number == 1
               ? "line feeds without carriage returns, so Doodlix reads the whole file as one line"
               : "line feeds without carriage returns, so Doodlix reads the rest of the file as "
                 "one line",
           true);
  } else {
    Report(check, line.number,
           "a line feed without a carriage return, which Doodlix reads as part of the line",
           line.number <= 2);
  }
}

void CheckTranslation(ConfigCheck& check, const LineSeen& line) {
  if (line.length == 0) {
    Report(check, line.number, "the translation character is empty");
  } else if (line.length > 1) {
    Report(check, line.number,
           std::to_string(line.length) + " characters where one translation character belongs");
  } else if (line.head[0] == static_cast<char>(ascii::kEscape)) {
    Report(check, line.number,
           "the translation character is 27 (Esc), which the editor cannot store");
  }
}

// What each line holds, by its number.
void CheckValue(ConfigCheck& check, const LineSeen& line) {
  const int n = line.number;
  if (n <= 2) {
    if (line.length != line.head.size() || line.head != kHeaderLines[n - 1]) {
      Report(check, n,
             std::string(n == 1 ? "the first line is not " : "the second line is not ") +
                 std::string(kHeaderLines[n - 1]),
             true);
    }
    return;
  }
  if (n == kConnectionLine && !OneOf(kConnectionLetters, line.head)) {
    Report(check, n, "the connection type is not D, H, A or C, so Doodlix reads it as Caller");
  }
  if (n == kSoundLine && !OneOf(kSoundDigits, line.head)) {
    Report(check, n, "the sound switch is not 0 or 1, so Doodlix reads it as No");
  }
  if (n == kConnectionLine || n == kSoundLine) return;
  if (line.length > kValueMaximum && !IsTranslationLine(n)) {
    Report(check, n,
           std::to_string(line.length) + " characters, of which a load keeps the first 20", true);
  }
  if (n == kPortLine && !OneOf(kPortLines, line.head)) {
    Report(check, n, "the port is not 1 or 2");
  }
  if (n == kBaudRateLine && !OneOf(kBaudRateLines, line.head)) {
    Report(check, n, "the baud rate is not 300, 1200 or 2400");
  }
  if (IsTranslationLine(n)) CheckTranslation(check, line);
}

void StartNextLine(ConfigCheck& check) {
  ++check.line;
  check.length = 0;
  check.head.clear();
  check.holds_line_feed = false;
}

void EndLine(ConfigCheck& check, LineEnd end) {
  const LineSeen line{check.line, check.head, check.length, check.holds_line_feed, end};
  const bool whole_file_one_line =
      line.number == 1 && line.holds_line_feed && end != LineEnd::kCarriageReturn;
  CheckLineFeeds(check, line);
  if (whole_file_one_line) {
    check.stopped = check.settled = true;
    return;
  }
  if (end == LineEnd::kMark) {
    check.stopped = true;
    check.settled = line.number == kFileLines;
  }
  if (end == LineEnd::kMark && line.number < kFileLines) {
    check.mark_problem = static_cast<int>(check.problems.size());
    Report(check, line.number,
           "an end-of-file byte (26) before the last line, where Doodlix stops reading");
    // A mark that starts a line ends the file there: that line holds nothing.
    if (line.length == 0) return StartNextLine(check);
  }
  CheckValue(check, line);
  StartNextLine(check);
}

// After the 17 lines: only what is more than line ends counts as lost.
void TakeByteAfterLines(ConfigCheck& check, std::uint8_t byte) {
  if (byte == ascii::kCtrlZ) {
    check.stopped = true;
    return;
  }
  check.bytes_after_lines = true;
  if (byte != ascii::kCarriageReturn && byte != ascii::kLineFeed) {
    check.characters_after_lines = check.settled = true;
  }
}

void TakeByte(ConfigCheck& check, std::uint8_t byte) {
  if (check.after_carriage_return) {
    check.after_carriage_return = false;
    if (byte == ascii::kLineFeed) return;
  }
  if (check.line > kFileLines) return TakeByteAfterLines(check, byte);
  if (byte == ascii::kCarriageReturn) {
    EndLine(check, LineEnd::kCarriageReturn);
    check.after_carriage_return = true;
    return;
  }
  if (byte == ascii::kCtrlZ) return EndLine(check, LineEnd::kMark);
  if (check.head.size() < kValueMaximum) check.head.push_back(static_cast<char>(byte));
  ++check.length;
  if (byte == ascii::kLineFeed) check.holds_line_feed = true;
}

// Past the end-of-file mark nothing is read; a byte there is lost.
void TakeByteAfterStop(ConfigCheck& check) {
  if (check.mark_problem >= 0) {
    check.problems[static_cast<std::size_t>(check.mark_problem)].rewrite_loses = true;
  }
  check.settled = true;
}

}  // namespace

void CheckConfigBytes(ConfigCheck& check, std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size() && !check.settled; ++i) {
    if (check.stopped) {
      TakeByteAfterStop(check);
    } else {
      TakeByte(check, static_cast<std::uint8_t>(bytes[i]));
    }
  }
}

void FinishConfigCheck(ConfigCheck& check) {
  if (check.stopped && check.line <= kFileLines) return;
  if (check.line <= kFileLines && (check.length > 0 || check.holds_line_feed)) {
    EndLine(check, LineEnd::kEndOfBytes);
  }
  if (check.stopped && check.line <= kFileLines) return;
  const int lines = check.line - 1;
  if (lines < kFileLines) {
    Report(check, check.line,
           lines == 0
               ? std::string("missing: the file is empty")
               : "missing: the file ends after " + std::to_string(lines) + " of its 17 lines");
  } else if (check.bytes_after_lines) {
    Report(check, kFileLines + 1, "more than 17 lines; Doodlix reads only the first 17",
           check.characters_after_lines);
  }
}

int CheckConfigFile(std::string_view name, ConfigCheck& check) {
  // A DOS device's name is no file; any other name is opened as the load
  // opens it, and then read to its end, past the load's bound.
  if (!DeviceNamed(name).host_file) return dos_code::kFileNotFound;
  TextFile file;
  OpenConfigForReading(file, name);
  if (const int code = LastIoResult(); code != 0) return code;
  std::array<char, 64 * 1024> block{};
  int code = 0;
  for (;;) {
    const ssize_t count = read(file.fd, block.data(), block.size());
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) code = dos_code::kDiskReadError;
    if (count <= 0) break;
    CheckConfigBytes(check, std::string_view(block.data(), static_cast<std::size_t>(count)));
    if (check.settled) break;
  }
  CloseFile(file);
  ClearIoResult();
  if (code == 0) FinishConfigCheck(check);
  return code;
}
