// The display of a program that never takes the screen: console output is
// plain lines on standard output (or standard error), keys are bytes from
// standard input.
#pragma once

#include <csignal>

#include "display.h"
#include "plain_output.h"

struct PlainDisplaySettings {
  bool utf8 = true;  // the locale's character set is UTF-8
  int input_fd = 0;
  int output_fd = 1;
  // The console's Ctrl-Break request: a wait for a key or a pause ends early
  // when it is set.
  const volatile std::sig_atomic_t* break_requested = nullptr;
};

// A pipe whose reader has gone ends the program quietly with the status of
// a program that SIGPIPE ended (128 + 13), as the host's tools end.
inline constexpr int kClosedPipeStatus = 141;

class PlainDisplay : public Display {
 public:
  explicit PlainDisplay(PlainDisplaySettings settings)
      : settings_(settings), plain_(settings.output_fd, settings.utf8) {}
  ~PlainDisplay() override { plain_.Flush(); }
  PlainDisplay(const PlainDisplay&) = delete;
  PlainDisplay& operator=(const PlainDisplay&) = delete;

  void Present(const ScreenImage&, const CursorState&) override {}
  // One byte of standard input as a character; the end of the input, or a
  // Ctrl-Break while waiting, is Ctrl-Break. There is no mouse.
  InputItem ReadInput() override;
  void Ring() override;
  void Sleep(int milliseconds) override;
  void TakeScreen() override {}
  void GiveBackScreen() override {}
  bool OwnsScreen() const override { return false; }
  // Console output goes out as it is written, each write statement of the
  // console in one write: a message that cannot be written stops the program (run-time error 101,
  // or quietly with kClosedPipeStatus when the reader of a pipe has gone).
  void WritePlain(std::string_view bytes) override;
  void EndPlainOutput() override { plain_.End(); }

 private:
  PlainDisplaySettings settings_;
  PlainWriter plain_;
};
