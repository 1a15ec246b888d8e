// The printer device: the printout reaches the spooler command's standard
// input, and a spooler that fails is reported with a DOS code and a line
// naming the command.
#include "printer_device.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <optional>
#include <string>
#include <vector>

#include "dos_test_support.h"

namespace {

// Runs printouts through real shell commands and checks the DOS codes, the text on standard error
// and the record in printer_jobs. Print does a whole printout in one go; tests that must look or
// wait between the open and the close drive the TextFile themselves. The command is read from the
// environment at the open, so its setting must be in place by then. A command that starts but
// fails shows up only at the close, which waits for it.
class PrinterDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetProgramState(); }

  // Prints text on the device under the command; the codes after the open
  // and after the close, and what the command said on standard error.
  struct PrintResult {
    int open_code, close_code;
    std::string errors;
  };
  PrintResult Print(const std::string& device, const std::string& command, std::string_view text) {
    PrinterCommandSetting environment(command);
    TextFile file;
    AssignFile(file, device);
    // Capturing begins before the open because the command inherits standard error when it is
    // spawned, and a failed start writes its line there.
    testing::internal::CaptureStderr();
    OpenForWriting(file);
    // The open's code is read here, before the write and the close can set one of their own.
    PrintResult result{LastIoResult(), 0, ""};
    WriteToFile(file, text);
    CloseFile(file);
    result.close_code = LastIoResult();
    result.errors = testing::internal::GetCapturedStderr();
    return result;
  }

  ScratchDirectory scratch_;
};

TEST_F(PrinterDeviceTest, TheCommandIsTheEnvironmentsOrTheSpoolers) {
  struct Case {
    std::optional<std::string> environment;
    std::string command;
  };
  const Case cases[] = {
      {std::nullopt, "lp -s"},
      {"", "lp -s"},
      {"lp -d dotmatrix -o raw", "lp -d dotmatrix -o raw"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    PrinterCommandSetting environment(c.environment);
    EXPECT_EQ(PrinterCommand(), c.command);
  }
}

TEST_F(PrinterDeviceTest, EveryPrinterNameHandsThePrintoutToTheCommand) {
  // The mixed line ends show that bytes pass unchanged, and 100000 more exceed a Linux pipe's
  // usual 65536, so the write has to go on while the command reads.
  const std::string printout = "Time: 9:5\r\n\r\r\n\n\r\n\f\r\n" + std::string(100000, 'x');
  for (const char* name : {"LPT1", "lpt2", "Lpt3", "PRN", "prn"}) {
    SCOPED_TRACE(name);
    PrintResult result = Print(name, "cat > captured.prn", printout);
    EXPECT_EQ(result.open_code, 0);
    EXPECT_EQ(result.close_code, 0);
    EXPECT_EQ(result.errors, "");
    // The close has waited for cat to end, so the file is complete by now.
    EXPECT_EQ(ReadWholeFile("captured.prn"), printout);
  }
}

TEST_F(PrinterDeviceTest, AFailingCommandIsReportedAtTheClose) {
  struct Case {
    const char* command;
    int close_code;
  };
  // "exit 3" is neither 126 nor 127 and gives the general write error; the shell's 127 becomes
  // kFileNotFound and its 126 kAccessDenied. The kill ends the shell itself, which takes the
  // branch for signals.
  const Case cases[] = {
      {"exit 3", dos_code::kDiskWriteError},
      {"no_such_printer_command_here", dos_code::kFileNotFound},
      {"kill -9 $$", dos_code::kDiskWriteError},
      {"./not_executable.sh", dos_code::kAccessDenied},
  };
  WriteWholeFile("not_executable.sh", "exit 0\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    PrintResult result = Print("LPT1", c.command, "abc\r\n");
    EXPECT_EQ(result.open_code, 0);
    EXPECT_EQ(result.close_code, c.close_code);
    // The command's own complaint may come first; ours is the last line.
    std::string last_line =
        result.errors.substr(result.errors.rfind('\n', result.errors.size() - 2) + 1);
    // The search above starts before the final newline: in "a\nb\n" it looks back from index 2,
    // finds the newline at 1 and leaves "b\n". With a single line it finds nothing, and npos + 1
    // wraps to 0, which keeps the whole text.
    EXPECT_NE(last_line.find(std::string("printer command \"") + c.command + "\""),
              std::string::npos)
        << result.errors;
  }
}

TEST_F(PrinterDeviceTest, AMissingCommandIsReportedAsMissingAlsoWhenTheWriteMeetsAClosedPipe) {
  // The shell has certainly ended before the printout is handed over.
  PrinterCommandSetting environment("no_such_printer_command_here");
  TextFile file;
  AssignFile(file, "LPT1");
  testing::internal::CaptureStderr();
  OpenForWriting(file);
  ASSERT_EQ(LastIoResult(), 0);
  siginfo_t ended{};
  // WNOWAIT leaves the ended shell unreaped. Otherwise the close could not collect its status and
  // would report a failed wait instead of the missing command.
  waitid(P_PID, static_cast<id_t>(PrinterProcess(file)), &ended, WEXITED | WNOWAIT);
  WriteToFile(file, std::string(100000, 'p'));
  CloseFile(file);
  std::string errors = testing::internal::GetCapturedStderr();
  // The broken pipe had already left a write error; the close clears it so that the command's own
  // failure is the one reported.
  EXPECT_EQ(LastIoResult(), dos_code::kFileNotFound);
  EXPECT_NE(errors.find("printer command \"no_such_printer_command_here\" was not found"),
            std::string::npos)
      << errors;
}

TEST_F(PrinterDeviceTest, ACommandThatStopsReadingGivesAFailedWriteNotADeadProgram) {
  // The spooler goes away at once; the writes meet a closed pipe.
  PrintResult result = Print("LPT1", "exec 0<&-; sleep 0.1", std::string(1 << 20, 'y'));
  EXPECT_EQ(result.open_code, 0);
  // The sleep ends with status 0, so this code comes from the printout not being taken whole, not
  // from the exit status.
  EXPECT_EQ(result.close_code, dos_code::kDiskWriteError);
}

TEST_F(PrinterDeviceTest, TheCommandsOwnOutputGoesToStandardError) {
  testing::internal::CaptureStdout();
  PrintResult result = Print("LPT1", "cat > /dev/null; echo request queued", "abc");
  std::string output = testing::internal::GetCapturedStdout();
  EXPECT_EQ(result.close_code, 0);
  EXPECT_EQ(output, "");
  EXPECT_EQ(result.errors, "request queued\n");
}

// Whether a process is still there to be signalled (a zombie counts).
bool Exists(pid_t pid) { return kill(pid, 0) == 0 || errno != ESRCH; }

TEST_F(PrinterDeviceTest, EachPrintoutIsAJobUntilItsCommandIsReaped) {
  const PrinterCommandSetting printer("cat > /dev/null");
  TextFile file;
  AssignFile(file, "LPT1");
  OpenForWriting(file);
  ASSERT_EQ(LastIoResult(), 0);
  // The number is copied while the file is open, since the close clears both the job and the
  // descriptor it is found by.
  const pid_t process = PrinterProcess(file);
  ASSERT_GT(process, 0);
  // A new printout takes the first free job, so index 0 holds only while no other printout is
  // open.
  EXPECT_EQ(printer_jobs.jobs[0].process, process);
  EXPECT_EQ(printer_jobs.jobs[0].fd, file.fd);
  CloseFile(file);
  EXPECT_EQ(LastIoResult(), 0);
  EXPECT_EQ(printer_jobs.jobs[0].process, 0) << "a reaped command is no longer watched";
  EXPECT_EQ(printer_jobs.jobs[0].fd, -1);
  EXPECT_FALSE(Exists(process));
}

TEST_F(PrinterDeviceTest, OnePrintoutMoreThanTheJobsHoldIsRefused) {
  const PrinterCommandSetting printer("cat > /dev/null");
  std::vector<TextFile> files(kPrinterJobs + 1);
  for (int i = 0; i < kPrinterJobs; ++i) {
    AssignFile(files[i], "PRN");
    OpenForWriting(files[i]);
    ASSERT_EQ(LastIoResult(), 0) << i;
  }
  AssignFile(files[kPrinterJobs], "LPT2");
  testing::internal::CaptureStderr();
  OpenForWriting(files[kPrinterJobs]);
  const std::string errors = testing::internal::GetCapturedStderr();
  EXPECT_EQ(LastIoResult(), dos_code::kTooManyOpenFiles);
  EXPECT_EQ(files[kPrinterJobs].mode, TextFile::Mode::kClosed);
  EXPECT_NE(errors.find("printer command \"cat > /dev/null\" could not be started"),
            std::string::npos)
      << errors;
  // This close waits for its cat to see the end of input while other commands still run. It can
  // return because the pipes are close-on-exec: a later command that had inherited this write end
  // would keep the pipe open.
  CloseFile(files[0]);
  OpenForWriting(files[kPrinterJobs]);
  EXPECT_EQ(LastIoResult(), 0) << "a closed printout frees its job";
  for (int i = 1; i <= kPrinterJobs; ++i) CloseFile(files[i]);
  EXPECT_EQ(LastIoResult(), 0);
}

// A command that ignores SIGTERM gets SIGKILL after the grace time; each is
// reaped and leaves the record.
TEST_F(PrinterDeviceTest, TheEndingPathEndsAndReapsEveryCommand) {
  // An ignored signal stays ignored across exec, so the second sleep outlasts SIGTERM and ends
  // only by SIGKILL, after 50 steps of 10 ms.
  const char* commands[] = {"exec sleep 30", "trap '' TERM; exec sleep 31"};
  TextFile files[2];
  pid_t processes[2];
  for (int i = 0; i < 2; ++i) {
    const PrinterCommandSetting printer(commands[i]);
    AssignFile(files[i], "LPT1");
    OpenForWriting(files[i]);
    ASSERT_EQ(LastIoResult(), 0) << commands[i];
    processes[i] = PrinterProcess(files[i]);
  }
  // Once a shell has become sleep, its trap is set.
  for (const pid_t process : processes) {
    const std::string comm = "/proc/" + std::to_string(process) + "/comm";
    // Signalled before its trap is set, the second shell would die of SIGTERM and the SIGKILL step
    // would go untested. The wait gives up after 500 rounds of 10 ms, about five seconds.
    for (int wait = 0; wait < 500 && ReadWholeFile(comm) != "sleep\n"; ++wait) usleep(10 * 1000);
  }
  EndPrintersOnSignal();
  for (int i = 0; i < 2; ++i) {
    EXPECT_FALSE(Exists(processes[i])) << commands[i];
    EXPECT_EQ(printer_jobs.jobs[i].process, 0) << commands[i];
  }
  // The ending path leaves the pipes' write ends open, so they are closed here.
  for (TextFile& file : files) close(file.fd);
}

}  // namespace
