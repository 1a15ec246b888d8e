// The plain display: no screen of its own, only standard input and output.
#include "plain_display.h"

#include <unistd.h>

#include <cerrno>

#include "display_waits.h"
#include "program_stop.h"
#include "result_codes.h"

void PlainDisplay::WritePlain(std::string_view bytes) {
  if (plain_.WriteStatement(bytes)) return;
  if (errno == EPIPE) StopProgram(kClosedPipeStatus);
  StopWithRuntimeError(dos_code::kDiskWriteError);
}

InputItem PlainDisplay::ReadInput() {
  plain_.Flush();
  for (;;) {
    if (BreakPending(settings_.break_requested)) return InputItem::Of(KeyStroke::Break());
    unsigned char byte = 0;
    const ssize_t got = read(settings_.input_fd, &byte, 1);
    if (got == 1) return InputItem::Of(KeyStroke::Char(byte));
    if (got < 0 && errno == EINTR) continue;
    return InputItem::Of(KeyStroke::Break());  // no more input will ever come
  }
}

void PlainDisplay::Ring() {
  plain_.Write("\a");
  plain_.Flush();
}

void PlainDisplay::Sleep(int milliseconds) {
  plain_.Flush();
  SleepUnlessBreak(milliseconds, settings_.break_requested);
}
