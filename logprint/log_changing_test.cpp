// A log that changes while it prints, as the program that writes it may
// change it at any time: rewritten in place between the passes, so that a
// side pass finds other Backspaces than the pre-pass counted.
#include <fcntl.h>
#include <unistd.h>

#include "log_test_support.h"
#include "plain_decoding.h"

namespace {

constexpr std::string_view kMorningHeader =
    "Time: 9:5     D o o d l i x     L o g     F i l e     Date: 3/6/1988\r\n";
// The blocks of these tests: a log of a few of them has block edges to cross.
constexpr std::size_t kBlock = 4096;

std::string Remote(const std::string& local) {
  std::string remote;
  for (char c : local) remote.push_back(static_cast<char>(static_cast<std::uint8_t>(c) | 0x80));
  return remote;
}

// What happens to the log before a pass: bytes written over it in place.
struct LogChange {
  LogPass at = LogPass::kBackspaceReach;
  std::filesystem::path log;
  std::uint64_t offset = 0;
  std::string bytes;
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

}  // namespace
