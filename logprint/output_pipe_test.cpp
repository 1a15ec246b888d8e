// The printout's writes: a pipe grown before the printout goes into it, the
// printer command's as well as a named pipe's, and writes of its size.
#include <fcntl.h>
#include <sys/stat.h>

#include <fstream>

#include "log_test_support.h"

namespace {

// What a pipe is grown to here: kPipeBytes, or less where the host's limit
// for users is lower.
std::size_t GrownPipe() {
  std::ifstream setting("/proc/sys/fs/pipe-max-size");
  std::size_t maximum = 0;
  setting >> maximum;
  return std::min(kPipeBytes, maximum);
}

// The size of the output's pipe as the hook found it before the local side.
int pipe_size_seen = 0;

void LookAtTheOutputPipe(LogPass pass) {
  if (pass == LogPass::kLocalSide) pipe_size_seen = fcntl(log_state.OutputFile.fd, F_GETPIPE_SZ);
}

class OutputPipeTest : public LogTest {};

TEST_F(OutputPipeTest, APipeIsGrownAndTakesWritesOfWhatItHolds) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  ASSERT_LT(fcntl(ends[0], F_GETPIPE_SZ), static_cast<int>(GrownPipe())) << "already grown";
  EXPECT_EQ(PrepareOutputWrites(ends[1]), GrownPipe());
  EXPECT_EQ(fcntl(ends[0], F_GETPIPE_SZ), static_cast<int>(GrownPipe()));
  // A pipe made larger by someone else is left as it is, and takes writes
  // of kPipeBytes all the same (a larger pipe needs the right to pass the
  // users' limit, which root has).
  if (fcntl(ends[1], F_SETPIPE_SZ, static_cast<int>(4 * kPipeBytes)) >= 0) {
    EXPECT_EQ(PrepareOutputWrites(ends[1]), kPipeBytes);
    EXPECT_EQ(fcntl(ends[0], F_GETPIPE_SZ), static_cast<int>(4 * kPipeBytes));
  }
  close(ends[0]);
  close(ends[1]);
}

TEST_F(OutputPipeTest, AnythingElseIsNoPipe) {
  WriteWholeFile(directory_ / "file.prn", "");
  const int file = open((directory_ / "file.prn").c_str(), O_WRONLY | O_CLOEXEC);
  const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(file, 0);
  ASSERT_GE(null, 0);
  EXPECT_EQ(PrepareOutputWrites(file), std::nullopt);
  EXPECT_EQ(PrepareOutputWrites(null), std::nullopt);
  // NUL has no descriptor.
  EXPECT_EQ(PrepareOutputWrites(-1), std::nullopt);
  close(file);
  close(null);
}

TEST_F(OutputPipeTest, ThePrinterCommandsPipeAndANamedPipeAreGrownBeforeThePrintoutGoes) {
  const std::string log = Bytes({'H', 'i', 128 + 'Y', 128 + 'o', 13, 141, 'B', 'y', 'e'});
  const std::string golden =
      ReadWholeFile(std::filesystem::path(LOGPRINT_TESTDATA) / "two_sides_morning.golden");
  for (const bool to_printer : {true, false}) {
    SCOPED_TRACE(to_printer ? "the printer" : "a named pipe");
    StartHeadlessConsole(display_);
    MakeLog(log);
    pipe_size_seen = 0;
    log_state.before_pass = LookAtTheOutputPipe;
    int reader = -1;
    RunResult result;
    if (to_printer) {
      setenv("LOGPRINT_PRINTER", "cat > spooled.prn", 1);
      result = Run();
      unsetenv("LOGPRINT_PRINTER");
    } else {
      // The reader is there first, so that opening the pipe does not wait;
      // the printout is smaller than the pipe holds.
      ASSERT_EQ(mkfifo((directory_ / "fifo.prn").c_str(), 0600), 0);
      reader = open((directory_ / "fifo.prn").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
      ASSERT_GE(reader, 0);
      result = Run({"fifo.prn"});
    }
    ASSERT_FALSE(result.stop.has_value()) << result.stop->message;
    EXPECT_EQ(pipe_size_seen, static_cast<int>(GrownPipe()));
    if (to_printer) {
      EXPECT_EQ(ReadWholeFile(directory_ / "spooled.prn"), golden);
    } else {
      EXPECT_EQ(ReadToEnd(reader), golden);
      close(reader);
    }
  }
}

}  // namespace
