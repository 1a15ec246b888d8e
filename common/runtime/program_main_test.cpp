// Tests of the program entry: exit codes and reports on each way out. Each
// case runs in a child process, since the entry installs signal handlers.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>

#include "child_process.h"
#include "console.h"
#include "dos.h"
#include "host_files.h"
#include "program.h"
#include "program_stop.h"
#include "scratch_directory.h"
#include "terminal_program.h"

namespace {

// Forks a child per case, runs a body there through the plain or the terminal entry, and brings
// back its exit status and what it wrote to each stream. The tables pair bodies with expected
// outcomes, and the tests compare the two. Changes a body makes to its process, such as signal
// handlers, limits and standard streams, end with the child. Status stays -1 when the pipes can't
// be made, which no case expects.
struct Outcome {
  int status = -1;
  std::string out, err;
};

// Runs the plain or the terminal entry with body in a child whose standard
// input is /dev/null and whose output and error go to pipes.
Outcome RunInChild(void (*body)(), bool needs_terminal,
                   std::vector<std::string> arguments = {"prog"},
                   const ProgramOptions& options = {.name = "prog"}) {
  int out[2], err[2];
  if (pipe(out) != 0 || pipe(err) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    const int null = open("/dev/null", O_RDONLY);
    dup2(null, STDIN_FILENO);
    dup2(out[1], STDOUT_FILENO);
    dup2(err[1], STDERR_FILENO);
    std::vector<char*> argv;
    argv.reserve(arguments.size());
    for (std::string& a : arguments) argv.push_back(a.data());
    argv.push_back(nullptr);
    const int argc = static_cast<int>(arguments.size());
    const int code = needs_terminal ? RunTerminalProgram(argc, argv.data(), options, body)
                                    : RunPlainProgram(argc, argv.data(), options, body);
    std::fflush(nullptr);
    _exit(code);
  }
  close(out[1]);
  close(err[1]);
  Outcome outcome;
  outcome.out = ReadToEnd(out[0]);
  outcome.err = ReadToEnd(err[0]);
  close(out[0]);
  close(err[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return outcome;
}

struct Case {
  const char* name;
  void (*body)();
  bool needs_terminal;
  Outcome expected;
  ProgramOptions options{.name = "prog"};
};

// What a program without a screen that prints to standard output asks for.
constexpr ProgramOptions kPrinterLike{
    .name = "prog",
    .break_ends_at_once = true,
    .ignore_pipe_signal = true,
    .messages_fd = [] { return STDERR_FILENO; },
};

const Case kCases[] = {
    {"an orderly end",
     [] { WriteLine("Log File Completed!"); },
     false,
     {0, "Log File Completed!\n", ""}},
    {"a stop with a code", [] { StopProgram(7); }, false, {7, "", ""}},
    {"a run-time error",
     [] {
       WriteText("partial");
       StopWithRuntimeError(101);
     },
     false,
     {101, "partial", "Runtime error 101: Disk write error.\n"}},
    {"Ctrl-Break", [] { StopOnBreak(); }, false, {255, "^C\n", ""}},
    {"Ctrl-Break the terminal has echoed", [] { StopOnBreak(true); }, false, {255, "\n", ""}},
    {"out of memory",
     [] { throw std::bad_alloc(); },
     false,
     {203, "", "Runtime error 203: Out of memory.\n"}},
    {"SIGINT outside raw mode stops at the next console operation",
     [] {
       std::raise(SIGINT);
       WriteText("never");
     },
     false,
     {255, "^C\n", ""}},
    {"SIGTERM", [] { std::raise(SIGTERM); }, false, {128 + SIGTERM, "", ""}},
    {"SIGHUP", [] { std::raise(SIGHUP); }, false, {128 + SIGHUP, "", ""}},
    {"no terminal",
     [] { WriteText("never"); },
     true,
     {1, "", "prog: needs a terminal on standard input and output\n"}},
    {"the console's messages on the stream the program names",
     [] { WriteLine("Log File Completed!"); },
     false,
     {0, "", "Log File Completed!\n"},
     kPrinterLike},
    {"a break that ends at once, reported on the messages' stream",
     [] {
       std::raise(SIGINT);
       std::fputs("never", stdout);
     },
     false,
     {255, "", "^C\n"},
     kPrinterLike},
    {"SIGPIPE ignored: the program goes on",
     [] {
       std::raise(SIGPIPE);
       WriteLine("went on");
     },
     false,
     {0, "", "went on\n"},
     kPrinterLike},
    {"SIGPIPE ends a program that does not ignore it",
     [] {
       std::raise(SIGPIPE);
       WriteLine("went on");
     },
     false,
     {128 + SIGPIPE, "", ""}},
};

TEST(ProgramMainTest, EveryWayOut) {
  for (const Case& c : kCases) {
    const Outcome got = RunInChild(c.body, c.needs_terminal, {"prog"}, c.options);
    EXPECT_EQ(got.status, c.expected.status) << c.name;
    EXPECT_EQ(got.out, c.expected.out) << c.name;
    EXPECT_EQ(got.err, c.expected.err) << c.name;
  }
}

// A file that grows past the size limit is a failed write, as a full disk
// is, not a program killed by SIGXFSZ.
TEST(ProgramMainTest, AFileSizeLimitIsADiskWriteError) {
  const Outcome got = RunInChild(
      [] {
        // The 8192 bytes written below are twice this limit, so the write can't complete. Set in
        // the child, the limit doesn't touch the test process.
        const rlimit limit{4096, 4096};
        setrlimit(RLIMIT_FSIZE, &limit);
        char name[] = "/tmp/size-limit-XXXXXX";
        // mkstemp fills in the name and creates the file; only the name is needed, so the
        // descriptor is closed at once.
        close(mkstemp(name));
        TextFile file;
        AssignFile(file, name);
        OpenForWriting(file);
        // The open file stays usable without its name, and nothing is left in /tmp however the
        // body ends.
        unlink(name);
        WriteToFile(file, std::string(8192, 'x'));
        CloseFile(file);
        StopOnIoError();
      },
      false);
  EXPECT_EQ(got.status, 101);
  EXPECT_EQ(got.err, "Runtime error 101: Disk write error.\n");
}

TEST(ProgramMainTest, RecordsTheArguments) {
  const Outcome got =
      RunInChild([] { WriteLine(Argument(1) + "|" + std::to_string(ArgumentCount())); }, false,
                 {"prog", "NET.CFG", "more"});
  // The count leaves out the program's name: two arguments after "prog" give 2, and Argument(1) is
  // the first of them.
  EXPECT_EQ(got.out, "NET.CFG|2\n");
}

TEST(ProgramMainTest, ACrashEndsByItsSignal) {
  struct Crash {
    void (*body)();
    int signal_number;
  };
  const Crash crashes[] = {
      {[] { std::raise(SIGSEGV); }, SIGSEGV},
      {[] { std::raise(SIGBUS); }, SIGBUS},
      {[] { std::abort(); }, SIGABRT},
      {[] { std::raise(SIGQUIT); }, SIGQUIT},
  };
  for (const Crash& crash : crashes) {
    // The crash handler raises the signal again with the default action restored, so waitpid sees
    // a death by signal and RunInChild adds the 128.
    EXPECT_EQ(RunInChild(crash.body, false).status, 128 + crash.signal_number)
        << crash.signal_number;
  }
}

// A program waiting for a printer command that never ends is ended at once
// by a break, SIGTERM or SIGHUP: the command is ended and reaped first, and
// a break is reported on the messages' stream.
TEST(ProgramMainTest, AnEndingSignalEndsThePrinterCommandTheProgramWaitsFor) {
  struct Signal {
    int number, status;
    const char* messages;
  };
  const Signal signals[] = {
      {SIGINT, 255, "^C\n"}, {SIGTERM, 128 + SIGTERM, ""}, {SIGHUP, 128 + SIGHUP, ""}};
  for (const Signal& s : signals) {
    SCOPED_TRACE(s.number);
    const ScratchDirectory scratch;
    // The number appears whole, under its name, only once it is written.
    setenv("LOGPRINT_PRINTER", "echo $$ > printer.new && mv printer.new printer.pid; exec sleep 30",
           1);
    const ChildOutcome outcome = RunInChild(
        ChildUser{},
        [] {
          const int messages = open("messages.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
          dup2(messages, STDERR_FILENO);
          char name[] = "prog";
          char* argv[] = {name, nullptr};
          const int code = RunPlainProgram(1, argv, kPrinterLike, [] {
            TextFile printer;
            AssignFile(printer, "LPT1");
            OpenForWriting(printer);
            StopOnIoError();
            for (int wait = 0; wait < 500 && access("printer.pid", F_OK) != 0; ++wait) {
              usleep(10 * 1000);
            }
            // The close waits for the command, which never ends by itself.
            CloseFile(printer);
            WriteLine("never");
          });
          return std::to_string(code);
        },
        SignalAtSystemCall{SYS_waitid, s.number});
    unsetenv("LOGPRINT_PRINTER");
    ASSERT_TRUE(outcome.ran) << outcome.error;
    EXPECT_TRUE(outcome.signal_sent);
    EXPECT_TRUE(outcome.exited);
    EXPECT_EQ(outcome.exit_code, s.status);
    EXPECT_EQ(ReadWholeFile("messages.txt"), s.messages);
    const pid_t printer = std::stoi(ReadWholeFile("printer.pid"));
    const bool printer_left = kill(printer, 0) == 0;
    EXPECT_FALSE(printer_left) << "the printer command is ended and reaped";
    if (printer_left) kill(printer, SIGKILL);
  }
}

// A second ending signal that comes while the first one's handler removes
// the temporary file of a save waits: the first handler finishes its undo and
// ends the program with its own status.
TEST(ProgramMainTest, ASecondEndingSignalWaitsForTheFirstHandler) {
  const ScratchDirectory scratch;
  WriteWholeFile("a.cfg", "old");
  const ChildOutcome outcome = RunInChild(
      ChildUser{},
      [] {
        char name[] = "prog";
        char* argv[] = {name, nullptr};
        return std::to_string(RunPlainProgram(1, argv, {.name = "prog"}, [] {
          FileReplacement replacement;
          OpenReplacement(replacement, "a.cfg");
          WriteToFile(replacement, "new");
          CommitReplacement(replacement);
        }));
      },
      {AtCall(SYS_fsync, "/.a.cfg.").Sending(SIGTERM), AtCall(SYS_unlinkat).Sending(SIGHUP)});
  ASSERT_TRUE(outcome.ran) << outcome.error;
  EXPECT_TRUE(outcome.signal_sent);
  EXPECT_EQ(outcome.exit_code, 128 + SIGTERM);
  EXPECT_EQ(ReadWholeFile("a.cfg"), "old");
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(scratch.path())) {
    names.push_back(entry.path().filename());
  }
  EXPECT_EQ(names, std::vector<std::string>{"a.cfg"}) << "the temporary file went";
}

}  // namespace
