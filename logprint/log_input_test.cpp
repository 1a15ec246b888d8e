// The log as the passes read it: its time stamp, its blocks, and its mapping
// given back with the input.
#include "log_test_support.h"

namespace {

class LogInputTest : public LogTest {
 protected:
  void OpenTheLog() {
    AssignFile(log_state.LogFile, "DOODLIX.LOG");
    OpenByteFile(log_state.LogFile);
    ASSERT_EQ(LastIoResult(), 0);
  }
  void TearDown() override { ReleaseLogInput(); }
};

TEST_F(LogInputTest, TakesTheLogsLastWriteTime) {
  // An empty log is read, not mapped; its time stamp is taken all the same.
  for (const std::string& bytes : {std::string("x"), std::string()}) {
    SCOPED_TRACE(bytes.size());
    MakeLog(bytes, kAfternoon1994);
    OpenTheLog();
    LogInput input;
    PrepareLogInput(input);
    EXPECT_EQ(UnpackTimeStamp(log_state.LogTime), (DateTime{1994, 11, 23, 14, 37, 58}));
    ReleaseLogInput();
  }
}

TEST_F(LogInputTest, TheBlocksAreTheLogInOrderAndTheWindowGoesWithTheInput) {
  // Blocks of 5000 in windows of 2: the last block is short, and the blocks
  // come from three windows, each mapped in its turn.
  std::string log;
  for (int i = 0; i < 23456; ++i) log.push_back(static_cast<char>(i * 7 % 256));
  MakeLog(log);
  OpenTheLog();
  log_state.block_bytes = 5000;
  log_state.window_blocks = 2;
  {
    LogInput input;
    PrepareLogInput(input);
    ASSERT_EQ(LogBlockCount(input), 5u);
    std::string read;
    for (std::size_t k = 0; k < LogBlockCount(input); ++k) {
      const std::span<const std::uint8_t> block = LogBlock(input, k);
      read.append(block.begin(), block.end());
    }
    EXPECT_EQ(read, log);
    EXPECT_EQ(MappingsOf(directory_ / "DOODLIX.LOG"), 1u);
  }
  EXPECT_EQ(MappingsOf(directory_ / "DOODLIX.LOG"), 0u);
}

}  // namespace
