// Console output while the program does not own the screen: plain UTF-8 lines
// (or ASCII look-alikes) on standard output, like any command's output.
#pragma once

#include <string>
#include <string_view>

// Console bytes as plain text: code-page glyphs in UTF-8 (or ASCII look-alikes),
// CR LF as a line feed, a lone CR, LF, BS or BEL as itself. A CR at the end is
// held in carriage_return_pending until the next byte shows what it is.
void AppendPlainText(std::string& out, std::string_view bytes, bool utf8,
                     bool& carriage_return_pending);

// The plain output of one display: whole lines go out at once, a line under
// way waits for its end or a flush. A write the host refuses gives false,
// errno telling why.
class PlainWriter {
 public:
  PlainWriter(int output_fd, bool utf8) : output_fd_(output_fd), utf8_(utf8) {}
  bool Write(std::string_view bytes);
  // Converts the bytes and sends all that is converted, a line under way
  // too, in one write: a console statement goes out whole.
  bool WriteStatement(std::string_view bytes);
  // Sends all that is converted, a line under way too; only a CR whose
  // meaning the next byte decides is held back.
  bool WriteConverted();
  // Sends what is held back (a line not yet ended).
  bool Flush();
  // The program's last plain output: on a terminal a line left unended is
  // ended, so that the shell's prompt starts a line of its own.
  bool End();

 private:
  bool Send(std::string_view text);

  int output_fd_;
  bool utf8_;
  std::string pending_;  // converted output not yet written
  bool carriage_return_pending_ = false;
  bool line_ended_ = true;  // what was sent ends with a line end (or nothing was sent)
};
