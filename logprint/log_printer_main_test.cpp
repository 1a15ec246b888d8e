// LogPrinterMain: a log that cannot be opened, completion, and the stops on
// real failures.
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

#include "child_process.h"
#include "log_test_support.h"
#include "small_tmpfs.h"

namespace {

constexpr std::string_view kMissingMessage = "\r\nDOODLIX.LOG Does not Exist!\r\n";
constexpr std::string_view kAccessDeniedMessage = "\r\nDOODLIX.LOG: File access denied.\r\n";

// Who writes the printout: the main thread as each write's worth is full,
// or a thread of its own, here in small writes so that a short log makes
// many.
struct Writing {
  const char* name;
  bool printout_writer;
  std::size_t write_bytes;
};
constexpr Writing kWritings[] = {{"the main thread writes", false, kPrintoutBytes},
                                 {"a writer thread writes", true, 4096}};

void WriteAs(const Writing& writing) {
  log_state.printout_writer = writing.printout_writer;
  log_state.write_bytes = writing.write_bytes;
}
constexpr std::string_view kCompleted = "\r\nLog File Completed!\r\n";

void MakeSocket(const std::filesystem::path& path) {
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(fd, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  ASSERT_LT(path.string().size(), sizeof address.sun_path);
  std::strcpy(address.sun_path, path.c_str());
  EXPECT_EQ(bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  close(fd);
}

class LogPrinterMainTest : public LogTest {
 protected:
  static std::size_t Threads() {
    const auto entries = std::filesystem::directory_iterator("/proc/self/task");
    return static_cast<std::size_t>(std::distance(begin(entries), end(entries)));
  }
  static std::size_t OpenDescriptors() {
    const auto entries = std::filesystem::directory_iterator("/proc/self/fd");
    return static_cast<std::size_t>(std::distance(begin(entries), end(entries)));
  }
  // Runs the program under an address-space limit and exits with its code.
  [[noreturn]] void RunWithMemoryLimit(rlim_t bytes) {
    rlimit limit{bytes, bytes};
    setrlimit(RLIMIT_AS, &limit);
    RunResult result = Run({"out.prn"});
    std::_Exit(result.stop ? result.stop->exit_code : 0);
  }
};

TEST_F(LogPrinterMainTest, ALogThatCannotBeOpenedPrintsNothingAndEndsWithItsCode) {
  struct Case {
    const char* name;
    void (*arrange)(const std::filesystem::path& log);
    std::string_view console;
    int exit_code;
  };
  const Case cases[] = {
      {"no log", [](const std::filesystem::path&) {}, kMissingMessage, dos_code::kFileNotFound},
      {"a link to nothing",
       [](const std::filesystem::path& log) { std::filesystem::create_symlink("gone.log", log); },
       kMissingMessage, dos_code::kFileNotFound},
      {"a directory",
       [](const std::filesystem::path& log) { std::filesystem::create_directory(log); },
       kAccessDeniedMessage, dos_code::kAccessDenied},
      // Names that are there but that no read can open.
      {"a socket", MakeSocket, kAccessDeniedMessage, dos_code::kAccessDenied},
      {"a link to itself",
       [](const std::filesystem::path& log) { std::filesystem::create_symlink(log, log); },
       kAccessDeniedMessage, dos_code::kAccessDenied},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(directory_ / "DOODLIX.LOG");
    c.arrange(directory_ / "DOODLIX.LOG");
    RunResult result = Run({"out.prn"});
    ASSERT_TRUE(result.stop.has_value());
    EXPECT_EQ(result.stop->exit_code, c.exit_code);
    EXPECT_EQ(result.console, c.console);
    EXPECT_FALSE(std::filesystem::exists(directory_ / "out.prn"));
  }
}

TEST_F(LogPrinterMainTest, ALogTheUserMayNotReadIsRefusedWithAccessDenied) {
  // Root reads a file of mode 000, so the run is done as nobody where the
  // test runs as root.
  MakeLog("secret");
  ASSERT_EQ(chmod((directory_ / "DOODLIX.LOG").c_str(), 0), 0);
  ASSERT_EQ(chmod(directory_.c_str(), 0777), 0);
  const ChildOutcome outcome = RunInChild(CanActAsOtherUsers() ? Nobody() : ChildUser{}, [this] {
    RunResult result = Run({"out.prn"});
    return std::to_string(result.stop ? result.stop->exit_code : 0) + " " + result.console;
  });
  ASSERT_TRUE(outcome.ran) << outcome.error;
  EXPECT_EQ(outcome.report,
            std::to_string(dos_code::kAccessDenied) + " " + std::string(kAccessDeniedMessage));
  EXPECT_FALSE(std::filesystem::exists(directory_ / "out.prn"));
}

TEST_F(LogPrinterMainTest, FindsALogWrittenInLowerCase) {
  MakeLog("", kMorning1988, "doodlix.log");
  RunResult result = Run({"out.prn"});
  EXPECT_FALSE(result.stop.has_value());
  EXPECT_EQ(result.console, kCompleted);
  EXPECT_EQ(ReadWholeFile(directory_ / "out.prn"),
            ReadWholeFile(std::filesystem::path(LOGPRINT_TESTDATA) / "empty_log.golden"));
}

TEST_F(LogPrinterMainTest, OutputFailuresStopWithTheirCode) {
  struct Case {
    const char* name;
    std::string output;
    int exit_code;
  };
  const Case cases[] = {
      {"output in a missing directory", "no_such_dir/out.prn", dos_code::kPathNotFound},
      {"output on a full disk", "/dev/full", dos_code::kDiskWriteError},
      {"output that is a directory", ".", dos_code::kAccessDenied},
  };
  for (const Writing& writing : kWritings) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + ", " + writing.name);
      StartHeadlessConsole(display_);
      display_.plain_output.clear();
      log_state = LogState{};
      WriteAs(writing);
      MakeLog("some text\r");
      RunResult result = Run({c.output});
      ASSERT_TRUE(result.stop.has_value());
      EXPECT_EQ(result.stop->exit_code, c.exit_code);
      EXPECT_TRUE(result.stop->to_stderr);
      EXPECT_TRUE(result.stop->message.starts_with("Runtime error " + std::to_string(c.exit_code)));
      EXPECT_EQ(result.console.find("Log File Completed!"), std::string::npos);
      if (log_state.OutputFile.fd >= 0) close(log_state.OutputFile.fd);
    }
  }
}

TEST_F(LogPrinterMainTest, AnOutputNameTooLongToHoldIsNotCutShort) {
  // Cut to the 79 characters a file name holds, the name would denote
  // another file; the run stops instead and creates nothing.
  std::filesystem::create_directory(directory_ / std::string(70, 'd'));
  MakeLog("text");
  RunResult result = Run({std::string(70, 'd') + "/" + std::string(9, 'f') + ".prn"});
  ASSERT_TRUE(result.stop.has_value());
  EXPECT_EQ(result.stop->exit_code, dos_code::kPathNotFound);
  EXPECT_TRUE(std::filesystem::is_empty(directory_ / std::string(70, 'd')));
}

TEST_F(LogPrinterMainTest, AFailingPrinterCommandStopsWithACodeAndNamesTheCommand) {
  // A short log reaches the spooler at the close, a long one while printing.
  struct Case {
    const char* command;
    std::size_t log_bytes;
    int exit_code;
  };
  const Case cases[] = {
      {"exit 3", 10, dos_code::kDiskWriteError},
      {"exit 3", 300000, dos_code::kDiskWriteError},
      // Status 0 without taking the printout is a failure all the same.
      {"exit 0", 10, dos_code::kDiskWriteError},
      {"exit 0", 300000, dos_code::kDiskWriteError},
      {"no_such_printer_command_here", 10, dos_code::kFileNotFound},
      {"no_such_printer_command_here", 300000, dos_code::kFileNotFound},
  };
  for (const Writing& writing : kWritings) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.command) + ", " + std::to_string(c.log_bytes) + " bytes, " +
                   writing.name);
      setenv("LOGPRINT_PRINTER", c.command, 1);
      StartHeadlessConsole(display_);
      log_state = LogState{};
      WriteAs(writing);
      MakeLog(std::string(c.log_bytes, 'x'));
      testing::internal::CaptureStderr();
      RunResult result = Run();
      std::string errors = testing::internal::GetCapturedStderr();
      unsetenv("LOGPRINT_PRINTER");
      ASSERT_TRUE(result.stop.has_value());
      EXPECT_EQ(result.stop->exit_code, c.exit_code);
      EXPECT_NE(errors.find(std::string("printer command \"") + c.command + "\""),
                std::string::npos)
          << errors;
      EXPECT_EQ(result.console.find("Log File Completed!"), std::string::npos);
    }
  }
}

TEST_F(LogPrinterMainTest, WithoutAnArgumentThePrintoutGoesToThePrinter) {
  setenv("LOGPRINT_PRINTER", "cat > spooled.prn", 1);
  MakeLog(Bytes({'H', 'i', 128 + 'Y', 128 + 'o', 13, 141, 'B', 'y', 'e'}));
  RunResult result = Run();
  unsetenv("LOGPRINT_PRINTER");
  EXPECT_FALSE(result.stop.has_value());
  EXPECT_EQ(result.console, kCompleted);
  EXPECT_EQ(ReadWholeFile(directory_ / "spooled.prn"),
            ReadWholeFile(std::filesystem::path(LOGPRINT_TESTDATA) / "two_sides_morning.golden"));
}

TEST_F(LogPrinterMainTest, AReadFailureStopsBeforeTheOutputIsTouched) {
  // Reading this process's memory file at offset 0 fails with an I/O error.
  std::filesystem::create_symlink("/proc/self/mem", directory_ / "DOODLIX.LOG");
  WriteWholeFile(directory_ / "out.prn", "an earlier printout");
  RunResult result = Run({"out.prn"});
  ASSERT_TRUE(result.stop.has_value());
  EXPECT_EQ(result.stop->exit_code, dos_code::kDiskReadError);
  EXPECT_EQ(result.stop->message, "Runtime error 100: Disk read error.");
  EXPECT_EQ(result.console.find("Log File Completed!"), std::string::npos);
  EXPECT_EQ(ReadWholeFile(directory_ / "out.prn"), "an earlier printout");
}

TEST_F(LogPrinterMainTest, WhatWasWrittenBeforeAFailureStaysWritten) {
  // A disk of 64 KiB cannot take the printout of a 200 KiB log: the stop
  // comes at the write that overflows, with the part before it on disk.
  const std::filesystem::path disk = directory_ / "small_disk";
  SmallTmpfs small_disk(disk);
  if (!small_disk.mounted()) GTEST_SKIP() << "tmpfs cannot be mounted here: " << small_disk.error();
  for (const Writing& writing : kWritings) {
    SCOPED_TRACE(writing.name);
    StartHeadlessConsole(display_);
    WriteAs(writing);
    MakeLog(std::string(200 * 1024, 'x'));
    RunResult result = Run({"small_disk/out.prn"});
    // A stopped program leaves its output to the system to close.
    if (log_state.OutputFile.fd >= 0) close(log_state.OutputFile.fd);
    std::string written = ReadWholeFile(disk / "out.prn");
    ASSERT_TRUE(result.stop.has_value());
    EXPECT_EQ(result.stop->exit_code, dos_code::kDiskWriteError);
    EXPECT_GT(written.size(), 0u);
    EXPECT_TRUE(written.starts_with(
        "Time: 9:5     D o o d l i x     L o g     F i l e     Date: 3/6/1988\r\n"));
    EXPECT_EQ(result.console.find("Log File Completed!"), std::string::npos);
  }
}

TEST_F(LogPrinterMainTest, CompletesWithTheMessageAndLeavesNothingOfTheRunBehind) {
  // Each run uses every buffer and thread it has: a log of many blocks with
  // long Backspace runs, printed in more than one write; a log spooled; or
  // a stop in the midst of the printout.
  std::string long_log;
  while (long_log.size() < 600000) {
    long_log += std::string(300, 'a') + Bytes({128 + 'r', 141}) + std::string(200, '\b');
  }
  struct Case {
    const char* name;
    std::string log;
    const char* kernel_file;  // the log is a link to it when set
    std::string output;
    bool completes;
  };
  const Case cases[] = {
      {"a run that completes", "abc" + Bytes({128 + 'd'}), nullptr, "out.prn", true},
      {"a long log", long_log, nullptr, "out.prn", true},
      {"an empty log", "", nullptr, "out.prn", true},
      {"a kernel file, read whole", "", "/proc/self/status", "out.prn", true},
      {"a run stopped by a full disk", long_log, nullptr, "/dev/full", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartHeadlessConsole(display_);
    log_state.block_bytes = 64 * 1024;
    // Every thread a run may have, so that each must be gone after it.
    log_state.pass_workers = 3;
    log_state.printout_writer = true;
    log_state.write_bytes = 4096;
    std::filesystem::remove(directory_ / "DOODLIX.LOG");
    if (c.kernel_file != nullptr) {
      std::filesystem::create_symlink(c.kernel_file, directory_ / "DOODLIX.LOG");
    } else {
      MakeLog(c.log);
    }
    const std::size_t before = stream_memory.live_blocks;
    const std::size_t open_before = OpenDescriptors();
    const std::size_t threads_before = Threads();
    RunResult result = Run({c.output});
    // A stopped program leaves its log and output to the system to close.
    if (log_state.OutputFile.fd >= 0) close(log_state.OutputFile.fd);
    if (log_state.LogFile.fd >= 0) close(log_state.LogFile.fd);
    EXPECT_EQ(!result.stop.has_value(), c.completes);
    if (c.completes) {
      EXPECT_EQ(result.console, kCompleted);
    }
    EXPECT_EQ(stream_memory.live_blocks, before);
    EXPECT_EQ(MappingsOf(directory_ / "DOODLIX.LOG"), 0u);
    // Nothing else stays open: not the file that held the kernel file, not
    // a thread.
    EXPECT_EQ(OpenDescriptors(), open_before);
    EXPECT_EQ(Threads(), threads_before);
  }
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define LOGPRINT_SANITIZER_RESERVES_MEMORY 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define LOGPRINT_SANITIZER_RESERVES_MEMORY 1
#endif
#endif

TEST_F(LogPrinterMainTest, RunningOutOfMemoryStopsWithError203) {
#ifdef LOGPRINT_SANITIZER_RESERVES_MEMORY
  GTEST_SKIP() << "the sanitizer reserves more address space than the limit allows";
#else
  // Memory grows only with a Backspace run: 24 MiB of text taken back whole
  // by 24 MiB of Backspaces must all be held, and the child may have only
  // 16 MiB more than it holds already.
  MakeLog(std::string(24 << 20, 'a') + std::string(24 << 20, '\b'));
  const std::string status = ReadWholeFile("/proc/self/status");
  const rlim_t in_use = std::stoull(status.substr(status.find("VmSize:") + 7)) << 10;
  EXPECT_EXIT(RunWithMemoryLimit(in_use + (rlim_t{16} << 20)),
              testing::ExitedWithCode(dos_code::kOutOfMemory), "");
#endif
}

}  // namespace
