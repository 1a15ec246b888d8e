// Console output while the program does not own the screen: plain UTF-8
// lines on standard output.
#include "plain_output.h"

#include <unistd.h>

#include <cstdio>

#include "ascii.h"
#include "code_page.h"
#include "host_io.h"

void AppendPlainText(std::string& out, std::string_view bytes, bool utf8,
                     bool& carriage_return_pending) {
  for (const char byte : bytes) {
    if (carriage_return_pending) {
      carriage_return_pending = false;
      if (byte == ascii::kLineFeed) {
        out += static_cast<char>(ascii::kLineFeed);
        continue;
      }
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

void PlainWriter::Write(std::string_view bytes) {
  AppendPlainText(pending_, bytes, utf8_, carriage_return_pending_);
  if (pending_.find('\n') != std::string::npos) {
    const std::size_t end = pending_.rfind('\n') + 1;
    WriteEveryByte(output_fd_, std::string_view(pending_).substr(0, end));
    pending_.erase(0, end);
  }
}

void PlainWriter::Flush() {
  if (carriage_return_pending_) {
    carriage_return_pending_ = false;
    pending_ += static_cast<char>(ascii::kCarriageReturn);
  }
  std::fflush(stdout);
  WriteEveryByte(output_fd_, pending_);
  pending_.clear();
}

void PlainWriter::End() {
  if (!pending_.empty() && isatty(output_fd_) != 0) pending_ += static_cast<char>(ascii::kLineFeed);
  Flush();
}
