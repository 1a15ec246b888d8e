// The threads of a run: how many the machine and the log call for, and how
// one is started so that the program's signals still reach the main thread.
#include <sched.h>
#include <signal.h>

#include <algorithm>

#include "logprint.h"

namespace {

// The signals a fault raises in the thread itself: held back, they would
// kill the program without the ending path.
constexpr int kFaultSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS};

// A thread's work lives in the run's buffers; the frames it needs are few
// and small, even under the sanitizers.
constexpr std::size_t kThreadStackBytes = 512 * 1024;

}  // namespace

std::size_t UsableCpus() {
  cpu_set_t cpus;
  CPU_ZERO(&cpus);
  if (sched_getaffinity(0, sizeof cpus, &cpus) != 0) return 1;
  return static_cast<std::size_t>(std::max(1, CPU_COUNT(&cpus)));
}

RunThreads RunThreadsFor(std::uint64_t size) {
  const std::size_t cpus = UsableCpus();
  const std::uint64_t blocks = (size + log_state.block_bytes - 1) / log_state.block_bytes;
  // Alone on one CPU, a thread would only take turns with the main one; a
  // worker needs a few blocks to gain more than it costs to start (its
  // stack and buffers are fresh pages), and the writer a printout of more
  // than one of its writes.
  const std::size_t workers =
      cpus > 1 ? std::min({kMostPassWorkers, cpus - 1, static_cast<std::size_t>(blocks / 4)}) : 0;
  return {log_state.pass_workers.value_or(workers),
          log_state.printout_writer.value_or(cpus > 1 && size > kWriterBytes)};
}

bool StartRunThread(pthread_t& thread, void* (*body)(void*), void* argument) {
  sigset_t held, old;
  sigfillset(&held);
  for (int signal_number : kFaultSignals) sigdelset(&held, signal_number);
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, kThreadStackBytes);
  // The new thread starts with the mask of the thread that makes it.
  pthread_sigmask(SIG_SETMASK, &held, &old);
  const int result = pthread_create(&thread, &attributes, body, argument);
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  pthread_attr_destroy(&attributes);
  return result == 0;
}
