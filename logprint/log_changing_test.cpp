// A log that changes while it prints, as the program that writes it may
// change it at any time: rewritten in place between the passes, so that a
// side pass finds other Backspaces than the pre-pass counted; grown, which
// prints the log as it was when the run began; shrunk (a rotation that
// truncates it), which ends the run with the read error's code and never
// lets a printer command take the partial printout as whole.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>

#include "log_test_support.h"
#include "plain_decoding.h"
#include "printer_device.h"

namespace {

// The blocks of these tests: a log of a few of them has block edges to cross.
constexpr std::size_t kBlock = 4096;

// What happens to the log before a pass: bytes written over it in place
// (or past its end), or its cut to a shorter size.
struct LogChange {
  LogPass at = LogPass::kBackspaceReach;
  std::filesystem::path log;
  std::uint64_t offset = 0;
  std::string bytes;
  std::optional<off_t> cut_to;
};
// The hook is a plain function, so what it does stands here.
LogChange log_change;

void ChangeTheLog(LogPass pass) {
  if (pass != log_change.at) return;
  const int fd = open(log_change.log.c_str(), O_WRONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  const auto written = pwrite(fd, log_change.bytes.data(), log_change.bytes.size(),
                              static_cast<off_t>(log_change.offset));
  EXPECT_EQ(written, static_cast<ssize_t>(log_change.bytes.size()));
  if (log_change.cut_to) {
    EXPECT_EQ(ftruncate(fd, *log_change.cut_to), 0);
  }
  close(fd);
}

class LogChangingTest : public LogTest {
 protected:
  void SetUp() override {
    LogTest::SetUp();
    log_change = LogChange{};
    log_change.log = directory_ / "DOODLIX.LOG";
  }
  // Prints the log, changed before the pass as log_change says.
  RunResult PrintChanged(const std::string& log) {
    MakeLog(log);
    log_state.block_bytes = kBlock;
    log_state.before_pass = ChangeTheLog;
    return Run({"out.prn"});
  }
  std::string Printout() { return ReadWholeFile(directory_ / "out.prn"); }
};

constexpr LogPass kPasses[] = {LogPass::kBackspaceReach, LogPass::kLocalSide, LogPass::kRemoteSide};

const char* PassName(LogPass pass) {
  switch (pass) {
    case LogPass::kBackspaceReach:
      return "before the pre-pass";
    case LogPass::kLocalSide:
      return "before the local side";
    case LogPass::kRemoteSide:
      return "before the remote side";
  }
  return "";
}

TEST_F(LogChangingTest, ABackspaceNeverTakesBackWhatWasHandedOn) {
  // The pre-pass sees plain text, which the side pass hands on as it goes;
  // rewritten meanwhile into Backspaces, the log takes back only what the
  // pass still holds, and every byte printed is a byte of the log.
  struct Case {
    const char* name;
    std::string log;
    LogPass at;
    std::uint64_t offset;
    std::string bytes;
    std::string printed;  // the log whose plain printout is expected
  };
  // Block 0 of the log as the pre-pass sees it is held back for the 3/4 of
  // a block that block 1 takes back; block 1, rewritten, takes back all it
  // can reach: what block 0 still holds, and no more.
  const std::string held_back = std::string(kBlock, 'a') + std::string(3 * kBlock / 4, '\b') +
                                std::string(kBlock / 4, 'a') + std::string(kBlock, 'a');
  const std::string handed_on(kBlock / 4 + kBlock, 'a');
  const Case cases[] = {
      {"more Backspaces than the pre-pass counted", held_back, LogPass::kLocalSide, kBlock,
       std::string(kBlock, '\b'), handed_on},
      {"the remote side rewritten after the local one printed", Remote(held_back),
       LogPass::kRemoteSide, kBlock, Remote(std::string(kBlock, '\b')), Remote(handed_on)},
      // Fewer Backspaces than counted: the pass holds more than it needs,
      // and the printout is the new log's.
      {"fewer Backspaces than the pre-pass counted",
       std::string(kBlock, 'a') + std::string(2 * kBlock, '\b'), LogPass::kLocalSide, kBlock,
       std::string(2 * kBlock, 'c'), std::string(kBlock, 'a') + std::string(2 * kBlock, 'c')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartHeadlessConsole(display_);
    log_change.at = c.at;
    log_change.offset = c.offset;
    log_change.bytes = c.bytes;
    const RunResult result = PrintChanged(c.log);
    ASSERT_FALSE(result.stop.has_value()) << result.stop->message;
    EXPECT_EQ(result.console, "\r\nLog File Completed!\r\n");
    EXPECT_EQ(Printout(), plain_decoding::Printout(c.printed, std::string(kMorningHeader)));
  }
}

TEST_F(LogChangingTest, ALogThatGrowsIsPrintedAsItWasWhenTheRunBegan) {
  // What the log gains would change both sides and take back what they
  // hold: none of it is printed.
  const std::string log = "local " + Remote("remote ") + std::string(kBlock, 'x');
  const std::string gain =
      std::string(3, '\b') + Remote("\b\b more") + std::string(2 * kBlock, 'y');
  for (const LogPass pass : kPasses) {
    SCOPED_TRACE(PassName(pass));
    StartHeadlessConsole(display_);
    log_change.at = pass;
    log_change.offset = log.size();
    log_change.bytes = gain;
    const RunResult result = PrintChanged(log);
    ASSERT_FALSE(result.stop.has_value()) << result.stop->message;
    EXPECT_EQ(Printout(), plain_decoding::Printout(log, std::string(kMorningHeader)));
  }
}

TEST_F(LogChangingTest, ALogThatShrinksEndsTheRunWithTheReadErrorsCode) {
  // Two sides of a million bytes each, cut to half the local side: the
  // pre-pass stops before anything is opened; a side pass stops after part
  // of the printout was written. Into a file that part stays; a printer
  // command is ended before it sees the end of its input, so it never takes
  // the partial printout as a whole job.
  const std::string log = std::string(1000000, 'l') + Remote(std::string(1000000, 'r'));
  const std::string whole = plain_decoding::Printout(log, std::string(kMorningHeader));
  const std::string shrank =
      "logprint: DOODLIX.LOG shrank from 2000000 to 500000 bytes while it "
      "was read; ";
  for (const bool to_printer : {false, true}) {
    for (const LogPass pass : kPasses) {
      SCOPED_TRACE(std::string(PassName(pass)) + (to_printer ? ", to the printer" : ", to a file"));
      StartHeadlessConsole(display_);
      std::filesystem::remove(directory_ / "out.prn");
      std::filesystem::remove(directory_ / "saw_its_end");
      log_change.at = pass;
      log_change.cut_to = 500000;
      if (to_printer) setenv("LOGPRINT_PRINTER", "cat > out.prn && touch saw_its_end", 1);
      MakeLog(log);
      log_state.block_bytes = kBlock;
      log_state.before_pass = ChangeTheLog;
      RunResult result = to_printer ? Run() : Run({"out.prn"});
      unsetenv("LOGPRINT_PRINTER");
      ASSERT_TRUE(result.stop.has_value());
      EXPECT_EQ(result.stop->exit_code, dos_code::kDiskReadError);
      EXPECT_TRUE(result.stop->to_stderr);
      const bool printing = pass != LogPass::kBackspaceReach;
      EXPECT_EQ(result.stop->message,
                shrank + (printing ? "the printout was not completed" : "nothing was printed"));
      EXPECT_EQ(result.console.find("Log File Completed!"), std::string::npos);
      // The program's end closes the output: a command still running then
      // sees the end of its input.
      const pid_t left_running = PrinterProcess(log_state.OutputFile);
      if (log_state.OutputFile.fd >= 0) close(log_state.OutputFile.fd);
      if (left_running > 0) waitpid(left_running, nullptr, 0);
      EXPECT_FALSE(std::filesystem::exists(directory_ / "saw_its_end"));
      if (!printing) {
        EXPECT_FALSE(std::filesystem::exists(directory_ / "out.prn"));
        continue;
      }
      const std::string printed = Printout();
      EXPECT_LT(printed.size(), whole.size());
      EXPECT_EQ(printed, whole.substr(0, printed.size()));
      // Into a file, what was written before the log shrank stays written.
      if (!to_printer && pass == LogPass::kRemoteSide) {
        EXPECT_GT(printed.size(), 0u);
      }
    }
  }
}

}  // namespace
