// A test body run in a child process: as another user (real ownership and
// permission checks, root's exemptions gone), and optionally stopped by a
// tracer at given system calls, where the tracer sends a signal, makes the
// call fail or changes the file system, so that a kill, a failure or another
// program's change lands exactly inside the operation under test.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// Who the child runs as. The default is the test's own user.
struct ChildUser {
  std::optional<uid_t> uid;
  std::optional<gid_t> gid;
  std::vector<gid_t> groups;  // the supplementary groups, when uid is set
};
// The user nobody (and its group nogroup) of every Debian system.
inline constexpr uid_t kNobody = 65534;
inline constexpr gid_t kNoGroup = 65534;
ChildUser Nobody(std::vector<gid_t> groups = {});

// The state letter of /proc/PID/stat ('T' stopped, 'S' sleeping), once a
// stop has had up to a second to show; '?' when it cannot be read.
char SettledProcessState(pid_t pid);

// Only root may give a file to another user or run a child as one. A test
// that needs either skips for any other user, with kNeedsRoot as the reason:
//   if (!CanActAsOtherUsers()) GTEST_SKIP() << kNeedsRoot;
bool CanActAsOtherUsers();
inline constexpr const char* kNeedsRoot =
    "needs root: the test gives files to other users or runs as them";

// The signal sent when the child first enters the system call (a number of
// <sys/syscall.h>); the call itself still runs, the signal comes on its return.
// With a mark, the first entry that follows an entry to the mark's call (a
// call the body makes for the purpose, such as getppid) counts.
struct SignalAtSystemCall {
  long system_call = 0;
  int signal = 0;
  long after_system_call = -1;
};

// One moment of the child's run and what the tracer does there. The moment is
// the entry of the occurrence-th call that matches, counted from the moment
// of the trap before (or from the start of the body): the call's number
// (kAnySystemCall for every call) and, when path_part is set, a call one of
// whose files holds it in its path (a path argument, joined to the directory
// of its descriptor argument, or the file of a descriptor argument).
inline constexpr long kAnySystemCall = -1;
struct SystemCallTrap {
  long system_call = kAnySystemCall;
  std::string path_part;
  int occurrence = 1;
  // Run by the tracer while the child waits at the call's entry.
  std::function<void()> action;
  // Sent there: SIGKILL ends the child before the call runs; any other
  // signal comes when the call returns (or interrupts it).
  int signal = 0;
  // The call is not made and fails with this errno value.
  int fail_with = 0;

  SystemCallTrap Doing(std::function<void()> what) const {
    SystemCallTrap trap = *this;
    trap.action = std::move(what);
    return trap;
  }
  SystemCallTrap Sending(int signal_number) const {
    SystemCallTrap trap = *this;
    trap.signal = signal_number;
    return trap;
  }
  SystemCallTrap Failing(int error_number) const {
    SystemCallTrap trap = *this;
    trap.fail_with = error_number;
    return trap;
  }
};
// The moment of a trap, to which Doing, Sending or Failing add what happens:
// AtCall(SYS_fsync, "/.OLD.cfg.").Failing(EIO).
inline SystemCallTrap AtCall(long system_call, std::string path_part = {}, int occurrence = 1) {
  SystemCallTrap trap;
  trap.system_call = system_call;
  trap.path_part = std::move(path_part);
  trap.occurrence = occurrence;
  return trap;
}

struct ChildOutcome {
  bool ran = false;     // false: the child could not become the user, or be traced
  std::string error;    // why not
  bool exited = false;  // else it was killed by a signal
  int exit_code = -1;
  int signal = 0;
  bool signal_sent = false;     // every trap's moment came (the signal was sent)
  std::size_t traps_fired = 0;  // how many traps' moments came, in order
  std::string report;           // what the body returned, when it returned
};

// Runs body in a child as the user and gives back how it ended and the text
// body returned, or "exception: " and what an exception said (the child
// ends with _exit, running no exit handlers and no destructors).
ChildOutcome RunInChild(const ChildUser& user, const std::function<std::string()>& body,
                        std::optional<SignalAtSystemCall> signal_at = std::nullopt);
// The same with the traps, taken in order; where a trap's moment never
// comes, the child runs on untraced from there.
ChildOutcome RunInChild(const ChildUser& user, const std::function<std::string()>& body,
                        const std::vector<SystemCallTrap>& traps);
