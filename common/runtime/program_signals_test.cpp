// Job control as the programs' signal handlers and their waits do it, in a
// child process whose hooks record what was done with the terminal: every
// stop gives the terminal back, every continue takes it again, and a
// continue or a stop that comes while the terminal is given back or taken
// again is never lost. The moment a signal comes is made exact by raising
// it from inside the hook.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <regex>
#include <string>
#include <vector>

#include "host_files.h"
#include "program.h"

namespace {

// What the child's hooks write, one letter each: the terminal given back
// before a stop ("g"), taken again after it ("t"); "x" when the child ran on
// to its end.
struct HookRecord {
  int fd = -1;
  // What a hook raises the first time it runs, to land a signal inside it.
  int stop_hook_raises = 0;
  int resume_hook_raises = 0;
};
HookRecord hook_record;

void Record(char what) { [[maybe_unused]] const ssize_t n = write(hook_record.fd, &what, 1); }

void RaiseOnce(int& signal_number) {
  const int raised = signal_number;
  signal_number = 0;
  if (raised != 0) kill(getpid(), raised);
}

void GiveBack() { Record('e'); }
void Stop() {
  Record('g');
  RaiseOnce(hook_record.stop_hook_raises);
}
void Resume() {
  Record('t');
  RaiseOnce(hook_record.resume_hook_raises);
}

struct JobOutcome {
  std::string record;   // what the hooks wrote
  int stops = 0;        // how often the child was seen stopped
  bool exited = false;  // it ran to its end
};

// Runs the child: the handlers installed, then `signals` raised one after
// another, each acted on as the display's wait acts on it. Each time the
// child stops, it is continued, as a shell's fg does.
JobOutcome RunJob(const std::vector<int>& signals, HookRecord hooks) {
  int record[2];
  if (pipe(record) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    close(record[0]);
    hook_record = hooks;
    hook_record.fd = record[1];
    InstallSignalHandlers({GiveBack, Stop, Resume, nullptr});
    for (const int signal_number : signals) {
      kill(getpid(), signal_number);
      while (JobControlStopPending()) StopForJobControl();
    }
    Record('x');
    _exit(0);
  }
  close(record[1]);
  JobOutcome outcome;
  for (int status = 0; waitpid(pid, &status, WUNTRACED) == pid;) {
    if (WIFSTOPPED(status)) {
      ++outcome.stops;
      kill(pid, SIGCONT);
      continue;
    }
    outcome.exited = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    break;
  }
  outcome.record = ReadToEnd(record[0]);
  close(record[0]);
  return outcome;
}

// A stop of each kind, and a second one like the first: each gives the
// terminal back, stops, and takes the terminal again once continued.
TEST(ProgramSignalsTest, EveryStopGivesTheTerminalBackAndTakesItAgain) {
  const JobOutcome outcome = RunJob({SIGTSTP, SIGTSTP, SIGTTIN, SIGTTOU}, {});
  EXPECT_TRUE(outcome.exited);
  EXPECT_EQ(outcome.stops, 4);
  EXPECT_TRUE(std::regex_match(outcome.record, std::regex("(gt+){4}x"))) << outcome.record;
}

// A SIGCONT that comes while the stop handler gives the terminal back
// comes after the stop: the program is not left stopped.
TEST(ProgramSignalsTest, AContinueDuringTheStopLeavesTheProgramRunning) {
  const JobOutcome outcome = RunJob({SIGTSTP}, {.stop_hook_raises = SIGCONT});
  EXPECT_TRUE(outcome.exited);
  EXPECT_EQ(outcome.stops, 0) << "stopped although the continue came last";
  EXPECT_TRUE(std::regex_match(outcome.record, std::regex("gt+x"))) << outcome.record;
}

// A SIGTSTP that comes while the continue handler takes the terminal again
// stops the program once, with the terminal given back; the next SIGCONT
// (the shell's fg) has it run on for good.
TEST(ProgramSignalsTest, AStopDuringTheContinueStopsOnceWithTheTerminalGivenBack) {
  const JobOutcome outcome = RunJob({SIGCONT}, {.resume_hook_raises = SIGTSTP});
  EXPECT_TRUE(outcome.exited);
  EXPECT_EQ(outcome.stops, 1);
  EXPECT_TRUE(std::regex_match(outcome.record, std::regex("tgt+x"))) << outcome.record;
}

}  // namespace
