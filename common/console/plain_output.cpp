// Console output while the program does not own the screen: plain UTF-8
// lines on standard output.
#include "plain_output.h"

#include <unistd.h>

#include <cstdio>

#include "ascii.h"
#include "code_page.h"
#include "host_io.h"

// Turns console bytes into plain text and gathers them in pending_, from which Send passes them to
// the descriptor. Write releases only whole lines, WriteStatement and Flush release everything,
// and End may add a closing line feed on a terminal. The held-CR flag lives across calls, so a CR
// LF split between two writes still becomes one line feed.
void AppendPlainText(std::string& out, std::string_view bytes, bool utf8,
                     bool& carriage_return_pending) {
  for (const char byte : bytes) {
    if (carriage_return_pending) {
      carriage_return_pending = false;
      if (byte == ascii::kLineFeed) {
        out += static_cast<char>(ascii::kLineFeed);
        continue;
      }
      // The held CR was a lone one; this byte is still converted below, so CR CR x gives both CRs
      // before x.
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

bool PlainWriter::Send(std::string_view text) {
  if (text.empty()) return true;
  line_ended_ = text.back() == ascii::kLineFeed;
  return WriteEveryByte(output_fd_, text);
}

bool PlainWriter::Write(std::string_view bytes) {
  AppendPlainText(pending_, bytes, utf8_, carriage_return_pending_);
  if (pending_.find('\n') == std::string::npos) return true;
  // With "a\nb\nc" pending, end is 4: both whole lines go out and "c" waits.
  const std::size_t end = pending_.rfind('\n') + 1;
  const bool sent = Send(std::string_view(pending_).substr(0, end));
  // Send's view points into pending_, so erasing comes after it, and also after a failure: refused
  // lines are not tried again.
  pending_.erase(0, end);
  return sent;
}

bool PlainWriter::WriteStatement(std::string_view bytes) {
  AppendPlainText(pending_, bytes, utf8_, carriage_return_pending_);
  return WriteConverted();
}

bool PlainWriter::WriteConverted() {
  const bool sent = Send(pending_);
  pending_.clear();
  return sent;
}

bool PlainWriter::Flush() {
  if (carriage_return_pending_) {
    carriage_return_pending_ = false;
    pending_ += static_cast<char>(ascii::kCarriageReturn);
  }
  std::fflush(stdout);
  return WriteConverted();
}

bool PlainWriter::End() {
  if (!Flush()) return false;
  if (line_ended_ || isatty(output_fd_) == 0) return true;
  return Send("\n");
}
