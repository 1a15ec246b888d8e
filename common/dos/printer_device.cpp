// The printer device: the printout goes to the system print spooler through a
// pipe to a shell command's standard input. The command's process stands in
// the printer jobs, where the ending signals find it.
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
#include <ctime>
#include <span>
#include <string>

#include "signals_held_back.h"
#include "text_file_internal.h"

extern char** environ;

namespace {

// The spooler when LOGPRINT_PRINTER does not name a command; "-s" keeps lp
// from printing its request id, and LPDEST or PRINTER choose the queue.
constexpr const char* kDefaultPrinterCommand = "lp -s";
constexpr const char* kShell = "/bin/sh";
// The shell's own exit statuses for a command it could not run.
constexpr int kShellNotFound = 127, kShellNotExecutable = 126;
// A printer command gets this long to end after SIGTERM before SIGKILL.
constexpr int kPrinterGraceSteps = 50;
constexpr timespec kPrinterGraceStep{0, 10 * 1000 * 1000};

void ReportPrinterFailure(const std::string& command, const std::string& what) {
  std::fprintf(stderr, "%s: printer command \"%s\" %s\n", program_invocation_short_name,
               command.c_str(), what.c_str());
  std::fflush(stderr);
}

// The child's standard input is the pipe's read end; its standard output goes
// to our standard error, so that a spooler's messages never mix with a
// printout sent to standard output. SIGPIPE gets its default action back in
// case this program ignores it, and the child starts with the signal mask
// the program had before it held the signals back.
int SpawnShell(const std::string& command, int read_end, const sigset_t& mask, pid_t* pid) {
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
  posix_spawnattr_setsigmask(&attributes, &mask);
  posix_spawnattr_setflags(&attributes,
                           POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP);
  std::string shell_name = "sh", option = "-c", text = command;
  char* argv[] = {shell_name.data(), option.data(), text.data(), nullptr};
  int result = posix_spawn(pid, kShell, &actions, &attributes, argv, environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  return result;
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

PrinterJob* FreeJob() {
  for (PrinterJob& job : printer_jobs.jobs) {
    if (job.fd < 0) return &job;
  }
  return nullptr;
}

PrinterJob* JobWritingTo(int fd) {
  for (PrinterJob& job : printer_jobs.jobs) {
    if (fd >= 0 && job.fd == fd) return &job;
  }
  return nullptr;
}

bool FailToStart(const std::string& command, int code, const std::string& why) {
  SetIoResult(code);
  ReportPrinterFailure(command, "could not be started: " + why);
  return false;
}

// Starts the spooler with a pipe to its standard input, the pipe's write
// end the file's descriptor. Signals wait until the job is recorded, so that
// none can end the program with a command left running unseen.
bool OpenPrinter(TextFile& file) {
  const std::string command = PrinterCommand();
  PrinterJob* job = FreeJob();
  if (job == nullptr) {
    return FailToStart(command, dos_code::kTooManyOpenFiles, "too many printouts at once");
  }
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) {
    const int error = errno;
    return FailToStart(command, DosCodeFromErrno(error), std::strerror(error));
  }
  pid_t pid = -1;
  const SignalsHeldBack held;
  const int result = SpawnShell(command, ends[0], held.old_mask(), &pid);
  close(ends[0]);
  if (result != 0) {
    close(ends[1]);
    return FailToStart(command, DosCodeFromErrno(result), std::strerror(result));
  }
  job->command = command;
  job->fd = ends[1];
  job->process = pid;
  file.fd = ends[1];
  return true;
}

bool RefuseReading(TextFile&) {
  SetIoResult(dos_code::kAccessDenied);
  return false;
}

// Waits for the spooler to end, retrying when a signal interrupts the wait.
// The job leaves the record before the process is reaped, while its number
// cannot yet be another process's.
int WaitForSpooler(PrinterJob& job) {
  const pid_t pid = job.process;
  siginfo_t ended{};
  while (waitid(P_PID, static_cast<id_t>(pid), &ended, WEXITED | WNOWAIT) != 0 && errno == EINTR) {
  }
  job.process = 0;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return status;
}

// Closes the pipe and waits for the spooler; a command that failed, or
// ended before it took the whole printout, leaves a DOS code and a line on
// standard error that names it.
void ClosePrinter(TextFile& file) {
  FlushOutput(file);
  PrinterJob* job = JobWritingTo(file.fd);
  const int read_end = job != nullptr ? KeepReadEnd(file.fd) : -1;
  if (file.fd >= 0) close(file.fd);
  file.fd = -1;
  if (job == nullptr) return;
  const std::string command = std::move(job->command);
  const int status = WaitForSpooler(*job);
  *job = PrinterJob{};
  // A write that failed (the pipe broke) or bytes left in the pipe: the
  // command ended before it took the whole printout, which is a failure
  // even when the command says it succeeded.
  const bool not_all_taken = PeekIoResult() == dos_code::kDiskWriteError || LeftUnread(read_end);
  if (read_end >= 0) close(read_end);
  int code = SpoolerResult(command, status);
  if (code == 0 && not_all_taken) {
    ReportPrinterFailure(command, "ended with exit status 0 before it took the whole printout");
    code = dos_code::kDiskWriteError;
  }
  if (code == 0) return;
  // A write that failed because the spooler had already ended (a closed
  // pipe) is reported as the spooler's failure, which says why; whether the
  // write came too late is only a matter of timing.
  if (PeekIoResult() == dos_code::kDiskWriteError) ClearIoResult();
  SetIoResult(code);
}

// SIGTERM first to every command's process group, so that each may end
// what it started; SIGKILL to whatever still runs after the grace time.
void EndCommands(std::span<PrinterJob> jobs) {
  for (const PrinterJob& job : jobs) {
    if (job.process > 0) kill(-job.process, SIGTERM);
  }
  for (int step = 0; step < kPrinterGraceSteps; ++step) {
    bool running = false;
    for (PrinterJob& job : jobs) {
      if (job.process > 0 && waitpid(job.process, nullptr, WNOHANG) != 0) job.process = 0;
      running = running || job.process > 0;
    }
    if (!running) return;
    nanosleep(&kPrinterGraceStep, nullptr);
  }
  for (PrinterJob& job : jobs) {
    if (job.process <= 0) continue;
    kill(-job.process, SIGKILL);
    while (waitpid(job.process, nullptr, 0) < 0 && errno == EINTR) {
    }
    job.process = 0;
  }
}

}  // namespace

const TextDevice kPrinterDevice{
    .open_for_reading = RefuseReading,
    .open_for_writing = OpenPrinter,
    .write_statement = BufferStatement,
    .write_block = WriteAfterBuffer,
    .close = ClosePrinter,
    .host_file = false,
    .standard_output = false,
    .runs_command = true,
};

PrinterJobs printer_jobs;

std::string PrinterCommand() {
  const char* command = std::getenv("LOGPRINT_PRINTER");
  // An empty command would swallow the printout without a word.
  return command != nullptr && *command != '\0' ? command : kDefaultPrinterCommand;
}

pid_t PrinterProcess(const TextFile& file) {
  const PrinterJob* job = JobWritingTo(file.fd);
  return job != nullptr ? static_cast<pid_t>(job->process) : -1;
}

void EndPrintersOnSignal() { EndCommands(printer_jobs.jobs); }

void EndPrinterCommand(TextFile& file) {
  PrinterJob* job = JobWritingTo(file.fd);
  if (job == nullptr) return;
  EndCommands({job, 1});
  close(job->fd);
  *job = PrinterJob{};
  file.fd = -1;
  file.buffer.clear();
}
