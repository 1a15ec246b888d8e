// Reading keys from the terminal: through ncurses while the program owns
// the screen, straight from standard input before and after.
#include <curses.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>

#include "terminal_internal.h"

namespace {

long long MonotonicMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

}  // namespace

void TerminalDisplay::Queue(const DecodedKeys& keys) {
  queued_ = keys;
  queued_next_ = 0;
}

KeyStroke TerminalDisplay::ReadKey() {
  if (owns_screen_) return ReadScreenKey();
  FlushPlain();
  return ReadPlainKey();
}

KeyStroke TerminalDisplay::ReadScreenKey() {
  int failures = 0;
  for (;;) {
    if (queued_next_ < queued_.count) return queued_.keys[queued_next_++];
    const int wait = PendingWaitMs(decoder_);
    wtimeout(stdscr, wait);
    const int code = wgetch(stdscr);
    if (code == KEY_RESIZE) {
      Redraw();
    } else if (code != ERR) {
      Decode(code);
    } else if (BreakPending()) {
      return KeyStroke::Break();
    } else if (wait >= 0) {
      Queue(FlushKeys(decoder_));
    } else if (errno != EINTR && ++failures > 3) {
      // The terminal is gone and no hang-up came: end as Ctrl-Break rather than spin.
      return KeyStroke::Break();
    }
  }
}

// One input from ncurses, timed against the one before it.
void TerminalDisplay::Decode(int code) {
  const long long now = MonotonicMs();
  const int gap = static_cast<int>(std::min<long long>(now - last_input_ms_, 1000000));
  last_input_ms_ = now;
  if (code > KEY_MAX) {
    const char* name = keyname(code);
    Queue(FeedNamedKey(decoder_, name != nullptr ? name : "", gap));
    return;
  }
  Queue(FeedKey(decoder_, code, gap));
}

KeyStroke TerminalDisplay::ReadPlainKey() {
  for (;;) {
    if (queued_next_ < queued_.count) return queued_.keys[queued_next_++];
    const int wait = PendingWaitMs(decoder_);
    pollfd ready{settings_.input_fd, POLLIN, 0};
    const int polled = poll(&ready, 1, wait);
    if (polled < 0) {
      if (BreakPending()) return KeyStroke::Break();
      continue;
    }
    if (polled == 0) {
      Queue(FlushKeys(decoder_));
      continue;
    }
    unsigned char byte = 0;
    const ssize_t got = read(settings_.input_fd, &byte, 1);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return KeyStroke::Break();  // no more input will ever come
    Queue(FeedKey(decoder_, byte, 0));
  }
}
