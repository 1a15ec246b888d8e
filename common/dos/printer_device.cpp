// The printer device: the printout goes to the system print spooler through a
// pipe to a shell command's standard input.
#include "printer_device.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

extern char** environ;

namespace {

// The spooler when LOGPRINT_PRINTER does not name a command; "-s" keeps lp
// from printing its request id, and LPDEST or PRINTER choose the queue.
constexpr const char* kDefaultPrinterCommand = "lp -s";
constexpr const char* kShell = "/bin/sh";
// The shell's own exit statuses for a command it could not run.
constexpr int kShellNotFound = 127, kShellNotExecutable = 126;

void ReportPrinterFailure(const std::string& command, const std::string& what) {
  std::fprintf(stderr, "%s: printer command \"%s\" %s\n", program_invocation_short_name,
               command.c_str(), what.c_str());
  std::fflush(stderr);
}

// The child's standard input is the pipe's read end; its standard output goes
// to our standard error, so that a spooler's messages never mix with a
// printout sent to standard output. SIGPIPE gets its default action back in
// case this program ignores it.
int SpawnShell(const std::string& command, int read_end, pid_t* pid) {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, read_end, STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, STDERR_FILENO, STDOUT_FILENO);
  posix_spawnattr_init(&attributes);
  sigset_t default_signals;
  sigemptyset(&default_signals);
  sigaddset(&default_signals, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributes, &default_signals);
  // A group of its own, so that a stopped program can end the command and
  // everything the command started.
  posix_spawnattr_setpgroup(&attributes, 0);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
  std::string shell_name = "sh", option = "-c", text = command;
  char* argv[] = {shell_name.data(), option.data(), text.data(), nullptr};
  int result = posix_spawn(pid, kShell, &actions, &attributes, argv, environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  return result;
}

// Waits for the spooler, retrying when a signal interrupts the wait.
int WaitForSpooler(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return status;
}

// The DOS code for the way the spooler ended, 0 when it succeeded; what
// tells the user why goes to standard error.
int SpoolerResult(const std::string& command, int status) {
  if (status < 0) {
    ReportPrinterFailure(command, "could not be waited for");
    return dos_code::kDiskWriteError;
  }
  if (WIFSIGNALED(status)) {
    ReportPrinterFailure(command, "was killed by signal " + std::to_string(WTERMSIG(status)));
    return dos_code::kDiskWriteError;
  }
  int exit_status = WEXITSTATUS(status);
  if (exit_status == 0) return 0;
  if (exit_status == kShellNotFound) {
    ReportPrinterFailure(command, "was not found");
    return dos_code::kFileNotFound;
  }
  if (exit_status == kShellNotExecutable) {
    ReportPrinterFailure(command, "could not be run");
    return dos_code::kAccessDenied;
  }
  ReportPrinterFailure(command, "failed with exit status " + std::to_string(exit_status));
  return dos_code::kDiskWriteError;
}

// A second read end of the spooler's pipe, opened just before the write end
// closes: once the spooler has ended, what it holds is what the spooler never
// read. -1 where the host cannot give one.
int KeepReadEnd(int write_end) {
  const std::string path = "/proc/self/fd/" + std::to_string(write_end);
  return open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
}

bool LeftUnread(int read_end) {
  int unread = 0;
  return read_end >= 0 && ioctl(read_end, FIONREAD, &unread) == 0 && unread > 0;
}

}  // namespace

std::string PrinterCommand() {
  const char* command = std::getenv("LOGPRINT_PRINTER");
  // An empty command would swallow the printout without a word.
  return command != nullptr && *command != '\0' ? command : kDefaultPrinterCommand;
}

void OpenPrinter(TextFile& file) {
  file.spooler_command = PrinterCommand();
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) {
    SetIoResult(DosCodeFromErrno(errno));
    ReportPrinterFailure(file.spooler_command,
                         std::string("could not be started: ") + std::strerror(errno));
    return;
  }
  pid_t pid = -1;
  int result = SpawnShell(file.spooler_command, ends[0], &pid);
  close(ends[0]);
  if (result != 0) {
    close(ends[1]);
    SetIoResult(DosCodeFromErrno(result));
    ReportPrinterFailure(file.spooler_command,
                         std::string("could not be started: ") + std::strerror(result));
    return;
  }
  file.fd = ends[1];
  file.spooler_pid = pid;
}

void ClosePrinter(TextFile& file) {
  const int read_end = file.fd >= 0 && file.spooler_pid >= 0 ? KeepReadEnd(file.fd) : -1;
  if (file.fd >= 0) close(file.fd);
  file.fd = -1;
  if (file.spooler_pid < 0) return;
  const int status = WaitForSpooler(file.spooler_pid);
  file.spooler_pid = -1;
  // A write that failed (the pipe broke) or bytes left in the pipe: the
  // command ended before it took the whole printout, which is a failure
  // even when the command says it succeeded.
  const bool not_all_taken = PeekIoResult() == dos_code::kDiskWriteError || LeftUnread(read_end);
  if (read_end >= 0) close(read_end);
  int code = SpoolerResult(file.spooler_command, status);
  if (code == 0 && not_all_taken) {
    ReportPrinterFailure(file.spooler_command,
                         "ended with exit status 0 before it took the whole printout");
    code = dos_code::kDiskWriteError;
  }
  if (code == 0) return;
  // A write that failed because the spooler had already ended (a closed
  // pipe) is reported as the spooler's failure, which says why; whether the
  // write came too late is only a matter of timing.
  if (PeekIoResult() == dos_code::kDiskWriteError) ClearIoResult();
  SetIoResult(code);
}
