// Console output while the program does not own the screen: plain UTF-8
// lines on standard output.
#include <unistd.h>

#include <cstdio>

#include "ascii.h"
#include "code_page.h"
#include "host_io.h"
#include "terminal_internal.h"

// Converts program bytes to UTF-8 or ASCII and gathers them in plain_ until a line ends or a flush
// comes. A carriage return is held back, even between calls, until the next byte shows whether it
// starts a CR LF pair, which becomes one line feed.
void AppendPlainText(std::string& out, std::string_view bytes, bool utf8,
                     bool& carriage_return_pending) {
  for (const char byte : bytes) {
    if (carriage_return_pending) {
      carriage_return_pending = false;
      if (byte == ascii::kLineFeed) {
        out += static_cast<char>(ascii::kLineFeed);
        continue;
      }
      // The held return stood alone, so it goes out before this byte; of two returns in a row, the
      // second is then held.
      out += static_cast<char>(ascii::kCarriageReturn);
    }
    const auto code = static_cast<std::uint8_t>(byte);
    if (byte == ascii::kCarriageReturn) {
      carriage_return_pending = true;
    } else if (byte == ascii::kLineFeed || byte == ascii::kBackspace || byte == ascii::kBell) {
      out += byte;
    } else if (utf8) {
      AppendUtf8(out, GlyphFor(code));
    } else {
      out += FallbackFor(code).ascii;
    }
  }
}

void TerminalDisplay::WritePlain(std::string_view bytes) {
  AppendPlainText(plain_, bytes, settings_.utf8, carriage_return_pending_);
  // Whole lines go out at once; a line under way waits for its end or a flush.
  if (plain_.find('\n') != std::string::npos) {
    // With "ab\ncd", end is 3: "ab\n" is written and "cd" stays.
    const std::size_t end = plain_.rfind('\n') + 1;
    WriteEveryByte(settings_.output_fd, std::string_view(plain_).substr(0, end));
    plain_.erase(0, end);
  }
}

void TerminalDisplay::FlushPlain() {
  if (carriage_return_pending_) {
    carriage_return_pending_ = false;
    plain_ += static_cast<char>(ascii::kCarriageReturn);
  }
  // Text in stdio's buffer must go first, as the write below bypasses it.
  std::fflush(stdout);
  WriteEveryByte(settings_.output_fd, plain_);
  plain_.clear();
}

void TerminalDisplay::EndPlainOutput() {
  // Redirected output gets no added line feed.
  if (!plain_.empty() && isatty(settings_.output_fd) != 0)
    plain_ += static_cast<char>(ascii::kLineFeed);
  FlushPlain();
}
