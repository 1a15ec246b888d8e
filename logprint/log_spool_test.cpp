// A log that is not a regular file: held in an anonymous temporary file in
// $TMPDIR that leaves no trace, bounded by a limit its message names, and a
// spool that cannot be made or filled stopping the run with a message.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>

#include "child_process.h"
#include "log_test_support.h"
#include "plain_decoding.h"
#include "small_tmpfs.h"

namespace {

// The descriptors of this process open on a file under `directory`, as
// their links in /proc name them (a file without a name shows "(deleted)").
std::vector<std::string> OpenFilesUnder(const std::filesystem::path& directory) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code error;
    const std::string target = std::filesystem::read_symlink(entry.path(), error).string();
    if (!error && target.starts_with(directory.string() + "/")) names.push_back(target);
  }
  return names;
}

// What the hook saw before the pre-pass: the files open in the spool's
// directory.
std::filesystem::path spool_directory;
std::vector<std::string> open_in_spool_directory;

void LookAtTheSpool(LogPass pass) {
  if (pass == LogPass::kBackspaceReach) open_in_spool_directory = OpenFilesUnder(spool_directory);
}

class LogSpoolTest : public LogTest {
 protected:
  void SetUp() override {
    LogTest::SetUp();
    spool_directory = directory_ / "spool";
    std::filesystem::create_directory(spool_directory);
    setenv("TMPDIR", spool_directory.c_str(), 1);
    open_in_spool_directory.clear();
  }
  void TearDown() override {
    unsetenv("TMPDIR");
    // A writer still there (a run that stopped before the end, or never
    // opened the pipe) is not waited for.
    if (writer_ > 0) {
      kill(writer_, SIGKILL);
      waitpid(writer_, nullptr, 0);
    }
  }
  // The log as a named pipe, written by a child that opens it for writing
  // once logprint has opened it for reading (the open waits for that), then
  // writes the log, more than the pipe holds where it is long, and closes it.
  void MakePipeLog(const std::string& log) {
    const std::filesystem::path pipe = directory_ / "DOODLIX.LOG";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0644), 0);
    writer_ = fork();
    if (writer_ == 0) {
      const int writer = open(pipe.c_str(), O_WRONLY);
      if (writer < 0) std::_Exit(1);
      std::string_view rest = log;
      while (!rest.empty()) {
        const ssize_t n = write(writer, rest.data(), rest.size());
        if (n <= 0) std::_Exit(1);
        rest.remove_prefix(static_cast<std::size_t>(n));
      }
      std::_Exit(0);
    }
  }
  // Runs the program under a file size limit, its message on standard
  // error, and exits with its code.
  [[noreturn]] void RunUnderFileSizeLimit(rlim_t bytes) {
    rlimit limit{bytes, bytes};
    setrlimit(RLIMIT_FSIZE, &limit);
    RunResult result = Run({"out.prn"});
    std::fprintf(stderr, "%s\n", result.stop ? result.stop->message.c_str() : "");
    std::_Exit(result.stop ? result.stop->exit_code : 0);
  }
  pid_t writer_ = -1;
};

TEST_F(LogSpoolTest, ANamedPipeIsPrintedFromAFileWithoutANameInTmpdir) {
  HangWatch watch;
  std::mt19937 random(2001);
  std::string log;
  std::uniform_int_distribution<int> any_byte(0, 255);
  for (int i = 0; i < 300000; ++i) log.push_back(static_cast<char>(any_byte(random)));
  MakePipeLog(log);
  log_state.before_pass = LookAtTheSpool;
  RunResult result = Run({"out.prn"});
  ASSERT_FALSE(result.stop.has_value()) << result.stop->message;
  // A pipe's time stamp is its own: the header is taken as printed.
  const std::string printout = ReadWholeFile(directory_ / "out.prn");
  const std::string header = printout.substr(0, printout.find("\r\n") + 2);
  EXPECT_TRUE(header.starts_with("Time: "));
  EXPECT_EQ(printout, plain_decoding::Printout(log, header));
  // While the passes ran, one file in TMPDIR held the log, with no name
  // that another program could open; once the run is over, nothing.
  ASSERT_EQ(open_in_spool_directory.size(), 1u);
  EXPECT_TRUE(open_in_spool_directory[0].ends_with(" (deleted)")) << open_in_spool_directory[0];
  EXPECT_TRUE(std::filesystem::is_empty(spool_directory));
  EXPECT_TRUE(OpenFilesUnder(spool_directory).empty());
}

// A named pipe that nobody has opened for writing when logprint opens it:
// the run waits for its writer and prints what it writes, where it would
// otherwise read an empty log and report it complete.
TEST_F(LogSpoolTest, ANamedPipeWithoutAWriterYetIsWaitedFor) {
  HangWatch watch;
  const std::filesystem::path pipe = directory_ / "DOODLIX.LOG";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0644), 0);
  const std::string log = "ATDT 555\r\xC3\xCF\xCE\xCE\xC5\xC3\xD4\r";
  const auto write_the_log = [&] {
    const int writer = open(pipe.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(write(writer, log.data(), log.size()), static_cast<ssize_t>(log.size()));
    close(writer);
  };
  const ChildOutcome outcome =
      RunInChild({},
                 [&] {
                   const RunResult result = Run({"out.prn"});
                   return result.stop ? result.stop->message : std::string("printed");
                 },
                 {AtCall(SYS_poll).Doing(write_the_log)});
  ASSERT_TRUE(outcome.ran) << outcome.error;
  EXPECT_TRUE(outcome.signal_sent) << "the run waited for the writer";
  EXPECT_EQ(outcome.report, "printed");
  const std::string printout = ReadWholeFile(directory_ / "out.prn");
  EXPECT_EQ(printout, plain_decoding::Printout(log, printout.substr(0, printout.find("\r\n") + 2)));
}

TEST_F(LogSpoolTest, AnEmptyPipeNeedsNoSpool) {
  HangWatch watch;
  // Nothing to hold, so a TMPDIR that is not there does no harm.
  setenv("TMPDIR", (directory_ / "not_there").c_str(), 1);
  MakePipeLog("");
  RunResult result = Run({"out.prn"});
  ASSERT_FALSE(result.stop.has_value()) << result.stop->message;
  const std::string printout = ReadWholeFile(directory_ / "out.prn");
  EXPECT_EQ(printout, plain_decoding::Printout("", printout.substr(0, printout.find("\r\n") + 2)));
}

TEST_F(LogSpoolTest, ALogThatNeverEndsStopsAtTheLimitItNames) {
  // Under a file size limit of 1 MiB the spool may hold no more.
  std::filesystem::create_symlink("/dev/zero", directory_ / "DOODLIX.LOG");
  EXPECT_EXIT(
      RunUnderFileSizeLimit(1 << 20), testing::ExitedWithCode(dos_code::kOutOfMemory),
      "logprint: DOODLIX.LOG does not end: it is no regular file and gave more than 1 MiB, the "
      "most that is held of such a log \\(the file size limit\\)");
}

TEST_F(LogSpoolTest, ASpoolThatCannotBeMadeOrFilledStopsTheRun) {
  HangWatch watch;
  const std::filesystem::path small = directory_ / "small";
  SmallTmpfs small_disk(small);
  struct Case {
    const char* name;
    std::filesystem::path tmpdir;
    int exit_code;
    const char* why;
  };
  const Case cases[] = {
      {"a TMPDIR that is not there", directory_ / "not_there", dos_code::kFileNotFound,
       "No such file or directory"},
      {"a TMPDIR too small for the log", small, dos_code::kDiskWriteError,
       "No space left on device"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.tmpdir == small && !small_disk.mounted()) {
      std::printf("skipped: %s\n", small_disk.error().c_str());
      continue;
    }
    StartHeadlessConsole(display_);
    std::filesystem::remove(directory_ / "DOODLIX.LOG");
    setenv("TMPDIR", c.tmpdir.c_str(), 1);
    MakePipeLog(std::string(200 * 1024, 'x'));
    RunResult result = Run({"out.prn"});
    ASSERT_TRUE(result.stop.has_value());
    EXPECT_EQ(result.stop->exit_code, c.exit_code);
    EXPECT_EQ(result.stop->message,
              "logprint: DOODLIX.LOG is no regular file, and the temporary file that holds it "
              "failed in " +
                  c.tmpdir.string() + ": " + c.why);
    EXPECT_FALSE(std::filesystem::exists(directory_ / "out.prn"));
    // The writer still waits for the pipe to be read.
    kill(writer_, SIGKILL);
    waitpid(writer_, nullptr, 0);
    writer_ = -1;
  }
}

}  // namespace
