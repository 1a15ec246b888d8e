// Reading the terminal: raw bytes from its input, decoded by their structure
// whatever TERM says, with clicks timed into double clicks.
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>

#include "terminal_display.h"

namespace {

long long MonotonicMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// Bytes taken in one read: a paste or a burst of keys arrives together.
constexpr std::size_t kReadChunk = 256;
// A second press on the same cell within this time is a double click.
constexpr long long kDoubleClickMs = 400;

}  // namespace

bool TerminalInput::Take(InputItem& item) {
  if (queued_.empty()) return false;
  item = queued_.front();
  queued_.pop_front();
  return true;
}

void TerminalInput::Queue(const DecodedKeys& keys) {
  for (int i = 0; i < keys.count; ++i)
    queued_.push_back(InputItem::Of(keys.keys[static_cast<std::size_t>(i)]));
  if (keys.has_mouse) queued_.push_back(InputItem::Of(TimedClick(keys.mouse)));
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

TerminalInput::Waited TerminalInput::WaitForTerminal() {
  pollfd ready{input_fd_, POLLIN, 0};
  const int polled = poll(&ready, 1, PendingWaitMs(decoder_));
  if (polled < 0) return errno == EINTR ? Waited::kInterrupted : Waited::kGone;
  if (polled == 0) {
    Queue(FlushKeys(decoder_));
    return Waited::kDecoded;
  }
  return ReadBytes() ? Waited::kDecoded : Waited::kGone;
}

// One read of what the terminal sent, every byte decoded and timed against
// the one before; false once the terminal is gone.
bool TerminalInput::ReadBytes() {
  unsigned char bytes[kReadChunk];
  const ssize_t got = read(input_fd_, bytes, sizeof bytes);
  if (got < 0) return errno == EINTR || errno == EAGAIN;
  if (got == 0) return false;
  const long long now = MonotonicMs();
  const int gap = static_cast<int>(std::min<long long>(now - last_input_ms_, 1000000));
  last_input_ms_ = now;
  for (ssize_t i = 0; i < got; ++i) Queue(FeedByte(decoder_, bytes[i], i == 0 ? gap : 0));
  return true;
}
