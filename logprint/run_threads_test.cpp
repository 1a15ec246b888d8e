// The threads of a run: started with the signals held back that the main
// thread must take, and as many as the CPUs and the log call for.
#include <sched.h>
#include <signal.h>

#include "log_test_support.h"

namespace {

// What a thread's body saw of its own signal mask.
void* ReportMask(void* mask) {
  pthread_sigmask(SIG_BLOCK, nullptr, static_cast<sigset_t*>(mask));
  return nullptr;
}

class RunThreadsTest : public LogTest {};

TEST_F(RunThreadsTest, AThreadHoldsBackTheSignalsThatEndTheProgramButNotItsOwnFaults) {
  // A signal held back in every thread but the main one reaches the main
  // one, whose handler ends the program; a fault's signal must reach the
  // thread that faults, or the kernel kills the program without the
  // handler.
  sigset_t main_before, main_after, seen;
  pthread_sigmask(SIG_BLOCK, nullptr, &main_before);
  sigemptyset(&seen);
  pthread_t thread;
  ASSERT_TRUE(StartRunThread(thread, ReportMask, &seen));
  pthread_join(thread, nullptr);
  pthread_sigmask(SIG_BLOCK, nullptr, &main_after);
  struct Case {
    int signal_number;
    bool held;
  };
  const Case cases[] = {
      {SIGINT, true},  {SIGTERM, true}, {SIGHUP, true},   {SIGPIPE, true},
      {SIGUSR1, true}, {SIGTSTP, true}, {SIGRTMIN, true}, {SIGSEGV, false},
      {SIGBUS, false}, {SIGFPE, false}, {SIGILL, false},  {SIGABRT, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(strsignal(c.signal_number));
    EXPECT_EQ(sigismember(&seen, c.signal_number) == 1, c.held);
    EXPECT_EQ(sigismember(&main_after, c.signal_number), sigismember(&main_before, c.signal_number))
        << "the main thread's mask changed";
  }
}

// Runs `body` on the first `cpus` CPUs of this process, then gives the
// process its CPUs back.
template <class Body>
void OnCpus(std::size_t cpus, Body body) {
  cpu_set_t all, some;
  ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
  CPU_ZERO(&some);
  for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < static_cast<int>(cpus); ++cpu) {
    if (CPU_ISSET(cpu, &all)) {
      CPU_SET(cpu, &some);
      ++taken;
    }
  }
  ASSERT_EQ(sched_setaffinity(0, sizeof some, &some), 0);
  body();
  ASSERT_EQ(sched_setaffinity(0, sizeof all, &all), 0);
}

TEST_F(RunThreadsTest, TheCpusAndTheLogChooseTheThreads) {
  if (UsableCpus() < 3) GTEST_SKIP() << "the machine has fewer than 3 CPUs for this process";
  struct Case {
    const char* name;
    std::size_t cpus;
    std::uint64_t size;
    std::size_t pass_workers;
    bool printout_writer;
  };
  constexpr std::uint64_t kLong = 64 * kDefaultBlockBytes;
  const Case cases[] = {
      {"one CPU: the main thread alone", 1, kLong, 0, false},
      {"two CPUs: a worker and the writer", 2, kLong, 1, true},
      {"three CPUs: two workers and the writer", 3, kLong, 2, true},
      {"a log of one block needs no worker", 3, kDefaultBlockBytes, 0, false},
      {"a worker for every four blocks, and one write needs no writer", 3, 8 * kDefaultBlockBytes,
       2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OnCpus(c.cpus, [&] {
      EXPECT_EQ(UsableCpus(), c.cpus);
      const RunThreads threads = RunThreadsFor(c.size);
      EXPECT_EQ(threads.pass_workers, c.pass_workers);
      EXPECT_EQ(threads.printout_writer, c.printout_writer);
    });
  }
  // However many CPUs there are, no more workers than the most.
  EXPECT_LE(RunThreadsFor(kLong).pass_workers, kMostPassWorkers);
  // What the tests ask for wins.
  log_state.pass_workers = 3;
  log_state.printout_writer = true;
  OnCpus(1, [] {
    const RunThreads threads = RunThreadsFor(10);
    EXPECT_EQ(threads.pass_workers, 3u);
    EXPECT_TRUE(threads.printout_writer);
  });
}

}  // namespace
