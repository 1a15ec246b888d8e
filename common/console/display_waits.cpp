// The displays' waits that a Ctrl-Break request cuts short.
#include "display_waits.h"

#include <cerrno>
#include <ctime>

// Polls the break flag and sleeps in resumable steps.
bool BreakPending(const volatile std::sig_atomic_t* break_requested) {
  return break_requested != nullptr && *break_requested != 0;
}

void SleepUnlessBreak(int milliseconds, const volatile std::sig_atomic_t* break_requested) {
  timespec rest{milliseconds / 1000, static_cast<long>(milliseconds % 1000) * 1000000L};
  // nanosleep stores the unslept time back in rest, so a retry sleeps only the remainder.
  while (nanosleep(&rest, &rest) != 0 && errno == EINTR) {
    if (BreakPending(break_requested)) return;
  }
}
