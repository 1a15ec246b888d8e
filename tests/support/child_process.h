// A test body run in a child process: as another user (real ownership and
// permission checks, root's exemptions gone), and optionally sent a signal
// the moment it enters a given system call, so that a kill lands exactly
// inside the operation under test.
#pragma once

#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>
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

// The signal sent when the child first enters the system call (a number of
// <sys/syscall.h>); the call itself still runs, the signal comes on its return.
// With a mark, the first entry that follows an entry to the mark's call (a
// call the body makes for the purpose, such as getppid) counts.
struct SignalAtSystemCall {
  long system_call = 0;
  int signal = 0;
  long after_system_call = -1;
};

struct ChildOutcome {
  bool ran = false;     // false: the child could not become the user, or be traced
  std::string error;    // why not
  bool exited = false;  // else it was killed by a signal
  int exit_code = -1;
  int signal = 0;
  bool signal_sent = false;  // the system call was reached and the signal sent
  std::string report;        // what the body returned, when it returned
};

// Runs body in a child as the user and gives back how it ended and the text
// body returned, or "exception: " and what an exception said (the child
// ends with _exit, running no exit handlers and no destructors).
ChildOutcome RunInChild(const ChildUser& user, const std::function<std::string()>& body,
                        std::optional<SignalAtSystemCall> signal_at = std::nullopt);
