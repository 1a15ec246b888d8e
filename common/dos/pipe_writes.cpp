// Writes to a descriptor that may be a pipe without being killed by SIGPIPE:
// with the signal ignored for the whole run, or held back around the write.
#include <signal.h>

#include <cerrno>
#include <ctime>

#include "dos.h"
#include "host_io.h"
#include "text_file_internal.h"

namespace {

// SIGPIPE held back for the life of the guard: a reader that has gone away
// (a dead print spooler, a closed pipe) then makes a write fail with EPIPE
// instead of killing the program, and a SIGPIPE caused meanwhile is taken back.
class PipeSignalHeldBack {
 public:
  PipeSignalHeldBack() {
    sigemptyset(&pipe_signal_);
    sigaddset(&pipe_signal_, SIGPIPE);
    sigprocmask(SIG_BLOCK, &pipe_signal_, &old_mask_);
    sigset_t pending;
    sigpending(&pending);
    was_pending_ = sigismember(&pending, SIGPIPE) == 1;
  }
  ~PipeSignalHeldBack() { sigprocmask(SIG_SETMASK, &old_mask_, nullptr); }
  PipeSignalHeldBack(const PipeSignalHeldBack&) = delete;
  PipeSignalHeldBack& operator=(const PipeSignalHeldBack&) = delete;

  // Takes back the SIGPIPE a failed write raised, unless one came before.
  void TakeBackOwnSignal() {
    if (was_pending_) return;
    const timespec no_wait{};
    sigtimedwait(&pipe_signal_, nullptr, &no_wait);
  }

 private:
  sigset_t pipe_signal_{}, old_mask_{};
  bool was_pending_ = false;
};

}  // namespace

void IgnorePipeSignal() {
  struct sigaction action {};
  action.sa_handler = SIG_IGN;
  sigemptyset(&action.sa_mask);
  sigaction(SIGPIPE, &action, nullptr);
  dos.pipe_signal_ignored = true;
}

bool WriteAll(int fd, std::string_view bytes) {
  if (dos.pipe_signal_ignored) return WriteEveryByte(fd, bytes);
  PipeSignalHeldBack held;
  const bool written = WriteEveryByte(fd, bytes);
  if (!written && errno == EPIPE) held.TakeBackOwnSignal();
  return written;
}
