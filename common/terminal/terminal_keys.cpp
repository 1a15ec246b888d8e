// Reading the terminal: raw bytes from its input, decoded by their structure
// whatever TERM says, with clicks timed into double clicks.
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <ctime>

#include "terminal_display.h"
#include "terminal_internal.h"

namespace {

// Bytes taken in one read: a paste or a burst of keys arrives together.
constexpr std::size_t kReadChunk = 256;
// A second press on the same cell within this time is a double click.
constexpr long long kDoubleClickMs = 400;

// Takes every byte of the notices waiting (the descriptor does not block).
void DrainNotices(int fd) {
  char drained[64];
  while (read(fd, drained, sizeof drained) > 0) {
  }
}

}  // namespace

long long MonotonicMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

void TerminalInput::SetLineSpeed(int bits_per_second) {
  const int erase = decoder_.options.erase_character;
  decoder_.options = OptionsForLineSpeed(bits_per_second);
  decoder_.options.erase_character = erase;
}

bool TerminalInput::Take(InputItem& item) {
  if (queued_.empty()) return false;
  item = queued_.front();
  queued_.pop_front();
  return true;
}

void TerminalInput::Queue(const DecodedKeys& keys) {
  for (int i = 0; i < keys.count; ++i)
    queued_.push_back(InputItem::Of(keys.keys[static_cast<std::size_t>(i)]));
  if (keys.has_mouse && mouse_reports_) queued_.push_back(InputItem::Of(TimedClick(keys.mouse)));
}

// A click on the cell of the click just before, soon enough, is a double click.
MouseEvent TerminalInput::TimedClick(MouseEvent event) {
  if (event.action != MouseAction::kClick) return event;
  const long long now = MonotonicMs();
  const bool again = last_click_.column == event.column && last_click_.row == event.row &&
                     now - last_click_ms_ <= kDoubleClickMs;
  last_click_ = event;
  last_click_ms_ = again ? 0 : now;  // a third click starts again
  if (again) event.action = MouseAction::kDoubleClick;
  return event;
}

// One poll of the terminal and the wake descriptors: 1 when the terminal
// has something (bytes, or its end), 0 when not, -1 on a failure (errno); a
// notice or a stop signal is reported in `woken` (a notice's bytes taken).
int TerminalInput::Poll(int timeout_ms, bool& woken) {
  pollfd ready[3] = {{input_fd_, POLLIN, 0}, {wake_fd_, POLLIN, 0}, {stop_signals_fd_, POLLIN, 0}};
  const long long start = MonotonicMs();
  const int polled = poll(ready, 3, timeout_ms);
  waited_ms_ += MonotonicMs() - start;
  woken = false;
  if (polled <= 0) return polled;
  if ((ready[1].revents & POLLIN) != 0) {
    woken = true;
    DrainNotices(wake_fd_);
  }
  woken = woken || (ready[2].revents & POLLIN) != 0;
  return ready[0].revents != 0 ? 1 : 0;
}

TerminalInput::Waited TerminalInput::WaitForTerminal() {
  const int window = PendingWaitMs(decoder_);
  const int timeout =
      window < 0 ? -1 : static_cast<int>(std::max<long long>(window - waited_ms_, 0));
  bool woken = false;
  const int polled = Poll(timeout, woken);
  if (polled < 0) return errno == EINTR ? Waited::kInterrupted : Waited::kGone;
  if (polled > 0) return ReadBytes() ? Waited::kDecoded : Waited::kGone;
  if (woken) return Waited::kInterrupted;
  if (window < 0) return Waited::kDecoded;  // nothing at all, as after a signal
  waited_ms_ = 0;
  Queue(FlushKeys(decoder_));
  return Waited::kDecoded;
}

bool TerminalInput::WaitForNotice(int timeout_ms) {
  pollfd ready[2] = {{wake_fd_, POLLIN, 0}, {stop_signals_fd_, POLLIN, 0}};
  const int polled = poll(ready, 2, timeout_ms);
  if (polled < 0) return errno == EINTR;
  if (polled == 0) return false;
  if ((ready[0].revents & POLLIN) != 0) DrainNotices(wake_fd_);
  return true;
}

// One read of what the terminal sent, every byte decoded; the first with
// the time waited for it; false once the terminal is gone.
bool TerminalInput::ReadBytes() {
  unsigned char bytes[kReadChunk];
  const ssize_t got = read(input_fd_, bytes, sizeof bytes);
  if (got < 0 && errno == EIO && !InForegroundOf(input_fd_)) {
    // The read the kernel answers with SIGTTIN where that is not held back:
    // raised here, for job control to stop the program by it.
    raise(SIGTTIN);
    return true;
  }
  if (got < 0) return errno == EINTR || errno == EAGAIN;
  if (got == 0) return false;
  const int gap = static_cast<int>(std::min<long long>(waited_ms_, 1000000));
  waited_ms_ = 0;
  for (ssize_t i = 0; i < got; ++i) Queue(FeedByte(decoder_, bytes[i], i == 0 ? gap : 0));
  return true;
}
