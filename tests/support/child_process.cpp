// Test bodies in child processes: another user, and traps at system calls.
#include "child_process.h"

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <sys/user.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <exception>
#include <optional>

#include "host_files.h"

namespace {

// Exit codes of a child that never reached the body.
constexpr int kCannotSwitchUser = 120, kCannotBeTraced = 121;

// The order matters: setuid comes last because a process that has given up root may no longer
// change its groups. The supplementary groups are replaced only when a user is given, and an empty
// list then clears them.
bool BecomeUser(const ChildUser& user) {
  if (user.uid && setgroups(user.groups.size(), user.groups.data()) != 0) return false;
  if (user.gid && setgid(*user.gid) != 0) return false;
  return !user.uid || setuid(*user.uid) == 0;
}

[[noreturn]] void RunChild(int report_fd, const ChildUser& user,
                           const std::function<std::string()>& body, bool traced) {
  if (traced) {
    // The child asks to be traced and then stops itself, so the parent can set its options and
    // traps before the body makes any system call.
    if (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) _exit(kCannotBeTraced);
    raise(SIGSTOP);
  }
  // This runs after the stop, so the calls that switch the user also pass the traps and can count
  // for one that matches any call.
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
  // write may take only part of the report, so the loop goes on from where it stopped. An error
  // ends it and leaves the report short.
  for (std::size_t done = 0; done < report.size();) {
    const ssize_t count = write(report_fd, report.data() + done, report.size() - done);
    if (count <= 0) break;
    done += static_cast<std::size_t>(count);
  }
  // The status is 0 even after an exception, which shows only in the report. _exit keeps the child
  // from running the exit handlers it inherited from the test runner.
  _exit(0);
}

// The calls whose first argument is a descriptor, and those with a path
// argument (the index of the argument; a directory descriptor before it
// where the call takes one).
constexpr long kDescriptorCalls[] = {
    SYS_read,      SYS_write,          SYS_close,        SYS_fstat,      SYS_lseek,
    SYS_pread64,   SYS_pwrite64,       SYS_ioctl,        SYS_fsync,      SYS_fdatasync,
    SYS_ftruncate, SYS_fchmod,         SYS_fchown,       SYS_fallocate,  SYS_fsetxattr,
    SYS_fgetxattr, SYS_flistxattr,     SYS_fremovexattr, SYS_getdents64, SYS_fstatfs,
    SYS_sendfile,  SYS_copy_file_range};
struct PathArgument {
  long system_call;
  int index;
  bool after_directory;
};
// A call with two paths has a row for each: renameat appears with index 1 for the old name and 3
// for the new.
constexpr PathArgument kPathArguments[] = {
    {SYS_openat, 1, true},     {SYS_newfstatat, 1, true}, {SYS_unlinkat, 1, true},
    {SYS_mkdirat, 1, true},    {SYS_fchmodat, 1, true},   {SYS_readlinkat, 1, true},
    {SYS_renameat, 1, true},   {SYS_renameat, 3, true},   {SYS_renameat2, 1, true},
    {SYS_renameat2, 3, true},  {SYS_linkat, 1, true},     {SYS_linkat, 3, true},
    {SYS_symlinkat, 2, true},  {SYS_statx, 1, true},      {SYS_utimensat, 1, true},
    {SYS_fchownat, 1, true},   {SYS_faccessat, 1, true},  {SYS_faccessat2, 1, true},
    {SYS_open, 0, false},      {SYS_stat, 0, false},      {SYS_lstat, 0, false},
    {SYS_rename, 0, false},    {SYS_rename, 1, false},    {SYS_unlink, 0, false},
    {SYS_mkdir, 0, false},     {SYS_access, 0, false},    {SYS_readlink, 0, false},
    {SYS_chmod, 0, false},     {SYS_chown, 0, false},     {SYS_lchown, 0, false},
    {SYS_link, 0, false},      {SYS_link, 1, false},      {SYS_setxattr, 0, false},
    {SYS_lsetxattr, 0, false}, {SYS_getxattr, 0, false},  {SYS_listxattr, 0, false}};

// Where the child's descriptor leads, as /proc tells it.
std::string PathOfDescriptor(pid_t child, long long fd) {
  const std::string link = "/proc/" + std::to_string(child) + "/fd/" + std::to_string(fd);
  char path[4096];
  const ssize_t length = readlink(link.c_str(), path, sizeof path);
  // readlink adds no closing zero, so the string is built from the length. A descriptor that is
  // not open gives an empty path.
  return length > 0 ? std::string(path, static_cast<std::size_t>(length)) : std::string();
}

// A string of the child's memory, up to its closing zero.
std::string StringOfChild(pid_t child, std::uint64_t address) {
  char text[4096] = {};
  // One byte fewer than the buffer is read, so the last stays zero and the text is terminated even
  // when the child's string is longer.
  iovec local{text, sizeof text - 1}, remote{reinterpret_cast<void*>(address), sizeof text - 1};
  if (process_vm_readv(child, &local, 1, &remote, 1, 0) <= 0) return {};
  return text;
}

// The paths of the files a call names, as far as the tables know the call.
std::vector<std::string> FilesOfCall(pid_t child, const __ptrace_syscall_info& info) {
  std::vector<std::string> files;
  const auto number = static_cast<long>(info.entry.nr);
  const auto& args = info.entry.args;
  for (long call : kDescriptorCalls) {
    if (call == number) files.push_back(PathOfDescriptor(child, static_cast<long long>(args[0])));
  }
  // These two calls take a second descriptor, at index 1 for sendfile and 2 for copy_file_range;
  // the first was already added by the loop above.
  if (number == SYS_sendfile || number == SYS_copy_file_range) {
    files.push_back(
        PathOfDescriptor(child, static_cast<long long>(args[number == SYS_sendfile ? 1 : 2])));
  }
  for (const PathArgument& path : kPathArguments) {
    if (path.system_call != number) continue;
    std::string name = StringOfChild(child, args[path.index]);
    const auto directory = static_cast<int>(args[path.index - (path.after_directory ? 1 : 0)]);
    // A relative name is joined to its directory's path: "b" under a descriptor for /tmp/a becomes
    // /tmp/a/b. Names relative to the working directory stay as the child wrote them.
    if (path.after_directory && directory != AT_FDCWD && !name.starts_with("/")) {
      name = PathOfDescriptor(child, directory) + "/" + name;
    }
    files.push_back(name);
  }
  return files;
}

// The call number is tested first, so the child's memory and descriptors are looked up only for
// calls that could match. An empty path_part accepts any file, or none.
bool Matches(pid_t child, const __ptrace_syscall_info& info, const SystemCallTrap& trap) {
  if (trap.system_call != kAnySystemCall && static_cast<long>(info.entry.nr) != trap.system_call) {
    return false;
  }
  if (trap.path_part.empty()) return true;
  for (const std::string& file : FilesOfCall(child, info)) {
    if (file.find(trap.path_part) != std::string::npos) return true;
  }
  return false;
}

// A call skipped at its entry (number -1) returns what the exit stop puts
// in its result register.
bool SkipCall(pid_t child) {
#if defined(__x86_64__)
  // At the entry stop orig_rax holds the number the kernel is about to dispatch, and -1 names no
  // call.
  return ptrace(PTRACE_POKEUSER, child, offsetof(struct user, regs.orig_rax), -1L) == 0;
#else
  (void)child;
  return false;
#endif
}

bool SetResult(pid_t child, long result) {
#if defined(__x86_64__)
  // The kernel reports an error as a negative errno in rax, which the C library turns into -1 and
  // errno. RunTraps therefore passes the negated error number.
  return ptrace(PTRACE_POKEUSER, child, offsetof(struct user, regs.rax), result) == 0;
#else
  (void)child;
  (void)result;
  return false;
#endif
}

// Steps the stopped child from system call to system call and does what
// each trap asks at its moment; once the last has fired (a failure at the
// call's exit), the child goes on untraced. False when the child ended
// first (its status, reaped here, in `ended`) or could not be traced on.
bool RunTraps(pid_t child, const std::vector<SystemCallTrap>& traps, std::size_t& fired,
              std::optional<int>& ended) {
  // TRACESYSGOOD marks system call stops with the bit 0x80, which tells them from a real SIGTRAP.
  // EXITKILL ends the child if the test runner dies first.
  ptrace(PTRACE_SETOPTIONS, child, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL);
  // pass_signal starts at 0, so the child's opening SIGSTOP is swallowed on the first resume. seen
  // counts matches for the current trap only, and failure_due holds an error number from a call's
  // entry to its exit.
  int pass_signal = 0, seen = 0, failure_due = 0;
  for (;;) {
    if (fired == traps.size()) return ptrace(PTRACE_DETACH, child, nullptr, pass_signal) == 0;
    if (ptrace(PTRACE_SYSCALL, child, nullptr, pass_signal) != 0) return false;
    int status = 0;
    if (waitpid(child, &status, 0) != child) return false;
    if (!WIFSTOPPED(status)) {
      ended = status;
      return false;
    }
    pass_signal = 0;
    if (WSTOPSIG(status) != (SIGTRAP | 0x80)) {
      // The child has stopped on a signal, not at a call. The signal is handed back at the next
      // resume; otherwise tracing would swallow it.
      pass_signal = WSTOPSIG(status);
      continue;
    }
    __ptrace_syscall_info info{};
    if (ptrace(PTRACE_GET_SYSCALL_INFO, child, sizeof info, &info) <= 0) return false;
    if (info.op == PTRACE_SYSCALL_INFO_EXIT && failure_due != 0) {
      if (!SetResult(child, -failure_due)) return false;
      failure_due = 0;
      ++fired;
      continue;
    }
    if (info.op != PTRACE_SYSCALL_INFO_ENTRY) continue;
    const SystemCallTrap& trap = traps[fired];
    // seen goes up only on a match. With an occurrence of 3, the first two matches let the call
    // run on and the third fires the trap.
    if (!Matches(child, info, trap) || ++seen < trap.occurrence) continue;
    seen = 0;
    // The child stands still at the call's entry, so the action sees the world just before the
    // call takes effect.
    if (trap.action) trap.action();
    if (trap.signal != 0) kill(child, trap.signal);
    if (trap.fail_with != 0) {
      if (!SkipCall(child)) return false;
      failure_due = trap.fail_with;
      // fired is not raised yet: the result can be set only at the exit stop, and counting a last
      // trap now would detach the child before that.
      continue;
    }
    ++fired;
  }
}

}  // namespace

ChildUser Nobody(std::vector<gid_t> groups) {
  return ChildUser{kNobody, kNoGroup, std::move(groups)};
}

bool CanActAsOtherUsers() { return geteuid() == 0; }

// Polls up to 100 times, 10 ms apart, for the stopped state 'T', then gives the last state seen,
// or '?' if none could be read.
char SettledProcessState(pid_t pid) {
  char state = '?';
  for (int tries = 0; tries < 100; ++tries) {
    const std::string all = ReadWholeFile("/proc/" + std::to_string(pid) + "/stat");
    // The name in parentheses may itself hold a parenthesis or a space, so the last ')' is sought.
    // In "12 (a) b) S 1" the state is the S two places after it.
    const std::size_t after_name = all.rfind(')');
    if (after_name != std::string::npos && after_name + 2 < all.size()) state = all[after_name + 2];
    if (state == 'T') break;
    usleep(10000);
  }
  return state;
}

ChildOutcome RunInChild(const ChildUser& user, const std::function<std::string()>& body,
                        std::optional<SignalAtSystemCall> signal_at) {
  std::vector<SystemCallTrap> traps;
  // Traps fire in order, so this one must come first: the signal's call is looked for only after
  // the earlier call has been seen. A negative number leaves the step out.
  if (signal_at && signal_at->after_system_call >= 0) {
    traps.push_back(AtCall(signal_at->after_system_call));
  }
  if (signal_at) traps.push_back(AtCall(signal_at->system_call).Sending(signal_at->signal));
  return RunInChild(user, body, traps);
}

ChildOutcome RunInChild(const ChildUser& user, const std::function<std::string()>& body,
                        const std::vector<SystemCallTrap>& traps) {
  ChildOutcome outcome;
  int report[2];
  if (pipe(report) != 0) {
    outcome.error = std::strerror(errno);
    return outcome;
  }
  const pid_t child = fork();
  if (child == 0) {
    close(report[0]);
    // The child is traced only when there are traps, because without a tracer nobody would resume
    // it from its own SIGSTOP.
    RunChild(report[1], user, body, !traps.empty());
  }
  close(report[1]);
  std::optional<int> ended;
  if (!traps.empty()) {
    int status = 0;
    // The first wait catches either the child's opening stop or its early end, as when it could
    // not be traced. In the latter case the status is kept, since the child is already reaped.
    waitpid(child, &status, 0);
    if (WIFSTOPPED(status)) {
      RunTraps(child, traps, outcome.traps_fired, ended);
    } else {
      ended = status;
    }
    outcome.signal_sent = outcome.traps_fired == traps.size();
  }
  // The report is read to its end before the last wait, so a long one cannot leave the child
  // blocked on a full pipe.
  outcome.report = ReadToEnd(report[0]);
  close(report[0]);
  int status = ended.value_or(0);
  // A child can be reaped only once, so this waits only if no status was collected during tracing.
  if (!ended) waitpid(child, &status, 0);
  outcome.exited = WIFEXITED(status);
  outcome.exit_code = outcome.exited ? WEXITSTATUS(status) : -1;
  outcome.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  // Exit codes 120 and 121 are reserved for the steps before the body, so a body must not exit
  // with either itself.
  outcome.ran = !(outcome.exited &&
                  (outcome.exit_code == kCannotSwitchUser || outcome.exit_code == kCannotBeTraced));
  if (!outcome.ran) {
    outcome.error = outcome.exit_code == kCannotSwitchUser ? "cannot switch to the test user"
                                                           : "cannot trace a child process";
  }
  return outcome;
}
