// Test bodies in child processes: another user, and a signal at a system call.
#include "child_process.h"

#include <grp.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <exception>

#include "host_files.h"

namespace {

// Exit codes of a child that never reached the body.
constexpr int kCannotSwitchUser = 120, kCannotBeTraced = 121;

bool BecomeUser(const ChildUser& user) {
  if (user.uid && setgroups(user.groups.size(), user.groups.data()) != 0) return false;
  if (user.gid && setgid(*user.gid) != 0) return false;
  return !user.uid || setuid(*user.uid) == 0;
}

[[noreturn]] void RunChild(int report_fd, const ChildUser& user,
                           const std::function<std::string()>& body, bool traced) {
  if (traced) {
    if (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) _exit(kCannotBeTraced);
    raise(SIGSTOP);
  }
  if (!BecomeUser(user)) _exit(kCannotSwitchUser);
  // Nothing may unwind into the test runner's copy in the child.
  std::string report;
  try {
    report = body();
  } catch (const std::exception& error) {
    report = std::string("exception: ") + error.what();
  } catch (...) {
    report = "exception";
  }
  for (std::size_t done = 0; done < report.size();) {
    const ssize_t count = write(report_fd, report.data() + done, report.size() - done);
    if (count <= 0) break;
    done += static_cast<std::size_t>(count);
  }
  _exit(0);
}

// Steps the stopped child from system call to system call; at the first
// entry to the one asked for, sends the signal and lets the child go on.
bool SignalAtEntry(pid_t child, const SignalAtSystemCall& at) {
  ptrace(PTRACE_SETOPTIONS, child, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL);
  int pass_signal = 0;
  bool marked = at.after_system_call < 0;
  for (;;) {
    if (ptrace(PTRACE_SYSCALL, child, nullptr, pass_signal) != 0) return false;
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFSTOPPED(status)) return false;
    pass_signal = 0;
    if (WSTOPSIG(status) != (SIGTRAP | 0x80)) {
      pass_signal = WSTOPSIG(status);
      continue;
    }
    __ptrace_syscall_info info{};
    if (ptrace(PTRACE_GET_SYSCALL_INFO, child, sizeof info, &info) <= 0) return false;
    if (info.op != PTRACE_SYSCALL_INFO_ENTRY) continue;
    const auto entered = static_cast<long>(info.entry.nr);
    if (entered == at.after_system_call) marked = true;
    if (marked && entered == at.system_call) {
      kill(child, at.signal);
      ptrace(PTRACE_DETACH, child, nullptr, 0);
      return true;
    }
  }
}

}  // namespace

ChildUser Nobody(std::vector<gid_t> groups) {
  return ChildUser{kNobody, kNoGroup, std::move(groups)};
}

ChildOutcome RunInChild(const ChildUser& user, const std::function<std::string()>& body,
                        std::optional<SignalAtSystemCall> signal_at) {
  ChildOutcome outcome;
  int report[2];
  if (pipe(report) != 0) {
    outcome.error = std::strerror(errno);
    return outcome;
  }
  const pid_t child = fork();
  if (child == 0) {
    close(report[0]);
    RunChild(report[1], user, body, signal_at.has_value());
  }
  close(report[1]);
  if (signal_at) {
    int status = 0;
    waitpid(child, &status, 0);
    if (WIFSTOPPED(status)) outcome.signal_sent = SignalAtEntry(child, *signal_at);
  }
  outcome.report = ReadToEnd(report[0]);
  close(report[0]);
  int status = 0;
  waitpid(child, &status, 0);
  outcome.exited = WIFEXITED(status);
  outcome.exit_code = outcome.exited ? WEXITSTATUS(status) : -1;
  outcome.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  outcome.ran = !(outcome.exited &&
                  (outcome.exit_code == kCannotSwitchUser || outcome.exit_code == kCannotBeTraced));
  if (!outcome.ran) {
    outcome.error = outcome.exit_code == kCannotSwitchUser ? "cannot switch to the test user"
                                                           : "cannot trace a child process";
  }
  return outcome;
}
